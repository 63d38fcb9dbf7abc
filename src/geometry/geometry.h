// Geometric values exchanged by every layer: Rectangle (document or page
// coordinates), Point, Rect (normalised page-space box) and Matrix (PDF
// affine transform), with their predicates and constructions.
//
// Every operation is a pure function of its operands. Rectangles carry no
// invariant: unless stated otherwise an operation first reduces a rectangle
// to its extents with min_num / max_num, so swapped edges behave like their
// ordered form and a NaN edge loses against a number.
#ifndef TRESSA_GEOMETRY_GEOMETRY_H_
#define TRESSA_GEOMETRY_GEOMETRY_H_

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "base/float_order.h"

namespace tressa::geometry {

using base::max_num;
using base::min_num;

// top, left, bottom, right. No invariant is enforced: edges may be swapped,
// infinite or NaN. Equality is IEEE equality of the four fields: 0.0 equals
// -0.0 and a rectangle with a NaN edge equals nothing, itself included.
struct Rectangle {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
  friend bool operator==(const Rectangle&, const Rectangle&) = default;
};

struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// A page-space box, y upwards, always built normalised.
struct Rect {
  double min_x = 0;
  double min_y = 0;
  double max_x = 0;
  double max_y = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// a, b, c, d, e, f in PDF order: (x, y) maps to (a·x + c·y + e, b·x + d·y + f).
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  static Matrix identity() { return Matrix{}; }
  // The matrix that applies `other` first and `*this` second.
  Matrix multiply(const Matrix& other) const {
    return Matrix{other.a * a + other.b * c,     other.a * b + other.b * d,
                  other.c * a + other.d * c,     other.c * b + other.d * d,
                  other.e * a + other.f * c + e, other.e * b + other.f * d + f};
  }
  Point apply(double x, double y) const { return Point{a * x + c * y + e, b * x + d * y + f}; }
};

// The box of the four corners of `r` mapped by `m`; a NaN coordinate loses
// against a number.
Rect transform_rect(const Matrix& m, const Rect& r);

// A failure the Python layer raises as ValueError with exactly this message.
struct GeometryError {
  std::string message;
  friend bool operator==(const GeometryError&, const GeometryError&) = default;
};

// Absolute distances by which each side moves outwards.
struct Margins {
  double top = 0;
  double bottom = 0;
  double left = 0;
  double right = 0;
};

// The rectangle reduced to its extents: top = min(top, bottom),
// bottom = max(top, bottom), left = min(left, right), right = max(left, right).
Rectangle extents(const Rectangle& r);
// Width, height and area of the extents.
double width(const Rectangle& r);
double height(const Rectangle& r);
double area(const Rectangle& r);

// ((left + right) / 2, (top + bottom) / 2) of the stored fields.
std::pair<double, double> get_center(const Rectangle& r);
// Distance between the centres.
double distance(const Rectangle& self, const Rectangle& other);
double distance(const Point& self, const Point& other);

// The part of self's area that other covers, a fraction in 0..1; 0 when self
// has no positive area.
double overlap_percentage(const Rectangle& self, const Rectangle& other);
// Not separated (touching edges are separated) and covering at least `pct`
// of self's area; with pct = 0 every pair that is not separated overlaps.
bool overlaps(const Rectangle& self, const Rectangle& other, double pct = 0.0);
// Grows self by the margins, then tests that the grown box and other are not
// separated.
bool overlaps_with_margins(const Rectangle& self, const Rectangle& other,
                           const Margins& margins = {});
// The x-ranges share more than an edge.
bool overlaps_horizontally(const Rectangle& self, const Rectangle& other);
// Other's y-range covers strictly more than `threshold` of self's height.
bool vertical_overlap(const Rectangle& self, const Rectangle& other, double threshold);
// Other's top, left and bottom edges lie within self's, with a tolerance of
// 0.2; self's right edge is not tested.
bool contains_left_side(const Rectangle& self, const Rectangle& other);
// Positive width and height (a NaN edge on both sides of an axis fails).
bool validate(const Rectangle& r);

// The extents grown by the margins (not reduced again).
Rectangle with_margin(const Rectangle& r, const Margins& margins);
// A copy with the given fields replaced; nothing is reduced.
Rectangle with_coords(const Rectangle& r, std::optional<double> top, std::optional<double> left,
                      std::optional<double> bottom, std::optional<double> right);
Rectangle with_top(const Rectangle& r, double value);
Rectangle with_left(const Rectangle& r, double value);
Rectangle with_bottom(const Rectangle& r, double value);
Rectangle with_right(const Rectangle& r, double value);

// The rectangle spanning both as stored: the smaller top and left, the
// larger bottom and right (min_num / max_num, so a NaN edge loses).
Rectangle span_of(const Rectangle& a, const Rectangle& b);

// `r` turned about the origin `quarter_turns` times by the map
// (x, y) -> (-y, x): a quarter turn anticlockwise when y points upwards,
// clockwise when y points downwards. Any integer counts modulo 4.
Rect quarter_turned(const Rect& r, int quarter_turns);

inline constexpr std::string_view kLeftRightError = "left_right must be 'left' or 'right'";
inline constexpr std::string_view kTopBottomError = "top_bottom must be 'top' or 'bottom'";

// The stored corner named by "left"/"right" and "top"/"bottom" (exact,
// case-sensitive); left_right is checked first.
std::variant<Point, GeometryError> corner(const Rectangle& r, std::string_view left_right,
                                          std::string_view top_bottom);

}  // namespace tressa::geometry

#endif  // TRESSA_GEOMETRY_GEOMETRY_H_
