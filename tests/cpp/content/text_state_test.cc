/*
 * Checks the affine matrix product and the defaults and copying of the text state record. The
 * matrix tests fix the order of composition: in a.multiply(b), b's transform reaches a point first
 * and a's second. The record tests pin the values a fresh TextState starts with, and show that a
 * copy holds its own matrices and optionals, so changing a copy leaves the original untouched.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "content/text_state.h"
#include "geometry/geometry.h"

namespace tressa::content {
using namespace tressa::base;
using namespace tressa::geometry;

namespace {

// translate.multiply(scale) doubles (1, 1) to (2, 2) first and then shifts it by (10, 20), giving
// (12, 22).
TEST(MatrixMultiply, OtherActsFirst) {
  const Matrix translate{1, 0, 0, 1, 10, 20};
  const Matrix scale{2, 0, 0, 2, 0, 0};
  Point p = translate.multiply(scale).apply(1, 1);
  EXPECT_DOUBLE_EQ(p.x, 12);
  EXPECT_DOUBLE_EQ(p.y, 22);
  // The other order translates first.
  p = scale.multiply(translate).apply(1, 1);
  // Here (1, 1) is shifted to (11, 21) and then doubled to (22, 42).
  EXPECT_DOUBLE_EQ(p.x, 22);
  EXPECT_DOUBLE_EQ(p.y, 42);
}

TEST(MatrixMultiply, GeneralProductMatchesComposition) {
  const Matrix self{1, 2, 3, 4, 5, 6};
  const Matrix other{-2, 0.5, 7, 1, -3, 9};
  const Matrix product = self.multiply(other);
  // The origin and the two unit points check the translation and each linear column of the
  // product; the last point checks a general mix of all six entries.
  for (auto [x, y] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}, {-2.5, 3.25}}) {
    const Point once = other.apply(x, y);
    const Point twice = self.apply(once.x, once.y);
    const Point direct = product.apply(x, y);
    EXPECT_DOUBLE_EQ(direct.x, twice.x);
    EXPECT_DOUBLE_EQ(direct.y, twice.y);
  }
}

TEST(TextStateRecord, InitialValues) {
  const TextState s;
  EXPECT_FALSE(s.font);
  EXPECT_FALSE(s.fill_alpha);
  EXPECT_FALSE(s.stroke_alpha);
  EXPECT_FALSE(s.fill_color);
  EXPECT_FALSE(s.font_name);
  EXPECT_EQ(s.font_size, 12.0);
  EXPECT_EQ(s.char_spacing, 0);
  EXPECT_EQ(s.word_spacing, 0);
  // Horizontal scaling is a percentage, so 100 leaves widths unchanged.
  EXPECT_EQ(s.horizontal_scaling, 100.0);
  EXPECT_EQ(s.leading, 0);
  EXPECT_EQ(s.rise, 0);
  EXPECT_EQ(s.render_mode, 0);
  for (const Matrix& m : {s.text_matrix, s.text_line_matrix}) {
    EXPECT_EQ(m.a, 1);
    EXPECT_EQ(m.b, 0);
    EXPECT_EQ(m.c, 0);
    EXPECT_EQ(m.d, 1);
    EXPECT_EQ(m.e, 0);
    EXPECT_EQ(m.f, 0);
  }
  EXPECT_EQ(s.fill_color_space, ColorSpaceKind::Gray);
}

TEST(TextStateRecord, CopyIsIndependent) {
  TextState original;
  original.font = 3;
  original.font_name = "F1";
  original.fill_color = Rgb{0.1, 0.2, 0.3};
  TextState saved = original;
  // Only the copy's text matrix gains the translation of 5; original.text_matrix.e must still read
  // 0.
  saved.text_matrix = Matrix{1, 0, 0, 1, 5, 0}.multiply(saved.text_matrix);
  saved.fill_color->r = 0.9;
  saved.font_name->append("x");
  EXPECT_EQ(original.text_matrix.e, 0);
  EXPECT_EQ(original.fill_color->r, 0.1);
  EXPECT_EQ(*original.font_name, "F1");
  EXPECT_EQ(saved.font, std::optional<size_t>(3));
}

}  // namespace
}  // namespace tressa::content
