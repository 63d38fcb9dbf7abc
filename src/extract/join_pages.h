// Joins the pages of an extraction, each extracted on its own, into the
// document's lists in page order: blocks, characters, the style table that
// their style indices name, and the image draws of the diagnostics.
#ifndef TRESSA_EXTRACT_JOIN_PAGES_H_
#define TRESSA_EXTRACT_JOIN_PAGES_H_

#include <cstddef>
#include <optional>
#include <vector>

#include "geometry/geometry.h"
#include "text/block_chars.h"
#include "text/char_style.h"
#include "text/diagnostics.h"
#include "text/text_block.h"

namespace tressa::extract {

// The image draws one page recorded for the diagnostics: its page box (from
// the first draw) and the visible part of each draw.
struct PageImageDraws {
  std::optional<geometry::Rect> page_rect;
  std::vector<geometry::Rect> draws;
};

// One page's share of an extraction, in document coordinates (empty boxes
// dropped).
struct PageExtraction {
  std::vector<text::TextBlock> blocks;
  std::optional<text::BlockChars> chars;       // when characters are collected
  text::StyleTable styles;                     // what the page's style indices name
  std::optional<PageImageDraws> large_images;  // with diagnostics
};

// Blocks and characters of all pages in page order.
struct JoinedPages {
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
// while the list makes room for the next part and its styles are merged.
// For a large document, what the pages' work left free goes back to the
// system before the list is filled, a few times while it fills, and at the
// end.
JoinedPages join_pages(std::vector<PageExtraction> pages, bool parallel);

}  // namespace tressa::extract

#endif  // TRESSA_EXTRACT_JOIN_PAGES_H_
