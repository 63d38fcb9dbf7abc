// The visibility test for near-white text: such text counts as visible only
// over a painted fill it contrasts with. Pages with many fills get a uniform
// grid over the fills (PaintedFillIndex). The colour arithmetic is color.h's.
#ifndef TRESSA_CONTENT_VISIBILITY_H_
#define TRESSA_CONTENT_VISIBILITY_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "content/color.h"
#include "content/text_state.h"
#include "geometry/geometry.h"

namespace tressa::content {

// (max + 0.05) / (min + 0.05) of two luminances.
double contrast_ratio(double a, double b);

// Two luminances are told apart when their contrast is at least 1.05.
bool luminances_distinguishable(double a, double b);

// Text of this luminance cannot be told apart from white (L > 0.95).
bool is_near_white(double luminance);

// Uniform grid over the painted fills of a page, for pages with many fills.
// Cell (row, col) lists, in painting order, the positions of the fills whose
// box touches it. Fills spanning a large share of the cells (backgrounds,
// page-sized frames) are kept once in `wide` instead of in every cell: they
// would be tested by nearly every look-up anyway, and a page of such fills
// would otherwise fill 64 x 64 lists.
struct PaintedFillIndex {
  geometry::Rect bounds;  // union of the fill boxes when built
  size_t grid = 0;        // cells per axis, 4..64
  double cell_width = 0;  // both at least 1e-9
  double cell_height = 0;
  size_t fill_count = 0;  // fills [0, fill_count) are in the grid
  // Cell c holds entries[cell_starts[c] .. cell_starts[c + 1]).
  std::vector<uint32_t> cell_starts;
  std::vector<uint32_t> entries;
  std::vector<uint32_t> wide;  // positions of the wide fills, in order
};

// The index kept by one content-stream invocation over its painted-fill
// list. The list only grows; the slot stays valid across new fills (fills
// not yet in the grid are checked one by one) and is rebuilt when enough new
// fills have arrived.
struct PaintedFillIndexSlot {
  std::optional<PaintedFillIndex> index;
  size_t built_for_count = 0;  // the fill count at the last build attempt
};

// Below this many fills the test scans the list instead of a grid.
inline constexpr size_t kMinFillsForIndex = 256;

// Builds or refreshes the index in `slot` when the page has enough fills and
// returns the index to use, or nullptr (scan the list). Called before every
// text-showing operation.
const PaintedFillIndex* ensure_painted_fill_index(std::span<const PaintedFill> fills,
                                                  PaintedFillIndexSlot& slot);

// Builds a grid over `fills`, or nullopt when their union is empty in an axis.
std::optional<PaintedFillIndex> build_painted_fill_index(std::span<const PaintedFill> fills);

// The positions listed in the cell of `index` that holds `p` (a point
// outside the grid takes the nearest cell), in painting order. The wide
// fills are not among them.
std::span<const uint32_t> painted_fills_in_cell(const PaintedFillIndex& index, geometry::Point p);

// Whether a character with page-space box `box`, shown in `state`, counts as
// visible. Only `fills` (the fills painted before the character) are
// consulted; `index`, when given, must have been built over a prefix of them.
bool text_is_visible_at_bbox(const TextState& state, const geometry::Rect& box,
                             std::span<const PaintedFill> fills, const PaintedFillIndex* index);

}  // namespace tressa::content

#endif  // TRESSA_CONTENT_VISIBILITY_H_
