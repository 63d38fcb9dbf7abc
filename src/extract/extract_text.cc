#include "extract/extract_text.h"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/enumerable_thread_specific.h>
#include <oneapi/tbb/info.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>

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
  const Object* type = dict->find("Type");
  return type && doc.resolve(*type).is_name("Catalog");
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
  text::BlockChars chars;
  text::StyleTable styles;
  text::LargeImageDiagnosticsAccumulator large_images;
};

RawExtraction extract_serially(const parser::PdfDoc& doc, std::span<const Object> pages,
                               std::span<const document::PageGeometry> geometries,
                               const PageWorkLimits& limits, const ExtractTextOptions& options) {
  RawExtraction raw;
  text::BlockAccumulator accumulator(options.collect_chars);
  fonts::FontCache fonts;
  document::DecodedStreamCache streams;
  for (size_t i = 0; i < pages.size(); ++i) {
    const model::Dictionary* page = pages[i].as_dict();
    if (!page) continue;
    process_page_for_blocks(doc, i, *page, accumulator,
                            options.diagnostics ? &raw.large_images : nullptr, fonts, streams,
                            limits, options.ocr_layer);
  }
  text::FinishedBlocks finished = accumulator.finish_with_chars();
  raw.blocks = std::move(finished.blocks);
  raw.chars = std::move(finished.chars);
  raw.styles = std::move(finished.styles);
  convert_to_document_coordinates(raw.blocks, options.collect_chars ? &raw.chars : nullptr,
                                  geometries);
  text::dedupe_exact_blocks_with_chars(raw.blocks, raw.chars);
  return raw;
}

RawExtraction extract_in_parallel(const parser::PdfDoc& doc, std::span<const Object> pages,
                                  std::span<const document::PageGeometry> geometries,
                                  const PageWorkLimits& limits, const ExtractTextOptions& options) {
  std::vector<PageRawTextExtractionResult> results =
      extract_text_raw_parallel_from_pages(doc, pages, options, geometries, &limits);
  RawExtraction raw;
  size_t block_count = 0;
  for (const PageRawTextExtractionResult& page : results) block_count += page.blocks.size();
  raw.blocks.reserve(block_count);
  if (options.collect_chars) raw.chars.reserve(block_count);
  text::BlockChars no_chars;
  for (PageRawTextExtractionResult& page : results) {
    const std::vector<uint32_t> styles = text::merge_style_table(raw.styles, page.styles);
    text::remap_block_styles(styles, page.blocks, page.chars ? *page.chars : no_chars);
    std::move(page.blocks.begin(), page.blocks.end(), std::back_inserter(raw.blocks));
    if (page.chars)
      std::move(page.chars->begin(), page.chars->end(), std::back_inserter(raw.chars));
    if (page.large_images) {
      text::merge_large_image_diagnostics(raw.large_images, std::move(*page.large_images));
    }
  }
  return raw;
}

}  // namespace

const Object* find_catalog(const parser::PdfDoc& doc) {
  const model::Dictionary* trailer = doc.trailer ? doc.trailer->as_dict() : nullptr;
  if (trailer && !trailer->empty()) {
    if (const Object* root = trailer->find("Root")) return &doc.resolve(*root);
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
  const model::Dictionary* dict = catalog ? catalog->as_dict() : nullptr;
  const Object* form = dict ? dict->find("AcroForm") : nullptr;
  return form ? doc.resolve(*form).as_dict() : nullptr;
}

void process_page_for_blocks(const parser::PdfDoc& doc, uint64_t page_index,
                             const model::Dictionary& page, text::BlockAccumulator& accumulator,
                             text::LargeImageDiagnosticsAccumulator* large_images,
                             fonts::FontCache& fonts, document::DecodedStreamCache& streams,
                             const PageWorkLimits& limits, bool ocr_layer) {
  std::optional<geometry::Rect> page_clip;
  if (const Object* crop = page.find("CropBox"))
    page_clip = document::parse_rect(doc.resolve(*crop));
  std::optional<geometry::Rect> page_rect;
  if (large_images) page_rect = document::effective_page_box_from_dict(doc, page);
  const Object* resources = nullptr;
  if (const Object* entry = page.find("Resources")) resources = &doc.resolve(*entry);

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
    if (chars && i < chars->size()) {
      std::vector<text::CharBBox>& list = (*chars)[i];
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
      if (kept != i) (*chars)[kept] = std::move(list);
    }
    if (kept != i) blocks[kept] = std::move(block);
    ++kept;
  }
  blocks.resize(kept);
  if (chars) chars->resize(kept);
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
  auto run_page = [&](size_t i) {
    PageRawTextExtractionResult& result = results[i];
    const model::Dictionary* page = pages[i].as_dict();
    if (!page) return;
    text::BlockAccumulator accumulator(options.collect_chars);
    std::optional<text::LargeImageDiagnosticsAccumulator> large_images;
    if (options.diagnostics) large_images.emplace();
    process_page_for_blocks(doc, i, *page, accumulator, large_images ? &*large_images : nullptr,
                            worker_fonts.local(), streams, *limits, options.ocr_layer);
    text::FinishedBlocks finished = accumulator.finish_with_chars();
    if (!geometries.empty()) {
      convert_to_document_coordinates(
          finished.blocks, options.collect_chars ? &finished.chars : nullptr, geometries);
      // Duplicates are blocks of one page: removing them page by page gives
      // what a pass over the whole document gives.
      text::dedupe_exact_blocks_with_chars(finished.blocks, finished.chars);
    }
    result.blocks = std::move(finished.blocks);
    if (options.collect_chars) result.chars = std::move(finished.chars);
    result.styles = std::move(finished.styles);
    result.large_images = std::move(large_images);
  };
  tbb::parallel_for(
      tbb::blocked_range<size_t>(0, pages.size(), 1),
      [&](const tbb::blocked_range<size_t>& range) {
        for (size_t i = range.begin(); i != range.end(); ++i) run_page(i);
      },
      tbb::simple_partitioner());
  return results;
}

ExtractTextResult extract_text(const parser::PdfDoc& doc, const ExtractTextOptions& options) {
  const std::vector<Object> pages = collect_pages(doc);
  const std::vector<document::PageGeometry> geometries = document::page_geometries(doc, pages);
  const PageWorkLimits limits = page_work_limits(doc, pages);

  const bool parallel =
      should_extract_in_parallel(effective_mode(options), pages.size(), available_parallelism());
  RawExtraction raw = parallel ? extract_in_parallel(doc, pages, geometries, limits, options)
                               : extract_serially(doc, pages, geometries, limits, options);

  ExtractTextResult result;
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
        text::compute_document_diagnostics(raw.large_images, result.blocks, doc);
    result.large_image_presence = diagnostics.large_image_presence;
    result.large_image_pages = std::move(diagnostics.large_image_pages);
    result.obfuscated_text_present = diagnostics.obfuscated_text_present;
  }
  return result;
}

}  // namespace tressa::extract
