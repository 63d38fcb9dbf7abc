// Colour spaces, colour operands to RGB and the colour arithmetic of the
// visibility test.
#include "content/color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "testing/pdf_writer.h"

namespace tressa::content {
namespace {

namespace obj = testing::obj;

constexpr Rgb kWhite{1, 1, 1};
constexpr Rgb kBlack{0, 0, 0};

TEST(ColorSpaceKindFromName, DeviceNamesAndOthers) {
  const struct {
    const char* name;
    std::optional<ColorSpaceKind> kind;
  } cases[] = {
      {"G", ColorSpaceKind::Gray},        {"DeviceGray", ColorSpaceKind::Gray},
      {"CalGray", ColorSpaceKind::Gray},  {"RGB", ColorSpaceKind::Rgb},
      {"DeviceRGB", ColorSpaceKind::Rgb}, {"CalRGB", ColorSpaceKind::Rgb},
      {"CMYK", ColorSpaceKind::Cmyk},     {"DeviceCMYK", ColorSpaceKind::Cmyk},
      {"Pattern", std::nullopt},          {"CS0", std::nullopt},
      {"devicergb", std::nullopt},        {"", std::nullopt},
  };
  // Name matching is case-sensitive ("devicergb" fails), and names that are not device, Cal or
  // short inline names, such as Pattern or a resource key, give no kind.
  for (const auto& c : cases) EXPECT_EQ(color_space_kind_from_name(c.name), c.kind) << c.name;
}

TEST(ColorSpaceKindOf, ResourceSpacesByFamilyAndProfile) {
  parser::PdfDoc doc;
  // Object 1 lets the family name be reached through a reference; objects 2 and 3 are empty ICC
  // profile streams whose N differs only in being integer 4 versus real 3.
  doc.objects[{1, 0}] = obj::name("DeviceCMYK");
  doc.objects[{2, 0}] = obj::stream("", *obj::dict({{"N", obj::num(4)}}).as_dict());
  doc.objects[{3, 0}] = obj::stream("", *obj::dict({{"N", obj::real(3)}}).as_dict());
  const struct {
    const char* what;
    model::Object space;
    ColorSpaceKind kind;
  } cases[] = {
      {"device name", obj::name("DeviceRGB"), ColorSpaceKind::Rgb},
      {"other name", obj::name("Pattern"), ColorSpaceKind::Other},
      {"CalRGB", obj::array({obj::name("CalRGB"), obj::dict({})}), ColorSpaceKind::Rgb},
      {"CalGray", obj::array({obj::name("CalGray")}), ColorSpaceKind::Gray},
      {"family by reference", obj::array({obj::ref(1)}), ColorSpaceKind::Cmyk},
      {"ICCBased N 4", obj::array({obj::name("ICCBased"), obj::ref(2)}), ColorSpaceKind::Cmyk},
      {"ICCBased real N", obj::array({obj::name("ICCBased"), obj::ref(3)}), ColorSpaceKind::Other},
      {"ICCBased without profile", obj::array({obj::name("ICCBased")}), ColorSpaceKind::Other},
      {"Indexed", obj::array({obj::name("Indexed"), obj::name("DeviceRGB")}),
       ColorSpaceKind::Other},
      {"empty array", obj::array({}), ColorSpaceKind::Other},
      {"number", obj::num(3), ColorSpaceKind::Other},
  };
  // Only an integer N of 4 makes an ICCBased space Cmyk here; a real N, a missing profile,
  // Indexed, an empty array or a bare number all fall to Other.
  for (const auto& c : cases) EXPECT_EQ(color_space_kind_of(doc, c.space), c.kind) << c.what;
}

TEST(ColorArithmetic, ClampLineariseAndLuminance) {
  // Non-finite input, including positive infinity, clamps to 0 rather than to the nearest bound.
  EXPECT_EQ(clamp_color_channel(std::nan("")), 0);
  EXPECT_EQ(clamp_color_channel(std::numeric_limits<double>::infinity()), 0);
  EXPECT_EQ(clamp_color_channel(-0.5), 0);
  EXPECT_EQ(clamp_color_channel(1.5), 1);
  // 0.04045 sits on the linear segment of the sRGB curve, so it is only divided by 12.92.
  EXPECT_DOUBLE_EQ(linearize_srgb(0.04045), 0.04045 / 12.92);
  EXPECT_NEAR(linearize_srgb(0.5), 0.21404, 1e-5);
  EXPECT_NEAR(relative_luminance(kWhite), 1.0, 1e-12);
  EXPECT_EQ(relative_luminance(kBlack), 0);
  // The three channel weights sum to 1, which is why white gives 1.0 above.
  EXPECT_NEAR(relative_luminance(Rgb{1, 0, 0}), 0.2126, 1e-12);
  EXPECT_NEAR(relative_luminance(Rgb{0, 1, 0}), 0.7152, 1e-12);
  EXPECT_NEAR(relative_luminance(Rgb{0, 0, 1}), 0.0722, 1e-12);
  // Channels are clamped before weighting: 2 becomes 1, NaN and -1 become 0, leaving only the red
  // weight.
  EXPECT_NEAR(relative_luminance(Rgb{2, std::nan(""), -1}), 0.2126, 1e-12);
  // Half-transparent black over white is a 0.5 gray; white stays white.
  EXPECT_DOUBLE_EQ(luminance_over_white(kBlack, 0.5), relative_luminance(Rgb{0.5, 0.5, 0.5}));
  EXPECT_NEAR(luminance_over_white(kWhite, 0.5), 1.0, 1e-12);
  EXPECT_DOUBLE_EQ(luminance_over_white(kBlack, 1.0), 0);
}

TEST(ColorConversion, RgbFromCmyk) {
  // Each channel is 1 minus its colorant plus black, floored at 0: r = 1 - (0.2 + 0.1) = 0.7, g =
  // 1 - (0.5 + 0.1) = 0.4, and yellow 1.5 drives b to 0.
  const Rgb rgb = rgb_from_cmyk(0.2, 0.5, 1.5, 0.1);
  EXPECT_DOUBLE_EQ(rgb.r, 0.7);
  EXPECT_DOUBLE_EQ(rgb.g, 0.4);
  EXPECT_DOUBLE_EQ(rgb.b, 0.0);
  // A NaN colorant clamps to 0, so no ink remains and the result is white.
  EXPECT_EQ(rgb_from_cmyk(std::nan(""), 0, 0, 0), (Rgb{1, 1, 1}));
}

TEST(ColorConversion, ComponentsByKind) {
  const std::vector<double> gray = {0.25};
  const std::vector<double> rgb = {0.1, 0.2, 0.3};
  const std::vector<double> cmyk = {0.2, 0.5, 1, 0.1};
  EXPECT_EQ(rgb_from_components(ColorSpaceKind::Gray, gray), (Rgb{0.25, 0.25, 0.25}));
  EXPECT_EQ(rgb_from_components(ColorSpaceKind::Rgb, rgb), (Rgb{0.1, 0.2, 0.3}));
  EXPECT_EQ(rgb_from_components(ColorSpaceKind::Cmyk, cmyk), rgb_from_cmyk(0.2, 0.5, 1, 0.1));
  // One value for an Rgb space is a count mismatch and yields no colour.
  EXPECT_EQ(rgb_from_components(ColorSpaceKind::Rgb, gray), std::nullopt);
  EXPECT_EQ(rgb_from_components(ColorSpaceKind::Other, {}), std::nullopt);
  // Other expects no components, so rgb_from_components never succeeds for it.
  EXPECT_EQ(component_count(ColorSpaceKind::Other), 0u);
}

}  // namespace
}  // namespace tressa::content
