// The axis-aligned box of a cubic Bézier segment: its end points and the
// extrema of each coordinate in between, which is tighter than the box of
// the control points. Path-painting operators use it to extend the area a
// filled or clipping path covers.
#ifndef TRESSA_GEOMETRY_CURVE_BOUNDS_H_
#define TRESSA_GEOMETRY_CURVE_BOUNDS_H_

#include "geometry/geometry.h"

namespace tressa::geometry {

// The box of the curve from `p0` to `p3` with control points `p1` and `p2`.
// Affine maps commute with Bézier evaluation, so the control points may be
// given already transformed. A NaN coordinate loses against a number.
Rect cubic_bezier_bounds(Point p0, Point p1, Point p2, Point p3);

}  // namespace tressa::geometry

#endif  // TRESSA_GEOMETRY_CURVE_BOUNDS_H_
