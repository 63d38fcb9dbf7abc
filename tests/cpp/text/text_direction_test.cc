#include "text/text_direction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tressa::text {
namespace {

using geometry::Rect;
using geometry::Rectangle;

TEST(TextDirection, NearestAxisOfTheAdvance) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double dx, dy;
    TextDirection expected;
  } cases[] = {
      {1, 0, TextDirection::kLeftToRight},    {1, 0.9, TextDirection::kLeftToRight},
      {1, 1, TextDirection::kLeftToRight},  // a tie stays horizontal
      {0.9, 1, TextDirection::kBottomToTop},  {0, -2, TextDirection::kTopToBottom},
      {-3, 1, TextDirection::kRightToLeft},   {-1, -1, TextDirection::kRightToLeft},
      {0, 0, TextDirection::kLeftToRight},    {nan, 1, TextDirection::kLeftToRight},
      {-1, nan, TextDirection::kRightToLeft},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(direction_of_advance(c.dx, c.dy), c.expected) << c.dx << " " << c.dy;
  }
}

TEST(TextDirection, PageRotationTurnsTheDirection) {
  EXPECT_EQ(turned_clockwise(TextDirection::kLeftToRight, 1), TextDirection::kTopToBottom);
  EXPECT_EQ(turned_clockwise(TextDirection::kBottomToTop, 1), TextDirection::kLeftToRight);
  EXPECT_EQ(turned_clockwise(TextDirection::kRightToLeft, 2), TextDirection::kLeftToRight);
  EXPECT_EQ(turned_clockwise(TextDirection::kTopToBottom, 3), TextDirection::kLeftToRight);
  EXPECT_EQ(turned_clockwise(TextDirection::kTopToBottom, -1), TextDirection::kLeftToRight);
  EXPECT_EQ(turned_clockwise(TextDirection::kRightToLeft, 4), TextDirection::kRightToLeft);
}

// In the reading frame the text advances along +x, and the next line lies
// below (page space, y up: smaller y; document coordinates: larger y).
TEST(TextDirection, ReadingFramesPutTheAdvanceAlongX) {
  // Two unit glyphs one after the other, then the first glyph of the next
  // line, for text advancing in each direction (page space, y up).
  const struct {
    TextDirection d;
    Rect first, second, next_line;
  } page_cases[] = {
      {TextDirection::kLeftToRight, {0, 0, 1, 1}, {1, 0, 2, 1}, {0, -2, 1, -1}},
      {TextDirection::kTopToBottom, {0, 0, 1, 1}, {0, -1, 1, 0}, {-2, 0, -1, 1}},
      {TextDirection::kRightToLeft, {0, 0, 1, 1}, {-1, 0, 0, 1}, {0, 2, 1, 3}},
      {TextDirection::kBottomToTop, {0, 0, 1, 1}, {0, 1, 1, 2}, {2, 0, 3, 1}},
  };
  for (const auto& c : page_cases) {
    const Rect a = box_in_reading_frame(c.first, c.d);
    const Rect b = box_in_reading_frame(c.second, c.d);
    const Rect n = box_in_reading_frame(c.next_line, c.d);
    EXPECT_EQ(b.min_x, a.max_x) << static_cast<int>(c.d);
    EXPECT_EQ(b.min_y, a.min_y) << static_cast<int>(c.d);
    EXPECT_EQ(n.max_y, a.min_y - 1) << static_cast<int>(c.d);
  }
  // Document coordinates (y down), rectangles as top, left, bottom, right.
  const struct {
    TextDirection d;
    Rectangle first, second, next_line;
  } document_cases[] = {
      {TextDirection::kLeftToRight, {0, 0, 1, 1}, {0, 1, 1, 2}, {2, 0, 3, 1}},
      {TextDirection::kTopToBottom, {0, 0, 1, 1}, {1, 0, 2, 1}, {0, -2, 1, -1}},
      {TextDirection::kRightToLeft, {0, 0, 1, 1}, {0, -1, 1, 0}, {-2, 0, -1, 1}},
      {TextDirection::kBottomToTop, {0, 0, 1, 1}, {-1, 0, 0, 1}, {0, 2, 1, 3}},
  };
  for (const auto& c : document_cases) {
    const Rect a = extents_in_reading_frame(c.first, c.d);
    const Rect b = extents_in_reading_frame(c.second, c.d);
    const Rect n = extents_in_reading_frame(c.next_line, c.d);
    EXPECT_EQ(b.min_x, a.max_x) << static_cast<int>(c.d);
    EXPECT_EQ(b.min_y, a.min_y) << static_cast<int>(c.d);
    EXPECT_EQ(n.min_y, a.max_y + 1) << static_cast<int>(c.d);
  }
  // Swapped edges are reduced first.
  EXPECT_EQ(extents_in_reading_frame(Rectangle{1, 1, 0, 0}, TextDirection::kLeftToRight),
            (Rect{0, 0, 1, 1}));
}

}  // namespace
}  // namespace tressa::text
