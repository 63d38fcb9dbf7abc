/*
 * Tests expand_constrained, which grows a start rectangle in the chosen directions until it meets
 * an obstacle or the outer bounds, along with parse_directions and pick_smallest_rect. With {top,
 * left, bottom, right} fields, up lowers top, down raises bottom, left lowers left and right
 * raises right. expand_constrained_with_limit_for_order runs one expansion order alone, and the
 * tests expect expand_constrained to give the larger of the vertical-first and horizontal-first
 * results. Failures come back as a GeometryError in the returned variant.
 */
#include "geometry/rectangle_expand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace tressa::geometry {
using namespace tressa::base;
namespace {

using R = Rectangle;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

const R kBounds{0, 0, 100, 100};
// kStart spans x 10..20 and y 10..20 inside the 0..100 square of kBounds.
const R kStart{10, 10, 20, 20};
// Above and to the right of kStart, outside its x-range.
const R kObstacle{0, 30, 5, 40};

DirectionSet dirs(std::initializer_list<Direction> list) {
  DirectionSet set;
  for (Direction d : list) set.add(d);
  return set;
}

// On an error the failure is recorded and an all-NaN rectangle is returned; it never equals an
// expected value, so the caller's check fails as well.
R expand_ok(const R& start, const std::vector<R>& obstacles, DirectionSet d, const R& bounds) {
  auto result = expand_constrained(start, obstacles, d, bounds);
  EXPECT_TRUE(std::holds_alternative<R>(result));
  return std::holds_alternative<R>(result) ? std::get<R>(result) : R{kNaN, kNaN, kNaN, kNaN};
}

// Runs a single expansion order from kStart within kBounds.
R expand_order(const std::vector<R>& obstacles, DirectionSet d, ExpandOrder order) {
  auto result = expand_constrained_with_limit_for_order(kStart, obstacles, d, kBounds, order);
  EXPECT_TRUE(std::holds_alternative<R>(result));
  return std::holds_alternative<R>(result) ? std::get<R>(result) : R{};
}

TEST(ExpandConstrained, GrowsToBoundsWithoutObstacles) {
  using enum Direction;
  // Up moves top from 10 to 0 and right moves right from 20 to 100; the other edges stay.
  EXPECT_EQ(expand_ok(kStart, {}, dirs({kUp, kRight}), kBounds), (R{0, 10, 20, 100}));
  EXPECT_EQ(expand_ok(kStart, {}, dirs({kDown, kLeft}), kBounds), (R{10, 0, 100, 20}));
  EXPECT_EQ(expand_ok(kStart, {}, dirs({kUp, kDown, kLeft, kRight}), kBounds), kBounds);
  // With infinite bounds and no obstacle, up reaches minus infinity.
  EXPECT_EQ(expand_ok(kStart, {}, dirs({kUp}), R{-kInf, -kInf, kInf, kInf}),
            (R{-kInf, 10, 20, 20}));
}

TEST(ExpandConstrained, BothOrdersRunAndTheLargerWins) {
  using enum Direction;
  // The obstacle lies outside the start's x-range: up alone is not stopped.
  EXPECT_EQ(expand_ok(kStart, {kObstacle}, dirs({kUp}), kBounds), (R{0, 10, 20, 20}));
  // Up first reaches 0; the taller state then meets the obstacle going right.
  EXPECT_EQ(expand_order({kObstacle}, dirs({kUp, kRight}), ExpandOrder::kVerticalFirst),
            (R{0, 10, 20, 30}));
  // Right first reaches 100; the wider state then meets the obstacle going up.
  EXPECT_EQ(expand_order({kObstacle}, dirs({kUp, kRight}), ExpandOrder::kHorizontalFirst),
            (R{5, 10, 20, 100}));
  // Vertical first gives height 20 by width 20, an area of 400; horizontal first gives 15 by 90,
  // an area of 1350, and the combined call returns the latter.
  EXPECT_EQ(expand_ok(kStart, {kObstacle}, dirs({kUp, kRight}), kBounds), (R{5, 10, 20, 100}));
}

TEST(ExpandConstrained, ObstaclesStopEachDirection) {
  using enum Direction;
  struct Case {
    const char* what;
    std::vector<R> obstacles;
    DirectionSet directions;
    R want;
  };
  // An obstacle blocks a direction only if its span on the other axis overlaps the start's span by
  // more than a shared edge; up then stops at the largest blocking bottom, 7 rather than 3 in the
  // nearest case. Obstacles that overlap the start or have NaN edges leave the bounds as the
  // limit, and one lying beyond the bounds stops growth at the bounds.
  const Case cases[] = {
      {"bottom touching the start's top stops up at once", {R{0, 15, 10, 50}}, dirs({kUp}), kStart},
      {"nearest obstacle above wins",
       {R{0, 15, 3, 16}, R{0, 12, 7, 13}},
       dirs({kUp}),
       R{7, 10, 20, 20}},
      {"obstacle below", {R{60, 0, 70, 100}}, dirs({kDown}), R{10, 10, 60, 20}},
      {"obstacle to the left", {R{12, 2, 13, 4}}, dirs({kLeft}), R{10, 4, 20, 20}},
      {"obstacle to the right", {R{19, 50, 30, 60}}, dirs({kRight}), R{10, 10, 20, 50}},
      {"obstacle touching only the start's corner does not block",
       {R{0, 20, 10, 30}},
       dirs({kUp}),
       R{0, 10, 20, 20}},
      {"swapped obstacle behaves like its reduced form",
       {R{3, 16, 0, 15}},
       dirs({kUp}),
       R{3, 10, 20, 20}},
      {"obstacle overlapping the start is ignored",
       {R{15, 15, 16, 16}},
       dirs({kUp, kDown, kLeft, kRight}),
       kBounds},
      {"NaN obstacle is ignored", {R{kNaN, kNaN, kNaN, kNaN}}, dirs({kUp}), R{0, 10, 20, 20}},
      {"obstacle beyond the bounds is cut at the bounds",
       {R{-10, 0, -5, 100}},
       dirs({kUp}),
       R{0, 10, 20, 20}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(expand_ok(kStart, c.obstacles, c.directions, kBounds), c.want) << c.what;
  }
}

TEST(ExpandConstrained, BoundsMustContainTheStart) {
  using enum Direction;
  // Bounds equal to the start are accepted and leave no room to grow.
  EXPECT_EQ(expand_ok(kStart, {}, dirs({kUp, kLeft}), kStart), kStart);
  // Bounds and start with swapped edges are reduced first.
  EXPECT_EQ(expand_ok(R{20, 20, 10, 10}, {}, dirs({kUp}), R{100, 100, 0, 0}), (R{0, 10, 20, 20}));
  // Each moves one edge of the bounds 1 inside the start; the NaN pair also fails the containment
  // test.
  const R too_small[] = {{11, 10, 20, 20},
                         {10, 11, 20, 20},
                         {10, 10, 19, 20},
                         {10, 10, 20, 19},
                         {kNaN, kNaN, 100, 100}};
  for (const R& bounds : too_small) {
    // The same error is expected whether one direction or both axes are requested.
    for (DirectionSet d : {dirs({kUp}), dirs({kUp, kRight})}) {
      auto result = expand_constrained(kStart, {}, d, bounds);
      ASSERT_TRUE(std::holds_alternative<GeometryError>(result));
      EXPECT_EQ(std::get<GeometryError>(result).message,
                "maximum_bounds must fully contain the rectangle being expanded");
    }
  }
  // One NaN edge loses to the other edge of its axis; two leave the axis NaN.
  EXPECT_EQ(expand_ok(R{kNaN, 10, 20, 20}, {}, dirs({kUp}), kBounds), (R{0, 10, 20, 20}));
  auto nan_start = expand_constrained(R{kNaN, 10, kNaN, 20}, {}, dirs({kUp}), kBounds);
  EXPECT_TRUE(std::holds_alternative<GeometryError>(nan_start));
  // An empty DirectionSet is an error even when the bounds are valid.
  auto none = expand_constrained(kStart, {}, DirectionSet{}, kBounds);
  ASSERT_TRUE(std::holds_alternative<GeometryError>(none));
  EXPECT_EQ(std::get<GeometryError>(none).message, kNoDirectionError);
}

TEST(ParseDirections, ExactNamesRepeatsAndErrors) {
  // Names must match exactly; repeats merge into one flag, and the first invalid name is reported,
  // so ' down' is named rather than 'sideways'. An empty list has its own message.
  auto parse = [](std::vector<std::string> texts) { return parse_directions(texts); };
  auto up_twice = parse({"up", "up"});
  ASSERT_TRUE(std::holds_alternative<DirectionSet>(up_twice));
  const DirectionSet& set = std::get<DirectionSet>(up_twice);
  EXPECT_TRUE(set.up);
  EXPECT_FALSE(set.down || set.left || set.right);
  auto all = std::get<DirectionSet>(parse({"right", "left", "down", "up"}));
  EXPECT_TRUE(all.up && all.down && all.left && all.right);

  struct Case {
    std::vector<std::string> texts;
    std::string message;
  };
  const Case errors[] = {
      {{"Up"}, "invalid direction 'Up'; expected one of: up, down, left, right"},
      {{"up", " down", "sideways"},
       "invalid direction ' down'; expected one of: up, down, left, right"},
      {{""}, "invalid direction ''; expected one of: up, down, left, right"},
      {{}, "directions must include at least one of: up, down, left, right"},
  };
  for (const Case& c : errors) {
    auto result = parse(c.texts);
    ASSERT_TRUE(std::holds_alternative<GeometryError>(result)) << c.message;
    EXPECT_EQ(std::get<GeometryError>(result).message, c.message);
  }
}

TEST(PickSmallestRect, AreaThenBitPatternsThenPosition) {
  // The areas are 9, 2 and 2; the tie goes to the rectangle with bottom 1 over bottom 2.
  EXPECT_EQ(pick_smallest_rect(std::vector<R>{{0, 0, 3, 3}, {0, 0, 1, 2}, {0, 0, 2, 1}}),
            (R{0, 0, 1, 2}));
  // Equal areas: (0, 0, 1, 4) has the smaller bottom bits.
  EXPECT_EQ(pick_smallest_rect(std::vector<R>{{0, 0, 2, 2}, {0, 0, 1, 4}}), (R{0, 0, 1, 4}));
  // A negative value has the sign bit set, so it compares as larger.
  EXPECT_EQ(pick_smallest_rect(std::vector<R>{{-1, 0, 0, 1}, {0, 0, 1, 1}}), (R{0, 0, 1, 1}));
  // -0 reads as +0: complete equality keeps the earlier element.
  EXPECT_TRUE(std::signbit(pick_smallest_rect(std::vector<R>{{-0.0, 0, 1, 1}, {0, 0, 1, 1}}).top));
  EXPECT_FALSE(
      std::signbit(pick_smallest_rect(std::vector<R>{{0.0, 0, 1, 1}, {-0.0, 0, 1, 1}}).top));
  // Inverted edges clamp to zero area.
  EXPECT_EQ(pick_smallest_rect(std::vector<R>{{0, 0, 1, 1}, {5, 5, 0, 0}}), (R{5, 5, 0, 0}));
  // An empty list gives a default-constructed rectangle.
  EXPECT_EQ(pick_smallest_rect({}), R{});
}

}  // namespace
}  // namespace tressa::geometry
