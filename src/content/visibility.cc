/*
 * Decides whether shown text counts as visible. Near-white text that is filled is checked against
 * the luminances of fills painted earlier under its box. Long fill lists get a uniform grid built
 * in two passes into flat arrays: per-cell counts, then prefix sums into `cell_starts`, then
 * positions in `entries`. Fills covering many cells go to `wide` instead and are tested on every
 * look-up. ensure_painted_fill_index keeps one grid per slot and rebuilds it only after enough new
 * fills. text_is_visible_at_bbox searches the grid's prefix and scans newer fills one by one.
 */
#include "content/visibility.h"

#include <algorithm>
#include <cmath>

namespace tressa::content {
namespace {

// Contrast threshold. For example, luminance 0.9 against white gives 1.05 / 0.95 ≈ 1.105, which
// passes.
constexpr double kMinContrast = 1.05;
// The grid has ceil(sqrt(fill count)) cells per axis, clamped to kMinGrid..kMaxGrid.
constexpr size_t kMaxGrid = 64;
constexpr size_t kMinGrid = 4;
constexpr double kMinCellSize = 1e-9;
// A fill covering more than 1/16 of the cells is a wide fill.
constexpr size_t kWideFillShare = 16;

// Touching edges count as overlapping.
bool overlaps(const geometry::Rect& box, const geometry::Rect& area) {
  return box.max_x >= area.min_x && box.min_x <= area.max_x && box.max_y >= area.min_y &&
         box.min_y <= area.max_y;
}

// The grid cell of an offset from the bounds' minimum along one axis,
// clamped to 0..grid-1. A NaN offset (infinite bounds) maps to `if_nan`.
size_t cell_of(double offset, double cell_size, size_t grid, size_t if_nan) {
  // For example, offset 25 with cell size 10 gives floor 2.5 = 2, so cell 2. Offset 45 in a 4-cell
  // grid gives 4, clamped to 3. Negative offsets (a box left of the bounds) give 0.
  const double v = std::floor(offset / cell_size);
  if (std::isnan(v)) return if_nan;
  if (v <= 0) return 0;
  if (v >= static_cast<double>(grid - 1)) return grid - 1;
  return static_cast<size_t>(v);
}

struct CellRange {
  // Inclusive indices on both axes.
  size_t col_first, col_last, row_first, row_last;
};

size_t cell_count(const CellRange& r) {
  return (r.row_last - r.row_first + 1) * (r.col_last - r.col_first + 1);
}

CellRange cells_of(const PaintedFillIndex& index, const geometry::Rect& r) {
  const size_t g = index.grid;
  // The NaN fallbacks are 0 for a first index and g-1 for a last one, so an undefined edge widens
  // the range to the whole axis.
  return CellRange{cell_of(r.min_x - index.bounds.min_x, index.cell_width, g, 0),
                   cell_of(r.max_x - index.bounds.min_x, index.cell_width, g, g - 1),
                   cell_of(r.min_y - index.bounds.min_y, index.cell_height, g, 0),
                   cell_of(r.max_y - index.bounds.min_y, index.cell_height, g, g - 1)};
}

// A fill under the box makes near-white text visible unless it has a known
// luminance too close to the text's.
bool fill_shows_text(const PaintedFill& fill, const geometry::Rect& box, double text_luminance) {
  // A fill of unknown luminance (an image background, a shading) always counts as showing the
  // text.
  return overlaps(box, fill.rect) &&
         (!fill.luminance || luminances_distinguishable(*fill.luminance, text_luminance));
}

bool any_fill_shows_text(std::span<const PaintedFill> fills, const geometry::Rect& box,
                         double text_luminance) {
  for (const PaintedFill& fill : fills) {
    if (fill_shows_text(fill, box, text_luminance)) return true;
  }
  return false;
}

bool indexed_fill_shows_text(const PaintedFillIndex& index, std::span<const PaintedFill> fills,
                             const geometry::Rect& box, double text_luminance) {
  // A box that misses the union of all indexed fills cannot touch any of them.
  if (!overlaps(box, index.bounds)) return false;
  // Positions refer to the list the grid was built over, so each is checked against the span
  // passed in.
  for (uint32_t pos : index.wide) {
    if (pos < fills.size() && fill_shows_text(fills[pos], box, text_luminance)) return true;
  }
  const CellRange cells = cells_of(index, box);
  for (size_t row = cells.row_first; row <= cells.row_last; ++row) {
    for (size_t col = cells.col_first; col <= cells.col_last; ++col) {
      // Cells are stored row-major. A fill listed in several of the box's cells may be tested more
      // than once, which only costs time.
      const size_t cell = row * index.grid + col;
      for (size_t e = index.cell_starts[cell]; e < index.cell_starts[cell + 1]; ++e) {
        const size_t pos = index.entries[e];
        if (pos < fills.size() && fill_shows_text(fills[pos], box, text_luminance)) return true;
      }
    }
  }
  return false;
}

}  // namespace

double contrast_ratio(double a, double b) {
  // Symmetric in its arguments. Black against white gives (1 + 0.05) / (0 + 0.05) = 21.
  return (std::fmax(a, b) + 0.05) / (std::fmin(a, b) + 0.05);
}

bool luminances_distinguishable(double a, double b) { return contrast_ratio(a, b) >= kMinContrast; }

bool is_near_white(double luminance) { return contrast_ratio(luminance, 1.0) < kMinContrast; }

std::optional<PaintedFillIndex> build_painted_fill_index(std::span<const PaintedFill> fills) {
  // Entry counts are 32-bit: at most 256 cells per fill outside `wide`.
  if (fills.empty() || fills.size() >= (size_t{1} << 24)) return std::nullopt;
  PaintedFillIndex index;
  index.fill_count = fills.size();
  geometry::Rect& b = index.bounds;
  // The union is seeded with the first box rather than a zero rectangle, so it is not stretched
  // toward the origin.
  b = fills.front().rect;
  for (const PaintedFill& fill : fills) {
    b.min_x = std::fmin(b.min_x, fill.rect.min_x);
    b.min_y = std::fmin(b.min_y, fill.rect.min_y);
    b.max_x = std::fmax(b.max_x, fill.rect.max_x);
    b.max_y = std::fmax(b.max_y, fill.rect.max_y);
  }
  // The negated comparisons also reject NaN coordinates. All-zero-height fills, such as horizontal
  // rules only, give no grid.
  if (!(b.min_x < b.max_x) || !(b.min_y < b.max_y)) return std::nullopt;

  // For example, 300 fills give ceil(17.3) = 18 cells per axis, while 5000 fills give 71, clamped
  // to 64.
  const size_t g =
      std::clamp(static_cast<size_t>(std::ceil(std::sqrt(static_cast<double>(fills.size())))),
                 kMinGrid, kMaxGrid);
  index.grid = g;
  // The floor keeps the divisor in cell_of positive.
  index.cell_width = std::fmax((b.max_x - b.min_x) / static_cast<double>(g), kMinCellSize);
  index.cell_height = std::fmax((b.max_y - b.min_y) / static_cast<double>(g), kMinCellSize);

  // Two passes: count the entries of every cell, then place them.
  const size_t wide_cells = std::max<size_t>(g * g / kWideFillShare, 1);
  std::vector<uint32_t>& starts = index.cell_starts;
  starts.assign(g * g + 1, 0);
  std::vector<CellRange> ranges;
  ranges.reserve(fills.size());
  for (size_t pos = 0; pos < fills.size(); ++pos) {
    // Ranges are kept so the placing pass does not recompute them.
    const CellRange& r = ranges.emplace_back(cells_of(index, fills[pos].rect));
    if (cell_count(r) > wide_cells) {
      index.wide.push_back(static_cast<uint32_t>(pos));
      continue;
    }
    for (size_t row = r.row_first; row <= r.row_last; ++row) {
      // Counts are stored one slot to the right, so the prefix sum below turns them into start
      // offsets.
      for (size_t col = r.col_first; col <= r.col_last; ++col) ++starts[row * g + col + 1];
    }
  }
  // After this, starts[c] is the first entry of cell c, and starts[g*g] is the total entry count.
  for (size_t c = 0; c < g * g; ++c) starts[c + 1] += starts[c];
  index.entries.resize(starts.back());
  // One write cursor per cell. Positions are placed in ascending order, so each cell lists its
  // fills in painting order.
  std::vector<uint32_t> next(starts.begin(), starts.end() - 1);
  for (size_t pos = 0; pos < fills.size(); ++pos) {
    const CellRange& r = ranges[pos];
    // The same test as the counting pass, so the skipped fills match the uncounted ones.
    if (cell_count(r) > wide_cells) continue;
    for (size_t row = r.row_first; row <= r.row_last; ++row) {
      for (size_t col = r.col_first; col <= r.col_last; ++col) {
        index.entries[next[row * g + col]++] = static_cast<uint32_t>(pos);
      }
    }
  }
  return index;
}

std::span<const uint32_t> painted_fills_in_cell(const PaintedFillIndex& index, geometry::Point p) {
  const size_t g = index.grid;
  const size_t col = cell_of(p.x - index.bounds.min_x, index.cell_width, g, 0);
  // A NaN coordinate falls back to cell 0 on that axis.
  const size_t row = cell_of(p.y - index.bounds.min_y, index.cell_height, g, 0);
  const size_t cell = row * g + col;
  return std::span<const uint32_t>(index.entries)
      .subspan(index.cell_starts[cell], index.cell_starts[cell + 1] - index.cell_starts[cell]);
}

const PaintedFillIndex* ensure_painted_fill_index(std::span<const PaintedFill> fills,
                                                  PaintedFillIndexSlot& slot) {
  const size_t count = fills.size();
  if (count < kMinFillsForIndex) return nullptr;
  // A grid holding more fills than the list cannot have been built over it, so the slot is reset.
  if (slot.index && slot.index->fill_count > count) slot = {};  // built over another list
  // `built_for_count` records attempts, not only successes: a build that yielded nullopt is
  // retried only once the count changes.
  if (count != slot.built_for_count) {
    // Fills painted since the last build are scanned one by one; rebuild
    // once they make up more than a quarter of the grid's fills, so that a
    // page alternating fills and text does not rebuild at every string.
    const bool fresh_enough =
        slot.index && count - slot.index->fill_count <= slot.index->fill_count / 4;
    if (!fresh_enough) {
      slot.index = build_painted_fill_index(fills);
      slot.built_for_count = count;
    }
  }
  return slot.index ? &*slot.index : nullptr;
}

bool text_is_visible_at_bbox(const TextState& state, const geometry::Rect& box,
                             std::span<const PaintedFill> fills, const PaintedFillIndex* index) {
  const int64_t mode = state.render_mode;
  // Catches modes 3 (invisible) and 7 (clip only), plus any value with both low bits set.
  if ((mode & 3) == 3) return false;
  const bool odd = (mode & 1) != 0;
  // Even modes 0, 2, 4 and 6 fill, unless the fill alpha is set to zero or less.
  const bool filled = !odd && !(state.fill_alpha && *state.fill_alpha <= 0);
  const int64_t mode7 = mode & 7;
  const bool stroked = (mode7 == 1 || mode7 == 2 || mode7 == 5 || mode7 == 6) &&
                       !(state.stroke_alpha && *state.stroke_alpha <= 0);
  // For example, mode 1 with default alpha returns stroked = true. Mode 0 with `ca` 0 has neither
  // fill nor stroke and returns false.
  if (odd || !filled) return filled || stroked;
  // A fill colour that is not known counts as visible.
  if (!state.fill_color) return true;
  const double luminance = relative_luminance(*state.fill_color);
  // Text that contrasts with white is visible on any background, so fills are consulted only for
  // near-white text.
  if (!is_near_white(luminance)) return true;
  if (index == nullptr) return any_fill_shows_text(fills, box, luminance);
  // Fills painted after the grid was built are not in it.
  const size_t in_grid = std::min(index->fill_count, fills.size());
  return indexed_fill_shows_text(*index, fills.first(in_grid), box, luminance) ||
         any_fill_shows_text(fills.subspan(in_grid), box, luminance);
}

}  // namespace tressa::content
