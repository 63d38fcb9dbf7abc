// How replacement text shares the boxes of the glyphs it spans, whatever
// way the text runs.
#include "content/actual_text.h"

#include <gtest/gtest.h>

#include <vector>

namespace tressa::content {
namespace {

using geometry::Point;
using geometry::Rect;

// Three glyphs of width 10 run rightwards. Fewer parts than glyphs merge the trailing glyphs: with
// 2 parts, glyph 0 stays alone and glyphs 1 and 2 join into [10 0 30 5]. More parts than glyphs
// split each glyph: with 6 parts, each box is halved into widths of 5.
TEST(ShareGlyphBoxes, RunsOfGlyphsAndPartsOfOne) {
  const std::vector<SpannedGlyph> row = {{Rect{0, 0, 10, 5}, Point{1, 0}, 10},
                                         {Rect{10, 0, 20, 5}, Point{1, 0}, 10},
                                         {Rect{20, 0, 30, 5}, Point{1, 0}, 10}};
  EXPECT_EQ(share_glyph_boxes(row, 3), (std::vector<Rect>{row[0].box, row[1].box, row[2].box}));
  EXPECT_EQ(share_glyph_boxes(row, 2), (std::vector<Rect>{{0, 0, 10, 5}, {10, 0, 30, 5}}));
  EXPECT_EQ(share_glyph_boxes(row, 1), (std::vector<Rect>{{0, 0, 30, 5}}));
  EXPECT_EQ(share_glyph_boxes(row, 6), (std::vector<Rect>{{0, 0, 5, 5},
                                                          {5, 0, 10, 5},
                                                          {10, 0, 15, 5},
                                                          {15, 0, 20, 5},
                                                          {20, 0, 25, 5},
                                                          {25, 0, 30, 5}}));
  // Zero parts or no glyphs give no boxes rather than an error.
  EXPECT_TRUE(share_glyph_boxes(row, 0).empty());
  EXPECT_TRUE(share_glyph_boxes({}, 3).empty());

  // Parts follow the direction of the text: leftwards, downwards.
  const std::vector<SpannedGlyph> left = {{Rect{0, 0, 10, 5}, Point{-1, 0}, 10}};
  // Splitting follows the direction vector. Leftwards text yields the right half first, and
  // downwards text yields the top half first. The vector (0, -2) still halves evenly, so its
  // length does not affect the split.
  EXPECT_EQ(share_glyph_boxes(left, 2), (std::vector<Rect>{{5, 0, 10, 5}, {0, 0, 5, 5}}));
  const std::vector<SpannedGlyph> down = {{Rect{0, 0, 5, 10}, Point{0, -2}, 10}};
  EXPECT_EQ(share_glyph_boxes(down, 2), (std::vector<Rect>{{0, 5, 5, 10}, {0, 0, 5, 5}}));
}

}  // namespace
}  // namespace tressa::content
