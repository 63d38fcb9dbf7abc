// Scoped extraction helpers: the working block record, line normalisation,
// gap-based merging of neighbouring blocks with a union-find, and the number
// and date tests that can keep pairs of blocks apart.
#ifndef TRESSA_INDEX_SCOPED_H_
#define TRESSA_INDEX_SCOPED_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "index/text_block_index.h"
#include "geometry/geometry.h"
#include "text/text_block.h"

namespace tressa::index {

// A block being reworked by scoped or split, with its own copy of its boxes.
struct ScopedBlock {
  std::string text;
  uint64_t page_index = 0;
  geometry::Rectangle rect;
  std::vector<text::CharBBox> chars;
};

// Union by rank with path compression; ranks saturate at 255.
class DisjointSet {
 public:
  explicit DisjointSet(size_t n);
  size_t find(size_t i);
  // Joins the sets of `a` and `b`; on equal ranks `b`'s root goes under `a`'s.
  void unite(size_t a, size_t b);

 private:
  std::vector<size_t> parent_;
  std::vector<uint8_t> rank_;
};

inline constexpr uint8_t kNumericText = 1;
inline constexpr uint8_t kDateText = 2;

// kNumericText and/or kDateText for a block text such as 1,234.50 or
// (12/31/2020).
uint8_t classify_block_text(std::string_view text);

// Reads one date (d{1,2} sep d{1,2} sep d{2,4}, sep being / or -) starting at
// byte `start`; the end offset on success.
std::optional<size_t> parse_date_component(std::string_view text, size_t start);

// Gives the blocks of each visual line one common top and bottom, then sorts
// all blocks by (page, top, left, right).
void normalize_lines(std::vector<ScopedBlock>& blocks);

struct MergeRules {
  double threshold = 0;  // the largest horizontal gap bridged
  bool no_numeric_pair_merge = false;
  bool no_date_pair_merge = false;
};

// Merges blocks that share a page and a line and lie within the threshold of
// each other, transitively; returns the blocks sorted by (page, top, left,
// right).
std::vector<ScopedBlock> merge_blocks(std::vector<ScopedBlock> blocks, const MergeRules& rules);

// A new index over `blocks` in list order, with a new character-box handle
// over their own lists when `with_chars`.
TextBlockIndex index_from_scoped_blocks(std::vector<ScopedBlock> blocks, bool with_chars,
                                        std::vector<geometry::Rectangle> page_rects);

}  // namespace tressa::index

#endif  // TRESSA_INDEX_SCOPED_H_
