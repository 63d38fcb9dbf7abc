/*
 * Tests when a shown glyph counts as visible: the render mode and alpha gate, the rule that
 * near-white text needs a contrasting fill painted beneath it, and a grid index that speeds up the
 * search for those fills. text_is_visible_at_bbox takes the text state, the glyph box, the fills
 * painted so far and an optional index. With a null index it scans every fill, and the grid tests
 * use that scan as the answer the index must reproduce. ensure_painted_fill_index keeps a built
 * grid in a slot and decides, as the fill list grows, whether to reuse it, rebuild it or return
 * null.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "content/text_state.h"
#include "content/visibility.h"

namespace tressa::content {
using namespace tressa::base;
using namespace tressa::geometry;

namespace {

constexpr Rgb kWhite{1, 1, 1};
constexpr Rgb kBlack{0, 0, 0};
// A glyph 5 wide and 10 tall; its top right corner at (15, 20) is what the corner-touching fill
// cases meet.
constexpr Rect kGlyph{10, 10, 15, 20};

// Only the fill colour is set, so the render mode is 0 and both alphas are unset.
TextState filled_with(std::optional<Rgb> color) {
  TextState state;
  state.fill_color = color;
  return state;
}

// An empty luminance stands for a fill whose colour is unknown.
PaintedFill fill(double min_x, double min_y, double max_x, double max_y,
                 std::optional<double> luminance) {
  return PaintedFill{luminance, Rect{min_x, min_y, max_x, max_y}};
}

// Near white starts between 0.95 and 0.96, and distinguishable luminances stop at the same place:
// white text over a 0.96 fill is not distinguishable from it, over 0.95 it is. The contrast ratio
// is 21 in either argument order.
TEST(ColorArithmetic, NearWhiteAndContrastThresholds) {
  EXPECT_TRUE(is_near_white(0.96));
  EXPECT_FALSE(is_near_white(0.95));
  EXPECT_TRUE(is_near_white(1.0));
  EXPECT_FALSE(is_near_white(0.0));
  EXPECT_DOUBLE_EQ(contrast_ratio(1.0, 0.0), 21.0);
  EXPECT_DOUBLE_EQ(contrast_ratio(0.0, 1.0), 21.0);
  EXPECT_TRUE(luminances_distinguishable(1.0, 0.95));
  EXPECT_FALSE(luminances_distinguishable(1.0, 0.96));
}

TEST(TextVisibility, RenderModeAndAlpha) {
  const struct {
    int64_t mode;
    std::optional<double> fill_alpha, stroke_alpha;
    bool visible;
  } cases[] = {
      {0, {}, {}, true},    {3, {}, {}, false},  {7, {}, {}, false},   {1, {}, {}, true},
      {1, {}, 0.0, false},  {0, 0.0, {}, false}, {0, -1.0, {}, false}, {2, 0.0, {}, true},
      {2, 0.0, 0.0, false}, {4, 0.0, {}, false}, {5, {}, {}, true},    {6, 0.0, {}, true},
      {11, {}, {}, false},  {-1, {}, {}, false},  // -1 & 3 == 3
  };
  // Modes 3 and 7 always hide. Stroking mode 1 hides only with a zero stroke alpha, and fill modes
  // hide with a zero or negative fill alpha. Mode 2 survives a zero fill alpha through its stroke
  // but not when both alphas are zero. Mode 4 hides with a zero fill alpha, while 5 and 6 stay
  // visible. The out-of-range modes 11 and -1 are hidden too.
  for (const auto& c : cases) {
    TextState state = filled_with(kBlack);
    state.render_mode = c.mode;
    state.fill_alpha = c.fill_alpha;
    state.stroke_alpha = c.stroke_alpha;
    // The text is black and no fills are passed, so only the mode and alphas can decide.
    EXPECT_EQ(text_is_visible_at_bbox(state, kGlyph, {}, nullptr), c.visible) << c.mode;
  }
}

// With no fill beneath it, white text sits on the white paper and is hidden; a dark fill elsewhere
// does not help.
TEST(TextVisibility, NearWhiteTextNeedsAContrastingFillUnderIt) {
  const TextState white = filled_with(kWhite);
  const std::vector<PaintedFill> beside = {fill(100, 100, 200, 200, 0.0)};
  EXPECT_FALSE(text_is_visible_at_bbox(white, kGlyph, beside, nullptr));
  EXPECT_FALSE(text_is_visible_at_bbox(white, kGlyph, {}, nullptr));
  const struct {
    PaintedFill under;
    bool visible;
  } cases[] = {
      {fill(0, 0, 100, 100, 0.0), true},    // black
      {fill(0, 0, 100, 100, 1.0), false},   // white
      {fill(0, 0, 100, 100, 0.96), false},  // too close to white
      {fill(0, 0, 100, 100, 0.95), true},
      {fill(0, 0, 100, 100, std::nullopt), true},  // unknown colour
      {fill(15, 20, 30, 30, 0.0), true},           // touches a corner
      {fill(15.01, 0, 30, 30, 0.0), false},        // just beside
  };
  // Overlap counts edges: the fill starting at (15, 20) touches only the glyph's corner and still
  // counts, while one starting at x 15.01 misses it.
  for (const auto& c : cases) {
    // Each case adds its fill after the distant one, so only c.under can change the outcome.
    std::vector<PaintedFill> fills = beside;
    fills.push_back(c.under);
    EXPECT_EQ(text_is_visible_at_bbox(white, kGlyph, fills, nullptr), c.visible)
        << c.under.rect.min_x << " " << c.under.luminance.value_or(-1);
  }
}

TEST(TextVisibility, ColourDecidesWhetherFillsMatter) {
  const std::vector<PaintedFill> white_page = {fill(0, 0, 100, 100, 1.0)};
  EXPECT_TRUE(text_is_visible_at_bbox(filled_with(std::nullopt), kGlyph, white_page, nullptr));
  EXPECT_TRUE(text_is_visible_at_bbox(filled_with(kBlack), kGlyph, white_page, nullptr));
  EXPECT_TRUE(text_is_visible_at_bbox(filled_with(Rgb{0.9, 0.9, 0.9}), kGlyph, white_page,
                                      nullptr));  // L ~ 0.79
  EXPECT_FALSE(
      text_is_visible_at_bbox(filled_with(Rgb{0.99, 0.99, 0.99}), kGlyph, white_page, nullptr));
  // Dark text over a dark fill is not tested: only near-white text is.
  const std::vector<PaintedFill> black_page = {fill(0, 0, 100, 100, 0.0)};
  EXPECT_TRUE(text_is_visible_at_bbox(filled_with(kBlack), kGlyph, black_page, nullptr));
}

TEST(TextVisibility, OnlyFillsPaintedBeforeTheTextCount) {
  // The caller passes the fills painted so far; a dark fill painted after the
  // text is not in that list yet.
  const std::vector<PaintedFill> fills = {fill(500, 500, 600, 600, 0.0), fill(0, 0, 100, 100, 0.0)};
  const TextState white = filled_with(kWhite);
  // first(1) passes only the distant fill, as if the dark fill under the glyph had not yet been
  // painted.
  EXPECT_FALSE(text_is_visible_at_bbox(white, kGlyph, std::span(fills).first(1), nullptr));
  EXPECT_TRUE(text_is_visible_at_bbox(white, kGlyph, fills, nullptr));
}

// Every seventh fill, starting at index 0, gets an unknown luminance; the rest are either 0.2 or
// 1.0. Corners lie in 0..600 and sizes in 0.5..80, so fills reach at most 680.
std::vector<PaintedFill> random_fills(std::mt19937& rng, size_t n) {
  std::uniform_real_distribution<double> pos(0, 600), size(0.5, 80), lum(0, 1);
  std::vector<PaintedFill> fills;
  for (size_t i = 0; i < n; ++i) {
    const double x = pos(rng), y = pos(rng);
    std::optional<double> l;
    if (i % 7 != 0) l = lum(rng) < 0.5 ? 0.2 : 1.0;  // dark or white
    fills.push_back(fill(x, y, x + size(rng), y + size(rng), l));
  }
  return fills;
}

TEST(PaintedFillIndex, GridSizeFollowsFillCount) {
  std::mt19937 rng(7);
  // The expected sides match the rounded-up square root of the fill count, held between 4 and 64:
  // 300 gives 17.3, so 18; 5 gives 2.2, raised to 4; 5000 gives 70.7, cut to 64.
  EXPECT_EQ(build_painted_fill_index(random_fills(rng, 300))->grid, 18u);
  EXPECT_EQ(build_painted_fill_index(random_fills(rng, 256))->grid, 16u);
  EXPECT_EQ(build_painted_fill_index(random_fills(rng, 5))->grid, 4u);
  EXPECT_EQ(build_painted_fill_index(random_fills(rng, 4096))->grid, 64u);
  EXPECT_EQ(build_painted_fill_index(random_fills(rng, 5000))->grid, 64u);
  EXPECT_FALSE(build_painted_fill_index({}));
  // Bounds empty in one axis: no grid.
  const std::vector<PaintedFill> flat = {fill(0, 5, 10, 5, 0.0), fill(3, 5, 20, 5, 0.0)};
  EXPECT_FALSE(build_painted_fill_index(flat));
}

TEST(PaintedFillIndex, GridAnswersLikeTheLinearScan) {
  std::mt19937 rng(42);
  std::vector<PaintedFill> fills = random_fills(rng, 700);
  // Wide fills (kept outside the cells): a white frame and a dark band.
  fills[3] = fill(0, 0, 680, 680, 1.0);
  fills[4] = fill(100, 300, 500, 420, 0.1);
  PaintedFillIndexSlot slot;
  // The grid covers only the first 600 fills. The two wide fills go into index->wide rather than
  // into cells.
  const PaintedFillIndex* index = ensure_painted_fill_index(std::span(fills).first(600), slot);
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->fill_count, 600u);
  EXPECT_EQ(index->wide, (std::vector<uint32_t>{3, 4}));
  std::uniform_real_distribution<double> pos(-20, 700), size(0, 15);
  const TextState white = filled_with(kWhite);
  int visible = 0;
  // Boxes run from -20 to 715 and may be zero-sized, so some fall outside the grid bounds and some
  // degenerate to lines or points.
  for (int i = 0; i < 3000; ++i) {
    const double x = pos(rng), y = pos(rng);
    const Rect box{x, y, x + size(rng), y + size(rng)};
    // The 100 fills painted after the build are not in the grid but count.
    const bool linear = text_is_visible_at_bbox(white, box, fills, nullptr);
    ASSERT_EQ(text_is_visible_at_bbox(white, box, fills, index), linear) << i;
    ASSERT_EQ(text_is_visible_at_bbox(white, box, std::span(fills).first(600), index),
              text_is_visible_at_bbox(white, box, std::span(fills).first(600), nullptr))
        << i;
    visible += linear;
  }
  EXPECT_GT(visible, 100);  // both outcomes occur
  EXPECT_LT(visible, 2900);
}

TEST(PaintedFillIndex, GridHandlesBoxesOnCellEdgesAndOutsideBounds) {
  // 16 x 16 unit squares tiling 0..16: cell edges coincide with fill edges.
  std::vector<PaintedFill> fills;
  for (int row = 0; row < 16; ++row) {
    for (int col = 0; col < 16; ++col) {
      fills.push_back(fill(col, row, col + 1, row + 1, (row + col) % 2 ? 0.0 : 1.0));
    }
  }
  PaintedFillIndexSlot slot;
  const PaintedFillIndex* index = ensure_painted_fill_index(fills, slot);
  ASSERT_NE(index, nullptr);
  const TextState white = filled_with(kWhite);
  // These include boxes that end exactly on a cell edge, start at the far corner of the bounds,
  // lie wholly outside, touch the origin from outside, collapse to a point, or reach past the
  // bounds.
  const Rect boxes[] = {{0.2, 0.2, 0.8, 0.8}, {1.2, 0.2, 1.8, 0.8}, {0.5, 0.5, 1, 0.9},
                        {16, 16, 20, 20},     {16.1, 0, 20, 5},     {-5, -5, 0, 0},
                        {-5, -5, -0.1, 30},   {3, 3, 3, 3},         {15.5, 15.5, 30, 30}};
  for (const Rect& box : boxes) {
    EXPECT_EQ(text_is_visible_at_bbox(white, box, fills, index),
              text_is_visible_at_bbox(white, box, fills, nullptr))
        << box.min_x << "," << box.min_y;
  }
}

TEST(PaintedFillIndex, InfiniteFillsDoNotBreakTheGrid) {
  const double inf = std::numeric_limits<double>::infinity();
  std::mt19937 rng(3);
  std::vector<PaintedFill> fills = random_fills(rng, 300);
  // Infinite and near-maximal edges would give the grid unbounded extents; the build must still
  // succeed and agree with the scan, including for a box near x -1e9.
  fills[10] = fill(-inf, 0, 5, 5, 0.0);
  fills[20] = fill(0, 0, inf, inf, 1.0);
  fills[30] = fill(-1e308, -1e308, 1e308, 1e308, 1.0);
  auto index = build_painted_fill_index(fills);
  ASSERT_TRUE(index);
  const TextState white = filled_with(kWhite);
  for (const Rect& box : {kGlyph, Rect{-1e9, 1, -1e9 + 1, 2}, Rect{300, 300, 301, 301}}) {
    EXPECT_EQ(text_is_visible_at_bbox(white, box, fills, &*index),
              text_is_visible_at_bbox(white, box, fills, nullptr));
  }
}

TEST(PaintedFillIndex, EnsureBuildsLazilyAndRefreshesAfterGrowth) {
  std::mt19937 rng(1);
  std::vector<PaintedFill> fills = random_fills(rng, 1000);
  std::span<const PaintedFill> all(fills);
  PaintedFillIndexSlot slot;
  // 255 fills are too few for a grid; 256 is the first count that builds one.
  EXPECT_EQ(ensure_painted_fill_index(all.first(255), slot), nullptr);
  const PaintedFillIndex* first = ensure_painted_fill_index(all.first(256), slot);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->fill_count, 256u);
  // The same count returns the same grid without a rebuild.
  EXPECT_EQ(ensure_painted_fill_index(all.first(256), slot), first);
  // A few more fills are scanned one by one; many more rebuild the grid.
  EXPECT_EQ(ensure_painted_fill_index(all.first(300), slot)->fill_count, 256u);
  // 300 leaves 44 fills past the grid and keeps it; 330 leaves 74 and rebuilds.
  EXPECT_EQ(ensure_painted_fill_index(all.first(330), slot)->fill_count, 330u);
  EXPECT_EQ(ensure_painted_fill_index(all, slot)->fill_count, 1000u);
  // A failed build is not retried until the count changes.
  std::vector<PaintedFill> flat(300, fill(0, 5, 10, 5, 0.0));
  PaintedFillIndexSlot flat_slot;
  EXPECT_EQ(ensure_painted_fill_index(flat, flat_slot), nullptr);
  // The slot records the count it tried even though no grid came of it; a later call with the same
  // 300 fills can then skip the build.
  EXPECT_EQ(flat_slot.built_for_count, 300u);
}

}  // namespace
}  // namespace tressa::content
