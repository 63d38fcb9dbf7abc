/*
 * Measures and compares two rectangle types. Rectangle has top, left, bottom and right fields that
 * may come in either order; most tests first reduce their arguments to extents (top ≤ bottom, left
 * ≤ right) and then work with intersections clamped at zero, while the setters, span_of and corner
 * use the raw fields. Rect holds minimum and maximum coordinates and serves quarter turns and the
 * box of a matrix-mapped rectangle.
 */
#include "geometry/geometry.h"

#include <cmath>

namespace tressa::geometry {
namespace {

// Slack, in the rectangles' own units, that contains_left_side allows on each side it compares.
constexpr double kLeftSideTolerance = 0.2;

// Both arguments are extents. Sharing only an edge or a corner counts as
// separated; a comparison with NaN is false.
bool separated(const Rectangle& s, const Rectangle& o) {
  return o.left >= s.right || s.left >= o.right || o.top >= s.bottom || s.top >= o.bottom;
}

// Width and height of the intersection of two extents, each clamped at 0.
double intersection_width(const Rectangle& s, const Rectangle& o) {
  return max_num(min_num(s.right, o.right) - max_num(s.left, o.left), 0.0);
}

double intersection_height(const Rectangle& s, const Rectangle& o) {
  return max_num(min_num(s.bottom, o.bottom) - max_num(s.top, o.top), 0.0);
}

}  // namespace

Rectangle extents(const Rectangle& r) {
  return Rectangle{min_num(r.top, r.bottom), min_num(r.left, r.right), max_num(r.top, r.bottom),
                   max_num(r.left, r.right)};
}

Rect quarter_turned(const Rect& r, int quarter_turns) {
  // Reduces any count, negative ones too, to 0 to 3: -1 becomes 3 and 5 becomes 1.
  switch (((quarter_turns % 4) + 4) % 4) {
    case 1:
      // One turn maps each point (x, y) to (-y, x): Rect{0, 0, 2, 1} becomes Rect{-1, 0, 0, 2}.
      return Rect{-r.max_y, r.min_x, -r.min_y, r.max_x};
    case 2:
      return Rect{-r.max_x, -r.max_y, -r.min_x, -r.min_y};
    case 3:
      return Rect{r.min_y, -r.max_x, r.max_y, -r.min_x};
    default:
      return r;
  }
}

double width(const Rectangle& r) { return max_num(r.left, r.right) - min_num(r.left, r.right); }

double height(const Rectangle& r) { return max_num(r.top, r.bottom) - min_num(r.top, r.bottom); }

double area(const Rectangle& r) { return width(r) * height(r); }

std::pair<double, double> get_center(const Rectangle& r) {
  return {(r.left + r.right) * 0.5, (r.top + r.bottom) * 0.5};
}

// Distance between centres, not between nearest edges: centres (0, 0) and (3, 4) give 5.
double distance(const Rectangle& self, const Rectangle& other) {
  double dy = (self.top + self.bottom) * 0.5 - (other.top + other.bottom) * 0.5;
  double dx = (self.left + self.right) * 0.5 - (other.left + other.right) * 0.5;
  return std::sqrt(dy * dy + dx * dx);
}

double distance(const Point& self, const Point& other) {
  double dx = self.x - other.x;
  double dy = self.y - other.y;
  return std::sqrt(dx * dx + dy * dy);
}

// A fraction from 0 to 1 of self's area that other covers: a 10 by 10 self whose left half other
// covers gives 0.5; a self with no area, or a NaN one, gives 0.
double overlap_percentage(const Rectangle& self, const Rectangle& other) {
  Rectangle s = extents(self);
  Rectangle o = extents(other);
  double self_area = area(s);
  if (!(self_area > 0)) return 0.0;
  return intersection_width(s, o) * intersection_height(s, o) / self_area;
}

bool overlaps(const Rectangle& self, const Rectangle& other, double pct) {
  Rectangle s = extents(self);
  Rectangle o = extents(other);
  // Boxes that only touch at an edge fail here even when pct is 0.
  if (separated(s, o)) return false;
  double self_area = area(s);
  // A self with no area that is not separated gets fraction 0, so it passes only for pct of 0 or
  // less.
  double fraction =
      self_area > 0 ? intersection_width(s, o) * intersection_height(s, o) / self_area : 0.0;
  return fraction >= pct;
}

bool overlaps_with_margins(const Rectangle& self, const Rectangle& other, const Margins& margins) {
  // Only self is grown, top and left outward by subtracting, bottom and right by adding.
  Rectangle s = extents(self);
  // Negative margins may cross the edges over: reduce the grown box again.
  Rectangle g = extents(Rectangle{s.top - margins.top, s.left - margins.left,
                                  s.bottom + margins.bottom, s.right + margins.right});
  Rectangle o = extents(other);
  if (separated(g, o)) return false;
  double other_area = area(o);
  if (other_area <= 0) return true;
  return intersection_width(g, o) * intersection_height(g, o) / other_area >= 0;
}

bool overlaps_horizontally(const Rectangle& self, const Rectangle& other) {
  Rectangle s = extents(self);
  Rectangle o = extents(other);
  return max_num(s.left, o.left) < min_num(s.right, o.right);
}

bool vertical_overlap(const Rectangle& self, const Rectangle& other, double threshold) {
  Rectangle s = extents(self);
  Rectangle o = extents(other);
  double h = s.bottom - s.top;
  if (h <= 0) return false;
  // Share of self's height that other covers, strictly above threshold: self from 0 to 10 and
  // other from 5 to 20 give 0.5, passing 0.4 but not 0.5.
  return intersection_height(s, o) / h > threshold;
}

bool contains_left_side(const Rectangle& self, const Rectangle& other) {
  Rectangle s = extents(self);
  Rectangle o = extents(other);
  // Other's top and left may lie up to 0.2 before self's and its bottom up to 0.2 past; right
  // sides are not compared.
  return o.top + kLeftSideTolerance >= s.top && o.left + kLeftSideTolerance >= s.left &&
         s.bottom >= o.bottom - kLeftSideTolerance;
}

bool validate(const Rectangle& r) {
  Rectangle s = extents(r);
  return s.top < s.bottom && s.left < s.right;
}

Rectangle with_margin(const Rectangle& r, const Margins& margins) {
  // Unlike overlaps_with_margins, the result is not reduced again, so a negative margin larger
  // than the box leaves top greater than bottom.
  Rectangle s = extents(r);
  return Rectangle{s.top - margins.top, s.left - margins.left, s.bottom + margins.bottom,
                   s.right + margins.right};
}

Rectangle with_coords(const Rectangle& r, std::optional<double> top, std::optional<double> left,
                      std::optional<double> bottom, std::optional<double> right) {
  return Rectangle{top.value_or(r.top), left.value_or(r.left), bottom.value_or(r.bottom),
                   right.value_or(r.right)};
}

Rectangle with_top(const Rectangle& r, double value) {
  Rectangle out = r;
  out.top = value;
  return out;
}

Rectangle with_left(const Rectangle& r, double value) {
  Rectangle out = r;
  out.left = value;
  return out;
}

Rectangle with_bottom(const Rectangle& r, double value) {
  Rectangle out = r;
  out.bottom = value;
  return out;
}

Rectangle with_right(const Rectangle& r, double value) {
  Rectangle out = r;
  out.right = value;
  return out;
}

Rectangle span_of(const Rectangle& a, const Rectangle& b) {
  // Works on the raw fields, so it covers both boxes only when each already has top ≤ bottom and
  // left ≤ right.
  return Rectangle{min_num(a.top, b.top), min_num(a.left, b.left), max_num(a.bottom, b.bottom),
                   max_num(a.right, b.right)};
}

std::variant<Point, GeometryError> corner(const Rectangle& r, std::string_view left_right,
                                          std::string_view top_bottom) {
  double x;
  // Side names match exactly and case-sensitively; the left/right name is checked first, so with
  // both wrong its error is returned.
  if (left_right == "left") {
    x = r.left;
  } else if (left_right == "right") {
    x = r.right;
  } else {
    return GeometryError{std::string(kLeftRightError)};
  }
  double y;
  if (top_bottom == "top") {
    y = r.top;
  } else if (top_bottom == "bottom") {
    y = r.bottom;
  } else {
    return GeometryError{std::string(kTopBottomError)};
  }
  return Point{x, y};
}

Rect transform_rect(const Matrix& m, const Rect& r) {
  // All four corners are mapped because a rotation, skew or flip can move the extreme points to
  // any of them; the box is the minimum and maximum over their images.
  const Point corners[4] = {m.apply(r.min_x, r.min_y), m.apply(r.max_x, r.min_y),
                            m.apply(r.max_x, r.max_y), m.apply(r.min_x, r.max_y)};
  Rect box{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const Point& p : corners) {
    box.min_x = min_num(box.min_x, p.x);
    box.min_y = min_num(box.min_y, p.y);
    box.max_x = max_num(box.max_x, p.x);
    box.max_y = max_num(box.max_y, p.y);
  }
  return box;
}

}  // namespace tressa::geometry
