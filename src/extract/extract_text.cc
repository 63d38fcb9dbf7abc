/*
 * Runs an extraction end to end: collects the pages, picks serial or parallel work, and reads page
 * geometry and work limits. It then interprets each page, converts it into document coordinates
 * and joins the pages in page order. A page whose interpreted_as names an earlier page is not
 * interpreted again: it gets a copy of that page's result through copy_for_page. The serial path
 * shares one font cache and one stream cache, while the parallel path keeps fonts per worker
 * thread and one stream cache for all. Page rectangles and diagnostics are filled only when their
 * options ask for them.
 */
#include "extract/extract_text.h"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/enumerable_thread_specific.h>
#include <oneapi/tbb/info.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/parallel_invoke.h>
#include <oneapi/tbb/partitioner.h>

#include <cstdlib>
#include <unordered_map>
#include <utility>

#include "document/catalog.h"
#include "extract/document_coordinates.h"
#include "extract/obfuscated_text.h"
#include "extract/page_interpretation.h"

namespace tressa::extract {
namespace {

using model::Object;

// tbb's default concurrency, with a non-positive report mapped to 0, for
// should_extract_in_parallel to weigh against the page count.
size_t available_parallelism() {
  const int concurrency = tbb::info::default_concurrency();
  return concurrency > 0 ? static_cast<size_t>(concurrency) : 0;
}

// An explicit option wins; otherwise the environment variable decides, and
// parallel_mode_from_env_value receives null when it is unset.
ParallelMode effective_mode(const ExtractTextOptions& options) {
  if (options.parallel_mode) return *options.parallel_mode;
  return parallel_mode_from_env_value(std::getenv(kParallelEnvVar));
}

// One page interpreted, in page space.
struct PageSpaceResult {
  text::PageText text;
  std::optional<PageImageDraws> images;  // with diagnostics
};

// Interprets page `i` with an accumulator of its own.
PageSpaceResult interpret_page_alone(const parser::PdfDoc& doc, std::span<const Object> pages,
                                     size_t i, const ExtractTextOptions& options,
                                     const PageWorkLimits& limits, fonts::FontCache& fonts,
                                     document::DecodedStreamCache& streams) {
  PageSpaceResult result;
  const model::Dictionary* page = pages[i].as_dict();
  std::optional<text::LargeImageDiagnosticsAccumulator> large_images;
  // A fresh diagnostics accumulator per page, so pages running on different threads never share
  // one.
  if (options.diagnostics) large_images.emplace();
  // A page that is no dictionary yields empty text, but still an image entry when diagnostics are
  // on.
  if (page) {
    text::BlockAccumulator accumulator(options.collect_chars);
    interpret_page(doc, i, *page, accumulator, large_images ? &*large_images : nullptr, fonts,
                   streams, limits, options.ocr_layer);
    result.text = accumulator.finish();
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
  // Copies everything, styles and image draws included; only the page indices of blocks and
  // characters change.
  PageSpaceResult out = from;
  for (text::PageBlock& block : out.text.blocks) block.page_index = page;
  out.text.chars.move_to_page(page);
  return out;
}

// A page's result: in document coordinates and without the page's exact
// duplicates.
PageExtraction finish_page(PageSpaceResult page, const ExtractTextOptions& options,
                           std::span<const document::PageGeometry> geometries) {
  DocumentBlocks converted = to_document_coordinates(page.text, options.collect_chars, geometries);
  // Duplicates are blocks of one page: removing them page by page gives what
  // a pass over the whole document gives.
  text::dedupe_exact_blocks_with_chars(converted.blocks, converted.chars);
  PageExtraction result;
  result.blocks = std::move(converted.blocks);
  // Every page's result lives until join_pages, so spare capacity left here would add up over the
  // whole document.
  result.blocks.shrink_to_fit();
  if (options.collect_chars) {
    result.chars = std::move(converted.chars);
    result.chars->shrink_to_fit();
  }
  result.styles = std::move(page.text.styles);
  result.large_images = std::move(page.images);
  return result;
}

JoinedPages extract_serially(const parser::PdfDoc& doc, std::span<const Object> pages,
                             std::span<const document::PageGeometry> geometries,
                             const PageWorkLimits& limits, const ExtractTextOptions& options) {
  std::vector<PageExtraction> results(pages.size());
  fonts::FontCache fonts;
  document::DecodedStreamCache streams;
  // The interpretations that later pages reuse, kept until their last reuse.
  std::vector<size_t> last_use(pages.size());
  for (size_t i = 0; i < pages.size(); ++i) last_use[limits.interpreted_as(i)] = i;
  std::unordered_map<size_t, PageSpaceResult> kept;
  for (size_t i = 0; i < pages.size(); ++i) {
    // interpreted_as must name this page or an earlier interpreted one; otherwise kept.at below
    // finds nothing and throws.
    const size_t first = limits.interpreted_as(i);
    if (first == i) {
      PageSpaceResult page = interpret_page_alone(doc, pages, i, options, limits, fonts, streams);
      // The copy is taken before `page` moves into finish_page, and only when a later page reuses
      // it.
      if (last_use[i] > i) kept.emplace(i, page);
      results[i] = finish_page(std::move(page), options, geometries);
      continue;
    }
    results[i] = finish_page(copy_for_page(kept.at(first), i), options, geometries);
    // Dropped after its last reuse, so only interpretations still awaited stay in memory.
    if (last_use[first] == i) kept.erase(first);
  }
  return join_pages(std::move(results), /*parallel=*/false);
}

JoinedPages extract_in_parallel(const parser::PdfDoc& doc, std::span<const Object> pages,
                                std::span<const document::PageGeometry> geometries,
                                const PageWorkLimits& limits, const ExtractTextOptions& options) {
  return join_pages(extract_pages_in_parallel(doc, pages, options, geometries, &limits),
                    /*parallel=*/true);
}

}  // namespace

std::vector<PageExtraction> extract_pages_in_parallel(
    const parser::PdfDoc& doc, std::span<const Object> pages, const ExtractTextOptions& options,
    std::span<const document::PageGeometry> geometries, const PageWorkLimits* limits) {
  std::optional<PageWorkLimits> own_limits;
  // Without caller limits they are computed here; own_limits keeps them alive until the function
  // returns.
  if (!limits) limits = &own_limits.emplace(page_work_limits(doc, pages));
  std::vector<PageExtraction> results(pages.size());
  // Fonts per worker thread, reused by every page the worker interprets.
  tbb::enumerable_thread_specific<fonts::FontCache> worker_fonts;
  document::DecodedStreamCache streams;
  // The pages interpreted, then the pages that reuse their interpretation.
  std::vector<bool> reused(pages.size(), false);
  // Marks each interpreted page that some other page maps to, so only those results are kept for
  // copying.
  for (size_t i = 0; i < pages.size(); ++i) {
    if (limits->interpreted_as(i) != i) reused[limits->interpreted_as(i)] = true;
  }
  std::vector<std::optional<PageSpaceResult>> kept(pages.size());
  auto run_page = [&](size_t i) {
    const size_t first = limits->interpreted_as(i);
    if (first != i) return;
    PageSpaceResult page =
        interpret_page_alone(doc, pages, i, options, *limits, worker_fonts.local(), streams);
    // Each slot of kept and results is written only by the task of its own page, and both vectors
    // are sized up front, so no lock is needed.
    if (reused[i]) kept[i] = page;
    results[i] = finish_page(std::move(page), options, geometries);
  };
  auto copy_page = [&](size_t i) {
    const size_t first = limits->interpreted_as(i);
    // When kept[first] is empty, page i keeps the default empty PageExtraction that results was
    // filled with.
    if (first == i || !kept[first]) return;
    results[i] = finish_page(copy_for_page(*kept[first], i), options, geometries);
  };
  auto each_page = [&](const auto& step) {
    // A grain of 1 with simple_partitioner splits the range down to single pages, giving one task
    // per page.
    tbb::parallel_for(
        tbb::blocked_range<size_t>(0, pages.size(), 1),
        [&](const tbb::blocked_range<size_t>& range) {
          for (size_t i = range.begin(); i != range.end(); ++i) step(i);
        },
        tbb::simple_partitioner());
  };
  // parallel_for returns only when every page has run, so the copying pass sees every kept
  // interpretation.
  each_page(run_page);
  each_page(copy_page);
  return results;
}

ExtractTextResult extract_text(const parser::PdfDoc& doc, const ExtractTextOptions& options) {
  const std::vector<Object> pages = document::collect_pages(doc);
  const bool parallel =
      should_extract_in_parallel(effective_mode(options), pages.size(), available_parallelism());
  // The pages' geometry and their work limits read the document independently.
  std::vector<document::PageGeometry> geometries;
  PageWorkLimits limits;
  auto find_geometries = [&] { geometries = document::page_geometries(doc, pages); };
  auto find_limits = [&] { limits = page_work_limits(doc, pages); };
  if (parallel) {
    // The two lambdas write different locals, so running them side by side needs no lock.
    tbb::parallel_invoke(find_geometries, find_limits);
  } else {
    find_geometries();
    find_limits();
  }
  JoinedPages raw = parallel ? extract_in_parallel(doc, pages, geometries, limits, options)
                             : extract_serially(doc, pages, geometries, limits, options);

  ExtractTextResult result;
  result.parallel = parallel;
  result.blocks = std::move(raw.blocks);
  if (options.collect_chars) result.chars = std::move(raw.chars);
  result.styles = std::move(raw.styles);
  if (options.page_rects) {
    std::vector<geometry::Rectangle> rects;
    rects.reserve(geometries.size());
    // One rectangle per page, in page order, from its geometry.
    for (const document::PageGeometry& page : geometries)
      rects.push_back(document::page_rectangle(page));
    result.page_rects = std::move(rects);
  }
  if (options.diagnostics) {
    // raw.page_starts gives each page's range of blocks to find_large_image_pages; presence is
    // true when at least one page is listed.
    result.large_image_pages =
        text::find_large_image_pages(raw.large_images, result.blocks, raw.page_starts);
    result.large_image_presence = !result.large_image_pages->empty();
    // Read from all objects of the document, apart from the pages extracted.
    result.obfuscated_text_present = obfuscated_type3_text_present(doc);
  }
  return result;
}

}  // namespace tressa::extract
