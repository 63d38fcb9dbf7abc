// The image diagnostics of a document: which pages are dominated by images.
// Image draws are recorded while pages are interpreted and measured once all
// pages are done. (The obfuscated-text diagnostic reads the document's
// objects: extract/obfuscated_text.h.)
#ifndef TRESSA_TEXT_DIAGNOSTICS_H_
#define TRESSA_TEXT_DIAGNOSTICS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "geometry/geometry.h"
#include "text/text_block.h"

namespace tressa::text {

// Image draws per page index, both lists extended together to the highest
// page that drew an image.
struct LargeImageDiagnosticsAccumulator {
  // The page box (page space) stored at the page's first recorded draw.
  std::vector<std::optional<geometry::Rect>> page_rects;
  // The visible part of each image draw, in drawing order.
  std::vector<std::vector<geometry::Rect>> draws;
};

// Draws recorded per page; later ones are ignored, which bounds the cost of
// measuring a page that draws the same tiny image over and over.
inline constexpr size_t kMaxImageDrawsPerPage = 4096;

// Records one image draw (the unit square under `ctm`), cut to `clip` when set
// and to `page_rect`. Nothing happens without an accumulator or a page rect,
// or when nothing of the image remains visible.
void record_large_image_draw(LargeImageDiagnosticsAccumulator* acc, uint64_t page_index,
                             const std::optional<geometry::Rect>& page_rect,
                             const std::optional<geometry::Rect>& clip,
                             const geometry::Matrix& ctm);

// Adds the draws of `from` (a later page range, or the same pages) to `into`:
// the first stored page rect of a page wins, draws are appended.
void merge_large_image_diagnostics(LargeImageDiagnosticsAccumulator& into,
                                   LargeImageDiagnosticsAccumulator&& from);

// The area of the union of `boxes`, computed exactly by a sweep over x. Boxes
// empty in an axis count for nothing.
double union_area(std::span<const geometry::Rect> boxes);

// Ascending indices of the pages dominated by images. A page with text (some
// block of `blocks` on it that is not blank) or with fewer than 3 draws needs
// half of its box covered; an image-only page with 3 or more draws needs 1 %.
// `page_starts`, when given, says where each page's blocks are: those of page
// p are blocks[page_starts[p], page_starts[p + 1]), so that only the pages
// whose text decides are looked at; without it (or when it does not fit
// `blocks`) every block is.
std::vector<uint64_t> find_large_image_pages(const LargeImageDiagnosticsAccumulator& acc,
                                             std::span<const TextBlock> blocks,
                                             std::span<const size_t> page_starts = {});

}  // namespace tressa::text

#endif  // TRESSA_TEXT_DIAGNOSTICS_H_
