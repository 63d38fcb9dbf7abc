#include "geometry/curve_bounds.h"

#include <cmath>

namespace tressa::geometry {
namespace {

// One coordinate of the curve at t.
double cubic_at(double v0, double v1, double v2, double v3, double t) {
  const double u = 1 - t;
  return u * u * u * v0 + 3 * u * u * t * v1 + 3 * u * t * t * v2 + t * t * t * v3;
}

// Grows [lo, hi] to the values the coordinate takes where its derivative
// a·t² + b·t + c vanishes inside (0, 1).
void include_extrema(double v0, double v1, double v2, double v3, double& lo, double& hi) {
  const double a = 3 * (-v0 + 3 * v1 - 3 * v2 + v3);
  const double b = 6 * (v0 - 2 * v1 + v2);
  const double c = 3 * (v1 - v0);
  double roots[2];
  int count = 0;
  // Relative to the size of the other terms, a vanishing `a` leaves a line.
  const double scale = std::fabs(a) + std::fabs(b) + std::fabs(c);
  if (!(scale > 0)) return;  // constant, or NaN
  if (std::fabs(a) <= scale * 1e-12) {
    if (b != 0) roots[count++] = -c / b;
  } else {
    const double disc = b * b - 4 * a * c;
    if (disc >= 0) {
      const double root = std::sqrt(disc);
      roots[count++] = (-b + root) / (2 * a);
      roots[count++] = (-b - root) / (2 * a);
    }
  }
  for (int i = 0; i < count; ++i) {
    const double t = roots[i];
    if (!(t > 0 && t < 1)) continue;
    const double v = cubic_at(v0, v1, v2, v3, t);
    lo = min_num(lo, v);
    hi = max_num(hi, v);
  }
}

}  // namespace

Rect cubic_bezier_bounds(Point p0, Point p1, Point p2, Point p3) {
  Rect box{min_num(p0.x, p3.x), min_num(p0.y, p3.y), max_num(p0.x, p3.x), max_num(p0.y, p3.y)};
  include_extrema(p0.x, p1.x, p2.x, p3.x, box.min_x, box.max_x);
  include_extrema(p0.y, p1.y, p2.y, p3.y, box.min_y, box.max_y);
  return box;
}

}  // namespace tressa::geometry
