// The box of a cubic Bézier segment: end points plus interior extrema.
#include "geometry/curve_bounds.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tressa::geometry {
namespace {

TEST(CubicBezierBounds, InteriorExtremaAndControlPointsOutside) {
  struct Case {
    const char* name;
    Point p0, p1, p2, p3;
    Rect box;
  };
  // The usual four-curve circle of radius 10: k = 0.5523 of the radius.
  const double k = 10 * 0.5523;
  const Case cases[] = {
      // A straight curve covers the span of its ends only.
      {"line", {0, 0}, {1, 1}, {2, 2}, {3, 3}, {0, 0, 3, 3}},
      // Quarter circle: the control points lie on the box of the arc.
      {"quarter", {10, 0}, {10, k}, {k, 10}, {0, 10}, {0, 0, 10, 10}},
      // A hump: ends on y = 0, control points at y = 40; the top is 30.
      {"hump", {0, 0}, {0, 40}, {10, 40}, {10, 0}, {0, 0, 10, 30}},
      // Symmetric S: extrema at t = 1/2 -+ sqrt(3)/6; |y| = 20 * sqrt(3) / 3.
      {"s-curve",
       {0, 0},
       {0, 40},
       {10, -40},
       {10, 0},
       {0, -20 * std::sqrt(3.0) / 3, 10, 20 * std::sqrt(3.0) / 3}},
      {"point", {5, 5}, {5, 5}, {5, 5}, {5, 5}, {5, 5, 5, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Rect box = cubic_bezier_bounds(c.p0, c.p1, c.p2, c.p3);
    EXPECT_NEAR(box.min_x, c.box.min_x, 1e-9);
    EXPECT_NEAR(box.min_y, c.box.min_y, 1e-9);
    EXPECT_NEAR(box.max_x, c.box.max_x, 1e-9);
    EXPECT_NEAR(box.max_y, c.box.max_y, 1e-9);
  }
}

TEST(CubicBezierBounds, NaNControlPointsKeepTheEnds) {
  const double nan = std::nan("");
  const Rect box = cubic_bezier_bounds({0, 0}, {nan, nan}, {nan, 5}, {10, 10});
  EXPECT_EQ(box, (Rect{0, 0, 10, 10}));
}

}  // namespace
}  // namespace tressa::geometry
