// Reading order of a page: the page's lines (clustered as for the page text)
// cut into columns at gutters, vertical bands that no text crosses over most
// of the page, and read column by column. Lines that cross a gutter
// (headings, footers, a title over both columns) stay where they are and
// separate the column runs above and below them. Also the per-page
// directory of an index's blocks.
#ifndef TRESSA_INDEX_READING_ORDER_H_
#define TRESSA_INDEX_READING_ORDER_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "index/page_layout.h"
#include "text/text_block.h"

namespace tressa::index {

// Two runs of text on one line are separate segments when the gap between
// them is at least this many times the page's median block height; a word
// space is far narrower, a gutter wider.
inline constexpr double kMinGutterHeights = 0.6;
// Gutters are at most this many median block heights wide; wider free
// bands lie between the cells of a table or a form.
inline constexpr double kMaxGutterHeights = 4.5;
// Text crossing a gutter may cover at most this share of the page's text
// height (the union of its lines' vertical extents).
inline constexpr double kMaxCrossedShare = 0.5;
// Some run of consecutive lines that do not cross a gutter must cover at
// least this share of the text height: gutters between the cells of a short
// table inside running text are crossed above and below it.
inline constexpr double kMinRunShare = 0.3;
// Inside a free band, the gutter is the widest stretch crossed by at most
// this share of the text height more than the least crossed point.
inline constexpr double kGutterSlackShare = 0.05;
// Each side of a gutter needs at least this many segments.
inline constexpr size_t kMinSegmentsPerSide = 3;
// A column needs at least this many lines of running text, lines of one
// segment (no gutter-wide gap inside) with at least this many characters
// that fill at least this share of the column's width, and they must make
// up at least this share of its lines without such a gap: other runs are
// table cells, list numbers, labels or figure captions, which are read
// across.
inline constexpr size_t kMinColumnLines = 3;
inline constexpr size_t kMinRunningChars = 16;
inline constexpr double kMinRunningFill = 0.7;
inline constexpr double kMinRunningShare = 0.25;
// At most this many gutters per page are considered (the least crossed).
inline constexpr size_t kMaxGutters = 8;

// A band free of text between two columns, by its x-extent.
struct Gutter {
  double left = 0;
  double right = 0;
  double crossed = 0;  // the height of the text crossing it, at most
  double middle() const { return left / 2 + right / 2; }
  friend bool operator==(const Gutter&, const Gutter&) = default;
};

struct PageReading {
  std::vector<Gutter> gutters;             // left to right; empty for a single column
  std::vector<std::vector<size_t>> lines;  // in reading order, each line's blocks left to right
};

// The gutters of a page whose blocks form `lines` (as page_lines gives them).
std::vector<Gutter> find_gutters(std::span<const text::TextBlock> blocks,
                                 std::span<const LineCluster> lines);

// The blocks of one page (indices into `blocks`) in reading order.
PageReading read_page(std::span<const text::TextBlock> blocks, std::span<const size_t> page_blocks);

// The text of a page read in order: lines joined by "\n" (blocks of a line
// by one space, as in the page text), followed by "\n" unless empty.
std::string reading_text(const PageReading& reading, std::span<const text::TextBlock> blocks);

// The blocks of each page, in block order. Pages at or past `page_count`
// are left out, so a hostile page index cannot size it.
struct PageDirectory {
  std::vector<size_t> starts;  // page p holds blocks[starts[p] .. starts[p + 1])
  std::vector<size_t> blocks;
  std::span<const size_t> page(uint64_t p) const;
};

PageDirectory build_page_directory(std::span<const text::TextBlock> blocks, size_t page_count);

}  // namespace tressa::index

#endif  // TRESSA_INDEX_READING_ORDER_H_
