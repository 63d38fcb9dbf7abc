#include "extract/extract_text.h"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/enumerable_thread_specific.h>
#include <oneapi/tbb/info.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/parallel_invoke.h>
#include <oneapi/tbb/partitioner.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <unordered_map>
#include <utility>

#include "base/memory_release.h"
#include "content/annotation_appearance.h"
#include "document/page_tree.h"
#include "filters/flate.h"

namespace tressa::extract {
namespace {

using model::Object;
using ObjectIdSet = std::unordered_set<model::ObjectId, model::ObjectIdHash>;

bool is_catalog(const parser::PdfDoc& doc, const Object& object) {
  const model::Dictionary* dict = object.as_dict();
  if (!dict || dict->empty() || !dict->find("Pages")) return false;
  const Object* type = doc.get(*dict, "Type");
  return type && type->is_name("Catalog");
}

// The bytes of the page's content streams, each followed by a newline, so
// that an operator split across two streams is not glued together; at most
// `max_bytes` of them, and no stream is inflated past the room left. A
// stream of this page alone is decoded without the cache: caching every page
// of a long document would hold all of them in memory.
std::string page_content(const parser::PdfDoc& doc, const model::Dictionary& page,
                         document::DecodedStreamCache& streams, const ObjectIdSet& shared,
                         uint64_t max_bytes) {
  std::string content;
  for_each_content_part(doc, page, [&](const Object& part) {
    if (content.size() >= max_bytes) return;
    const uint64_t room = max_bytes - content.size();
    const auto limit = static_cast<size_t>(std::min<uint64_t>(room, filters::kMaxInflatedSize));
    const model::Reference* ref = part.as_reference();
    if (ref && shared.contains(ref->id())) {
      const document::DecodedBytes bytes = streams.decode_stream(doc, part, limit);
      if (!bytes) return;
      content.append(*bytes, 0, std::min(bytes->size(), limit));
    } else {
      std::optional<std::string> owned = document::decode_stream(doc, part, limit);
      if (!owned) return;
      if (content.empty() && owned->size() < room) {
        content = std::move(*owned);
      } else {
        content.append(*owned, 0, std::min(owned->size(), limit));
      }
    }
    if (content.size() < max_bytes) content.push_back('\n');
  });
  return content;
}

geometry::Rectangle to_rectangle(const text::CharBBox& c) {
  return geometry::Rectangle{c.top, c.left, c.bottom, c.right};
}

bool has_area(const geometry::Rectangle& r) { return r.left < r.right && r.top < r.bottom; }

size_t available_parallelism() {
  const int concurrency = tbb::info::default_concurrency();
  return concurrency > 0 ? static_cast<size_t>(concurrency) : 0;
}

ParallelMode effective_mode(const ExtractTextOptions& options) {
  if (options.parallel_mode) return *options.parallel_mode;
  return parallel_mode_from_env_value(std::getenv(kParallelEnvVar));
}

// Blocks and characters of all pages in page order, in document coordinates
// and without exact duplicates.
struct RawExtraction {
  std::vector<text::TextBlock> blocks;
  std::vector<size_t> page_starts;  // page p's blocks: [page_starts[p], page_starts[p + 1])
  text::BlockChars chars;
  text::StyleTable styles;
  text::LargeImageDiagnosticsAccumulator large_images;
};

// Joins the pages in page order: the pages' style tables are merged into
// the document's in page order (so that a serial and a parallel run give
// the same table) and their indices rewritten, the character stores are
// moved, the blocks moved into one list. The list is filled a part of about
// an eighth of the blocks at a time, each page's own list freed as it is
// emptied; with `parallel`, the pages of a part move on the thread pool
// while the list makes room for the next part and its styles are merged. For a large document, what
// the pages' work left free goes back to the system before the list is
// filled, a few times while it fills, and at the end.
RawExtraction join_pages(std::vector<PageRawTextExtractionResult> pages, bool parallel) {
  RawExtraction raw;
  std::vector<size_t>& starts = raw.page_starts;
  starts.assign(pages.size() + 1, 0);
  for (size_t i = 0; i < pages.size(); ++i) starts[i + 1] = starts[i] + pages[i].blocks.size();
  const size_t blocks = starts.back();
  const bool release = blocks >= base::kReleaseMemoryItems;
  // Handing memory back is serial work, dearer while other threads run. A
  // parallel join stays below the peak the pages' work reached when it
  // hands memory back once half the blocks have moved; a serial one needs
  // every quarter.
  const size_t releases = parallel ? 2 : 4;
  if (release) base::release_free_memory();
  raw.blocks.reserve(blocks);
  std::vector<std::vector<uint32_t>> styles(pages.size());
  if (!pages.empty()) {
    raw.large_images.page_rects.resize(pages.size());
    raw.large_images.draws.resize(pages.size());
  }
  // Where page i's blocks go; the list holds them by the time they move.
  text::TextBlock* const slots = raw.blocks.data();
  auto move_page = [&](size_t i) {
    PageRawTextExtractionResult& page = pages[i];
    text::BlockChars no_chars;
    text::remap_block_styles(styles[i], page.blocks, page.chars ? *page.chars : no_chars);
    std::move(page.blocks.begin(), page.blocks.end(), slots + starts[i]);
    page.blocks = {};
    page.styles = {};
    if (page.large_images) {
      raw.large_images.page_rects[i] = page.large_images->page_rect;
      raw.large_images.draws[i] = std::move(page.large_images->draws);
      page.large_images.reset();
    }
  };
  // The parts, as the page each one ends before. The first is small: it is
  // prepared before anything can move.
  std::vector<size_t> part_ends;
  const size_t share = std::max<size_t>(blocks / 8, 1);
  for (size_t first = 0; first < pages.size();) {
    const size_t part_share = first == 0 ? std::max<size_t>(share / 8, 1) : share;
    size_t last = first + 1;
    while (last < pages.size() && starts[last] - starts[first] < part_share) ++last;
    part_ends.push_back(last);
    first = last;
  }
  // Makes room for a part's blocks and merges its pages' styles.
  auto prepare_part = [&](size_t part) {
    if (part >= part_ends.size()) return;
    raw.blocks.resize(starts[part_ends[part]]);  // reserved
    for (size_t i = part == 0 ? 0 : part_ends[part - 1]; i < part_ends[part]; ++i) {
      styles[i] = text::merge_style_table(raw.styles, pages[i].styles);
    }
  };
  auto move_part = [&](size_t part) {
    const size_t first = part == 0 ? 0 : part_ends[part - 1];
    if (parallel) {
      tbb::parallel_for(first, part_ends[part], move_page);
    } else {
      for (size_t i = first; i < part_ends[part]; ++i) move_page(i);
    }
  };
  prepare_part(0);
  for (size_t part = 0; part < part_ends.size(); ++part) {
    if (parallel) {
      tbb::parallel_invoke([&] { move_part(part); }, [&] { prepare_part(part + 1); });
    } else {
      move_part(part);
      prepare_part(part + 1);
    }
    const size_t first = part == 0 ? 0 : part_ends[part - 1];
    for (size_t i = first; i < part_ends[part]; ++i) {
      if (pages[i].chars) raw.chars.append(std::move(*pages[i].chars));
      pages[i] = PageRawTextExtractionResult{};
    }
    const size_t moved = starts[part_ends[part]];
    const size_t before = part == 0 ? 0 : starts[part_ends[part - 1]];
    if (release &&
        (moved * releases / blocks > before * releases / blocks || part + 1 == part_ends.size())) {
      base::release_free_memory();
    }
  }
  return raw;
}

// One page interpreted, in page space.
struct PageSpaceResult {
  text::FinishedBlocks finished;
  std::optional<PageImageDraws> images;  // with diagnostics
};

// Interprets page `i` with an accumulator of its own.
PageSpaceResult interpret_page(const parser::PdfDoc& doc, std::span<const Object> pages, size_t i,
                               const ExtractTextOptions& options, const PageWorkLimits& limits,
                               fonts::FontCache& fonts, document::DecodedStreamCache& streams) {
  PageSpaceResult result;
  const model::Dictionary* page = pages[i].as_dict();
  std::optional<text::LargeImageDiagnosticsAccumulator> large_images;
  if (options.diagnostics) large_images.emplace();
  if (page) {
    text::BlockAccumulator accumulator(options.collect_chars);
    process_page_for_blocks(doc, i, *page, accumulator, large_images ? &*large_images : nullptr,
                            fonts, streams, limits, options.ocr_layer);
    result.finished = accumulator.finish_with_chars();
  }
  if (large_images) {
    // Only this page's entry is filled; the others are kept out of the
    // result, which would otherwise grow with the page's number.
    PageImageDraws& own = result.images.emplace();
    if (i < large_images->page_rects.size()) own.page_rect = large_images->page_rects[i];
    if (i < large_images->draws.size()) own.draws = std::move(large_images->draws[i]);
  }
  return result;
}

// What the interpretation of a page gives for another that is the same page:
// the blocks and characters moved to page `page`.
PageSpaceResult copy_for_page(const PageSpaceResult& from, uint64_t page) {
  PageSpaceResult out;
  out.finished.blocks = from.finished.blocks;
  for (text::TextBlock& block : out.finished.blocks) block.page_index = page;
  out.finished.chars = from.finished.chars;
  out.finished.chars.move_to_page(page);
  out.finished.styles = from.finished.styles;
  out.images = from.images;
  return out;
}

// A page's result: with `geometries`, in document coordinates and without
// the page's exact duplicates.
PageRawTextExtractionResult finish_page(PageSpaceResult page, const ExtractTextOptions& options,
                                        std::span<const document::PageGeometry> geometries) {
  text::FinishedBlocks& finished = page.finished;
  if (!geometries.empty()) {
    convert_to_document_coordinates(finished.blocks,
                                    options.collect_chars ? &finished.chars : nullptr, geometries);
    // Duplicates are blocks of one page: removing them page by page gives
    // what a pass over the whole document gives.
    text::dedupe_exact_blocks_with_chars(finished.blocks, finished.chars);
  }
  PageRawTextExtractionResult result;
  result.blocks = std::move(finished.blocks);
  result.blocks.shrink_to_fit();
  if (options.collect_chars) {
    result.chars = std::move(finished.chars);
    result.chars->shrink_to_fit();
  }
  result.styles = std::move(finished.styles);
  result.large_images = std::move(page.images);
  return result;
}

RawExtraction extract_serially(const parser::PdfDoc& doc, std::span<const Object> pages,
                               std::span<const document::PageGeometry> geometries,
                               const PageWorkLimits& limits, const ExtractTextOptions& options) {
  std::vector<PageRawTextExtractionResult> results(pages.size());
  fonts::FontCache fonts;
  document::DecodedStreamCache streams;
  // The interpretations that later pages reuse, kept until their last reuse.
  std::vector<size_t> last_use(pages.size());
  for (size_t i = 0; i < pages.size(); ++i) last_use[limits.interpreted_as(i)] = i;
  std::unordered_map<size_t, PageSpaceResult> kept;
  for (size_t i = 0; i < pages.size(); ++i) {
    const size_t first = limits.interpreted_as(i);
    if (first == i) {
      PageSpaceResult page = interpret_page(doc, pages, i, options, limits, fonts, streams);
      if (last_use[i] > i) kept.emplace(i, page);
      results[i] = finish_page(std::move(page), options, geometries);
      continue;
    }
    results[i] = finish_page(copy_for_page(kept.at(first), i), options, geometries);
    if (last_use[first] == i) kept.erase(first);
  }
  return join_pages(std::move(results), /*parallel=*/false);
}

RawExtraction extract_in_parallel(const parser::PdfDoc& doc, std::span<const Object> pages,
                                  std::span<const document::PageGeometry> geometries,
                                  const PageWorkLimits& limits, const ExtractTextOptions& options) {
  return join_pages(extract_text_raw_parallel_from_pages(doc, pages, options, geometries, &limits),
                    /*parallel=*/true);
}

}  // namespace

const Object* find_catalog(const parser::PdfDoc& doc) {
  const model::Dictionary* trailer = doc.trailer ? doc.trailer->as_dict() : nullptr;
  if (trailer && !trailer->empty()) {
    if (const Object* root = doc.get(*trailer, "Root")) return root;
  }
  std::vector<model::ObjectId> ids;
  ids.reserve(doc.objects.size());
  for (const auto& [id, object] : doc.objects) ids.push_back(id);
  std::sort(ids.begin(), ids.end());
  for (const model::ObjectId& id : ids) {
    const Object* object = doc.find(id);
    if (object && is_catalog(doc, *object)) return object;
  }
  return nullptr;
}

std::vector<Object> collect_pages(const parser::PdfDoc& doc) {
  std::vector<Object> pages;
  const Object* catalog = find_catalog(doc);
  const model::Dictionary* dict = catalog ? catalog->as_dict() : nullptr;
  if (!dict || dict->empty()) return pages;
  const Object* root = dict->find("Pages");
  if (!root) return pages;
  document::walk_page_tree(doc, *root, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                           pages);
  return pages;
}

const model::Dictionary* find_acro_form(const parser::PdfDoc& doc) {
  const Object* catalog = find_catalog(doc);
  return doc.get_dict(catalog ? catalog->as_dict() : nullptr, "AcroForm");
}

void process_page_for_blocks(const parser::PdfDoc& doc, uint64_t page_index,
                             const model::Dictionary& page, text::BlockAccumulator& accumulator,
                             text::LargeImageDiagnosticsAccumulator* large_images,
                             fonts::FontCache& fonts, document::DecodedStreamCache& streams,
                             const PageWorkLimits& limits, bool ocr_layer) {
  std::optional<geometry::Rect> page_clip;
  if (const Object* crop = doc.get(page, "CropBox")) page_clip = document::parse_rect(*crop);
  std::optional<geometry::Rect> page_rect;
  if (large_images) page_rect = document::effective_page_box_from_dict(doc, page);
  const Object* resources = doc.get(page, "Resources");

  content::ContentGuards guards(limits.budget(page_index));
  const content::PageContentContext context{doc,     page_index,  page_rect, large_images, fonts,
                                            streams, accumulator, guards,    ocr_layer};
  const std::string content =
      page_content(doc, page, streams, limits.shared_contents, guards.content_bytes_left);
  guards.content_bytes_left -= content.size();
  geometry::Matrix ctm = geometry::Matrix::identity();
  std::optional<geometry::Rect> clip = page_clip;
  content::process_page_content_with_blocks(context, resources, content, ctm, clip);
  content::process_annotation_appearances(context, page, resources, page_clip, limits.acro_form);
}

void convert_to_document_coordinates(std::vector<text::TextBlock>& blocks, text::BlockChars* chars,
                                     std::span<const document::PageGeometry> pages) {
  text::BlockChars converted;
  std::vector<text::CharBBox> list;
  size_t kept = 0;
  for (size_t i = 0; i < blocks.size(); ++i) {
    text::TextBlock& block = blocks[i];
    const geometry::Rectangle rect =
        document::canonicalize_rect(block.rect, block.page_index, pages);
    if (!has_area(rect)) continue;
    block.rect = rect;
    if (block.page_index < pages.size()) {
      block.direction =
          text::turned_clockwise(block.direction, pages[block.page_index].rotation / 90);
    }
    if (chars) {
      chars->read(i, list);
      size_t kept_chars = 0;
      for (text::CharBBox& c : list) {
        const geometry::Rectangle r =
            document::canonicalize_rect(to_rectangle(c), c.page_index, pages);
        if (!has_area(r)) continue;
        c.top = r.top;
        c.left = r.left;
        c.bottom = r.bottom;
        c.right = r.right;
        list[kept_chars++] = c;
      }
      list.resize(kept_chars);
      converted.push_back(list);
    }
    if (kept != i) blocks[kept] = std::move(block);
    ++kept;
  }
  blocks.resize(kept);
  if (chars) *chars = std::move(converted);
}

std::vector<PageRawTextExtractionResult> extract_text_raw_parallel_from_pages(
    const parser::PdfDoc& doc, std::span<const Object> pages, const ExtractTextOptions& options,
    std::span<const document::PageGeometry> geometries, const PageWorkLimits* limits) {
  std::optional<PageWorkLimits> own_limits;
  if (!limits) limits = &own_limits.emplace(page_work_limits(doc, pages));
  std::vector<PageRawTextExtractionResult> results(pages.size());
  // Fonts per worker thread, reused by every page the worker interprets.
  tbb::enumerable_thread_specific<fonts::FontCache> worker_fonts;
  document::DecodedStreamCache streams;
  // The pages interpreted, then the pages that reuse their interpretation.
  std::vector<bool> reused(pages.size(), false);
  for (size_t i = 0; i < pages.size(); ++i) {
    if (limits->interpreted_as(i) != i) reused[limits->interpreted_as(i)] = true;
  }
  std::vector<std::optional<PageSpaceResult>> kept(pages.size());
  auto run_page = [&](size_t i) {
    const size_t first = limits->interpreted_as(i);
    if (first != i) return;
    PageSpaceResult page =
        interpret_page(doc, pages, i, options, *limits, worker_fonts.local(), streams);
    if (reused[i]) kept[i] = page;
    results[i] = finish_page(std::move(page), options, geometries);
  };
  auto copy_page = [&](size_t i) {
    const size_t first = limits->interpreted_as(i);
    if (first == i || !kept[first]) return;
    results[i] = finish_page(copy_for_page(*kept[first], i), options, geometries);
  };
  auto each_page = [&](const auto& step) {
    tbb::parallel_for(
        tbb::blocked_range<size_t>(0, pages.size(), 1),
        [&](const tbb::blocked_range<size_t>& range) {
          for (size_t i = range.begin(); i != range.end(); ++i) step(i);
        },
        tbb::simple_partitioner());
  };
  each_page(run_page);
  each_page(copy_page);
  return results;
}

ExtractTextResult extract_text(const parser::PdfDoc& doc, const ExtractTextOptions& options) {
  const std::vector<Object> pages = collect_pages(doc);
  const bool parallel =
      should_extract_in_parallel(effective_mode(options), pages.size(), available_parallelism());
  // The pages' geometry and their work limits read the document independently.
  std::vector<document::PageGeometry> geometries;
  PageWorkLimits limits;
  auto find_geometries = [&] { geometries = document::page_geometries(doc, pages); };
  auto find_limits = [&] { limits = page_work_limits(doc, pages); };
  if (parallel) {
    tbb::parallel_invoke(find_geometries, find_limits);
  } else {
    find_geometries();
    find_limits();
  }
  RawExtraction raw = parallel ? extract_in_parallel(doc, pages, geometries, limits, options)
                               : extract_serially(doc, pages, geometries, limits, options);

  ExtractTextResult result;
  result.parallel = parallel;
  result.blocks = std::move(raw.blocks);
  if (options.collect_chars) result.chars = std::move(raw.chars);
  result.styles = std::move(raw.styles);
  if (options.page_rects) {
    std::vector<geometry::Rectangle> rects;
    rects.reserve(geometries.size());
    for (const document::PageGeometry& page : geometries)
      rects.push_back(document::page_rectangle(page));
    result.page_rects = std::move(rects);
  }
  if (options.diagnostics) {
    text::DiagnosticsResult diagnostics =
        text::compute_document_diagnostics(raw.large_images, result.blocks, doc, raw.page_starts);
    result.large_image_presence = diagnostics.large_image_presence;
    result.large_image_pages = std::move(diagnostics.large_image_pages);
    result.obfuscated_text_present = diagnostics.obfuscated_text_present;
  }
  return result;
}

}  // namespace tressa::extract
