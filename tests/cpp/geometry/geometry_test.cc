/*
 * Tests the rectangle helpers: extents and measures, the overlap predicates, the margin and
 * coordinate builders, corners, centres, distances, equality, and the box of a rectangle under a
 * matrix. A Rectangle is written {top, left, bottom, right}, with top and bottom on the y axis.
 * Many cases check that swapped edges act like their reduced form and that a NaN edge collapses
 * its axis. Predicate results are gathered into PredicateCase tables, so each failure is reported
 * by its label.
 */
#include "geometry/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tressa::geometry {
using namespace tressa::base;
namespace {

using R = Rectangle;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// got is already evaluated when the table is built, so the label is the only trace of which call
// failed.
struct PredicateCase {
  const char* what;
  bool got;
  bool want;
};

void check_cases(std::initializer_list<PredicateCase> cases) {
  for (const PredicateCase& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

// Fields are {top, left, bottom, right}: width(R{0, 4, 10, 1}) is |4 - 1| = 3 and height(R{7, 0,
// 2, 1}) is |7 - 2| = 5, so the measures ignore edge order.
TEST(RectangleExtents, SwappedEdgesAndSingleNaNEdges) {
  EXPECT_EQ(extents(R{10, 10, 0, 0}), (R{0, 0, 10, 10}));
  // A NaN edge loses against the other edge of its axis, collapsing the axis.
  EXPECT_EQ(extents(R{0, 0, 10, kNaN}), (R{0, 0, 10, 0}));
  EXPECT_EQ(width(R{0, 4, 10, 1}), 3.0);
  EXPECT_EQ(height(R{7, 0, 2, 1}), 5.0);
  EXPECT_EQ(area(R{10, 10, 0, 0}), 100.0);
}

TEST(RectanglePredicates, OverlapTable) {
  const R unit{0, 0, 10, 10};
  const R quarter{5, 5, 15, 15};
  const R flat_inside{5, 2, 5, 8};  // zero height, strictly inside `unit`
  // unit and quarter share a 5 by 5 square, 25 of unit's 100, so 0.25 passes and 0.26 fails:
  // overlaps accepts a fraction equal to its threshold. vertical_overlap needs a fraction strictly
  // above its threshold, so 5 of 10 fails 0.5. Shared edges or corners never count, and a
  // zero-area self passes only the default threshold.
  check_cases({
      {"touching edges are separated", overlaps(unit, R{10, 0, 20, 10}), false},
      {"touching corners are separated", overlaps(unit, R{10, 10, 20, 20}), false},
      {"quarter overlap meets 0.25", overlaps(unit, quarter, 0.25), true},
      {"quarter overlap misses 0.26", overlaps(unit, quarter, 0.26), false},
      {"flat self inside other overlaps by default", overlaps(flat_inside, unit), true},
      {"flat self cannot reach a positive fraction", overlaps(flat_inside, unit, 0.1), false},
      {"flat self has no vertical overlap", vertical_overlap(flat_inside, unit, 0.0), false},
      {"NaN pct never holds", overlaps(unit, quarter, kNaN), false},
      {"all-NaN self is never separated", overlaps(R{kNaN, kNaN, kNaN, kNaN}, unit), true},
      {"one NaN edge collapses the axis", overlaps(R{0, 0, 10, kNaN}, R{0, -5, 10, 5}), true},
      {"horizontally: shared vertical edge does not count",
       overlaps_horizontally(unit, R{50, 10, 60, 20}), false},
      {"horizontally: y plays no part", overlaps_horizontally(unit, R{50, 9, 60, 20}), true},
      {"vertical_overlap 5/10 is not above 0.5", vertical_overlap(unit, R{5, 100, 20, 110}, 0.5),
       false},
      {"vertical_overlap 5/10 is above 0.49", vertical_overlap(unit, R{5, 100, 20, 110}, 0.49),
       true},
      {"contains_left_side absorbs 0.1 and ignores the right edge",
       contains_left_side(unit, R{0.1, 100, 10.1, 200}), true},
      {"contains_left_side rejects a top 0.3 above", contains_left_side(unit, R{-0.3, 5, 10, 8}),
       false},
      {"contains_left_side with a left 0.2 outside", contains_left_side(unit, R{0, -0.2, 10, 5}),
       true},
      {"validate: zero height", validate(R{0, 0, 0, 5}), false},
      {"validate: swapped edges", validate(R{5, 5, 0, 0}), true},
      {"validate: NaN edge", validate(R{0, 0, 10, kNaN}), false},
      {"validate: infinite", validate(R{-kInf, 0, kInf, 1}), true},
  });
  EXPECT_EQ(overlap_percentage(unit, quarter), 0.25);
  // A self of zero area, or one with NaN edges, gives 0 rather than a quotient by zero.
  EXPECT_EQ(overlap_percentage(flat_inside, unit), 0.0);
  EXPECT_EQ(overlap_percentage(R{kNaN, kNaN, kNaN, kNaN}, unit), 0.0);
  // Measured against self's area: the operands do not commute.
  EXPECT_EQ(overlap_percentage(unit, R{0, 0, 20, 20}), 1.0);
  EXPECT_EQ(overlap_percentage(R{0, 0, 20, 20}, unit), 0.25);
}

TEST(RectanglePredicates, OverlapsWithMargins) {
  const R self{0, 0, 10, 10};
  const R right_of{0, 12, 10, 20};
  // right_of spans x 12 to 20, and self's right edge plus its margin must pass 12: a margin of 5
  // reaches 15 and overlaps, while 2 reaches only 12 and just touches. In the left margin case, x
  // 20 to 30 becomes 15 to 30, which meets 12 to 20.
  check_cases({
      {"grown right edge 15 passes 12", overlaps_with_margins(self, right_of, {.right = 5}), true},
      {"grown right edge 12 only touches", overlaps_with_margins(self, right_of, {.right = 2}),
       false},
      {"zero margins: separated", overlaps_with_margins(self, right_of), false},
      {"zero margins: not separated", overlaps_with_margins(self, R{5, 5, 15, 15}), true},
      {"left margin moves the left edge only",
       overlaps_with_margins(R{0, 20, 10, 30}, right_of, {.left = 5}), true},
      // xmin' = 20, xmax' = 10: reduced again to 10..20, which overlaps 12..20.
      {"crossed-over negative margin is reduced again",
       overlaps_with_margins(self, right_of, {.left = -20}), true},
      {"zero-area other inside", overlaps_with_margins(self, R{5, 5, 5, 5}), true},
      // inf * inf / inf is NaN, and a NaN quotient fails.
      {"infinite plane against itself",
       overlaps_with_margins(R{-kInf, -kInf, kInf, kInf}, R{-kInf, -kInf, kInf, kInf}), false},
  });
}

TEST(RectanglePredicates, SwappedEdgesBehaveLikeOrderedOnes) {
  const R ordered{0, 0, 10, 10};
  const R swapped{10, 10, 0, 0};
  const R others[] = {
      {5, 5, 15, 15}, {10, 0, 20, 10}, {-1, -1, 11, 11}, {2, 3, 4, 30}, {0.1, 100, 10.1, 200}};
  for (const R& o : others) {
    // Swaps both pairs of edges, so ordered and swapped forms of each other rectangle are both
    // compared.
    const R o_swapped{o.bottom, o.right, o.top, o.left};
    for (const R& other : {o, o_swapped}) {
      EXPECT_EQ(overlaps(swapped, other), overlaps(ordered, other));
      EXPECT_EQ(overlaps(swapped, other, 0.3), overlaps(ordered, other, 0.3));
      EXPECT_EQ(overlap_percentage(swapped, other), overlap_percentage(ordered, other));
      EXPECT_EQ(overlaps_with_margins(swapped, other, {1, 2, 3, 4}),
                overlaps_with_margins(ordered, other, {1, 2, 3, 4}));
      EXPECT_EQ(overlaps_horizontally(swapped, other), overlaps_horizontally(ordered, other));
      EXPECT_EQ(vertical_overlap(swapped, other, 0.2), vertical_overlap(ordered, other, 0.2));
      EXPECT_EQ(contains_left_side(swapped, other), contains_left_side(ordered, other));
    }
  }
  // The stored fields are used as they are by corner and get_center.
  EXPECT_EQ(std::get<Point>(corner(swapped, "left", "top")), (Point{10, 10}));
  EXPECT_EQ(get_center(swapped), (std::pair<double, double>{5.0, 5.0}));
}

TEST(RectangleConstructions, MarginsCoordsAndCorners) {
  // The swapped rectangle is reduced to {0, 0, 10, 10} before the margins are added; each margin
  // pushes its edge outward.
  EXPECT_EQ(with_margin(R{10, 10, 0, 0}, {.top = 1, .left = 1}), (R{-1, -1, 10, 10}));
  // Positional margins read as top, bottom, left, right: top 0 - 1, left 0 - 3, bottom 10 + 2,
  // right 10 + 4.
  EXPECT_EQ(with_margin(R{0, 0, 10, 10}, {1, 2, 3, 4}), (R{-1, -3, 12, 14}));
  // Negative margins that cross over are not reduced again.
  EXPECT_EQ(with_margin(R{0, 0, 10, 10}, {.top = -20}), (R{20, 0, 10, 10}));
  // The reduction keeps -0 as the smaller zero.
  EXPECT_TRUE(std::signbit(with_margin(R{0.0, 0, -0.0, 1}, {}).top));

  const R r{10, 10, 0, 0};
  // Arguments are top, left, bottom, right; nullopt keeps the stored field, and the swapped r is
  // not reduced.
  EXPECT_EQ(with_coords(r, std::nullopt, 3.0, std::nullopt, -1.0), (R{10, 3, 0, -1}));
  EXPECT_EQ(with_top(r, 7), (R{7, 10, 0, 0}));
  EXPECT_EQ(with_left(r, 7), (R{10, 7, 0, 0}));
  EXPECT_EQ(with_bottom(r, 7), (R{10, 10, 7, 0}));
  EXPECT_EQ(with_right(r, 7), (R{10, 10, 0, 7}));
  // A NaN coordinate is stored as given.
  EXPECT_TRUE(std::isnan(with_top(r, kNaN).top));

  const R box{1, 2, 3, 4};
  EXPECT_EQ(std::get<Point>(corner(box, "right", "bottom")), (Point{4, 3}));
  EXPECT_EQ(std::get<Point>(corner(box, "left", "bottom")), (Point{2, 3}));
  // Names must match exactly, with case and spaces significant, and left_right is checked first,
  // so a pair with both names wrong reports the left_right message.
  struct CornerError {
    std::string_view left_right, top_bottom, message;
  };
  const CornerError errors[] = {
      {"Left", "top", kLeftRightError},    {"left ", "top", kLeftRightError},
      {"left", "Top", kTopBottomError},    {"right", "middle", kTopBottomError},
      {"up", "sideways", kLeftRightError}, {"", "", kLeftRightError},
  };
  for (const CornerError& e : errors) {
    auto result = corner(box, e.left_right, e.top_bottom);
    ASSERT_TRUE(std::holds_alternative<GeometryError>(result)) << e.left_right;
    EXPECT_EQ(std::get<GeometryError>(result).message, e.message);
  }
  // Pins the exact message texts that the rows above compare against.
  EXPECT_EQ(kLeftRightError, "left_right must be 'left' or 'right'");
  EXPECT_EQ(kTopBottomError, "top_bottom must be 'top' or 'bottom'");
}

TEST(RectangleMeasures, CentresDistancesAndEquality) {
  // Centres (5, 5) and (8, 9).
  EXPECT_EQ(distance(R{0, 0, 10, 10}, R{6, 4, 12, 12}), 5.0);
  // Distance is measured between centres, so a swapped copy of the same box is 0 away.
  EXPECT_EQ(distance(R{10, 10, 0, 0}, R{0, 0, 10, 10}), 0.0);
  EXPECT_EQ(distance(Point{0, 0}, Point{3, -4}), 5.0);
  EXPECT_TRUE(std::isnan(distance(Point{kNaN, 0}, Point{0, 0})));
  // get_center returns (x, y): x is (2 + 10) / 2 = 6 from left and right, and y is (0 + 4) / 2 = 2
  // from top and bottom.
  EXPECT_EQ(get_center(R{0, 2, 4, 10}), (std::pair<double, double>{6.0, 2.0}));

  // Equality compares the stored fields: NaN fields never compare equal, -0 equals +0, and a
  // swapped rectangle differs from its reduced form.
  EXPECT_FALSE((R{0, 0, 1, kNaN} == R{0, 0, 1, kNaN}));
  EXPECT_TRUE((R{0.0, 0, 1, 1} == R{-0.0, 0, 1, 1}));
  EXPECT_FALSE((R{0, 0, 1, 1} == R{1, 1, 0, 0}));
}

TEST(MatrixTransforms, RectangleBoxUnderAMatrix) {
  // A quarter turn with a shift: the corners' box, not the mapped corners.
  EXPECT_EQ(transform_rect(Matrix{0, 1, -1, 0, 10, 0}, Rect{0, 0, 4, 2}), (Rect{8, 0, 10, 4}));
  // x' = -2x turns 1..2 into -4..-2, and the box is reordered so that min stays below max.
  EXPECT_EQ(transform_rect(Matrix{-2, 0, 0, 1, 0, 0}, Rect{1, 1, 2, 3}), (Rect{-4, 1, -2, 3}));
  // A NaN corner coordinate loses against the others.
  EXPECT_EQ(transform_rect(Matrix{}, Rect{0, 0, kNaN, 1}), (Rect{0, 0, 0, 1}));
}

}  // namespace
}  // namespace tressa::geometry
