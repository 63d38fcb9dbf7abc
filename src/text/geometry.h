// Geometric values exchanged by every layer: Rectangle (document or page
// coordinates), Point, Rect (normalised page-space box) and Matrix (PDF
// affine transform), with their predicates and constructions.
#ifndef TRESSA_TEXT_GEOMETRY_H_
#define TRESSA_TEXT_GEOMETRY_H_

namespace tressa::text {

// top, left, bottom, right. No invariant is enforced: edges may be swapped,
// infinite or NaN.
struct Rectangle {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
};

struct Point {
  double x = 0;
  double y = 0;
};

// A page-space box, y upwards, always built normalised.
struct Rect {
  double min_x = 0;
  double min_y = 0;
  double max_x = 0;
  double max_y = 0;
};

// a, b, c, d, e, f in PDF order: (x, y) maps to (a·x + c·y + e, b·x + d·y + f).
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  static Matrix identity() { return Matrix{}; }
  // The matrix that applies `other` first and `*this` second.
  Matrix multiply(const Matrix& other) const {
    return Matrix{other.a * a + other.b * c,         other.a * b + other.b * d,
                  other.c * a + other.d * c,         other.c * b + other.d * d,
                  other.e * a + other.f * c + e,     other.e * b + other.f * d + f};
  }
  Point apply(double x, double y) const { return Point{a * x + c * y + e, b * x + d * y + f}; }
};

}  // namespace tressa::text

#endif  // TRESSA_TEXT_GEOMETRY_H_
