/*
 * Classifies PDF color spaces as gray, RGB, CMYK or other, and converts component values of the
 * first three to RGB so that luminance can be computed. Calibrated spaces count as their device
 * counterparts, and ICCBased spaces are classed by the N entry of their profile stream. Luminance
 * applies the sRGB transfer curve and weights to the color after compositing it over white.
 */
#include "content/color.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace tressa::content {

std::optional<ColorSpaceKind> color_space_kind_from_name(std::string_view name) {
  // G, RGB and CMYK are the abbreviated names used by inline images.
  if (name == "G" || name == "DeviceGray" || name == "CalGray") return ColorSpaceKind::Gray;
  if (name == "RGB" || name == "DeviceRGB" || name == "CalRGB") return ColorSpaceKind::Rgb;
  if (name == "CMYK" || name == "DeviceCMYK") return ColorSpaceKind::Cmyk;
  return std::nullopt;
}

ColorSpaceKind color_space_kind_of(const parser::PdfDoc& doc, const model::Object& space) {
  // A bare name is classed directly; an array such as [/CalRGB <<...>>] is classed by its first
  // element.
  if (const std::string* alias = space.as_name()) {
    return color_space_kind_from_name(*alias).value_or(ColorSpaceKind::Other);
  }
  const model::Array* array = space.as_array();
  if (!array || array->empty()) return ColorSpaceKind::Other;
  const std::string* family = doc.get_name(*array, 0);
  if (!family) return ColorSpaceKind::Other;
  if (*family == "CalRGB" || *family == "DeviceRGB") return ColorSpaceKind::Rgb;
  if (*family == "CalGray" || *family == "DeviceGray") return ColorSpaceKind::Gray;
  if (*family == "DeviceCMYK") return ColorSpaceKind::Cmyk;
  // Any other family, such as Indexed or Separation, or an ICCBased array without a profile, gives
  // Other.
  if (*family != "ICCBased" || array->size() < 2) return ColorSpaceKind::Other;
  const model::Stream* profile = doc.get_stream(*array, 1);
  // N is taken from the profile dictionary as stored, so only a directly stored integer is
  // accepted.
  const model::Object* components = profile ? profile->dict.find("N") : nullptr;
  const int64_t* n = components ? components->get_if<int64_t>() : nullptr;
  if (!n) return ColorSpaceKind::Other;
  switch (*n) {
    case 1:
      return ColorSpaceKind::Gray;
    case 3:
      return ColorSpaceKind::Rgb;
    case 4:
      return ColorSpaceKind::Cmyk;
    default:
      return ColorSpaceKind::Other;
  }
}

size_t component_count(ColorSpaceKind kind) {
  switch (kind) {
    case ColorSpaceKind::Gray:
      return 1;
    case ColorSpaceKind::Rgb:
      return 3;
    case ColorSpaceKind::Cmyk:
      return 4;
    case ColorSpaceKind::Other:
      break;
  }
  return 0;
}

double clamp_color_channel(double c) {
  // NaN and infinities become 0, since clamp would pass NaN through.
  if (!std::isfinite(c)) return 0;
  return std::clamp(c, 0.0, 1.0);
}

Rgb rgb_from_cmyk(double c, double m, double y, double k) {
  // With c = 0.2 and k = 0.5, red is 1 - 0.7 = 0.3; with c = 0.8, the sum caps at 1 and red is 0.
  const double black = clamp_color_channel(k);
  return Rgb{1 - std::min(1.0, clamp_color_channel(c) + black),
             1 - std::min(1.0, clamp_color_channel(m) + black),
             1 - std::min(1.0, clamp_color_channel(y) + black)};
}

std::optional<Rgb> rgb_from_components(ColorSpaceKind kind, std::span<const double> v) {
  // A wrong number of components gives nothing, for example two values for RGB.
  if (kind == ColorSpaceKind::Other || v.size() != component_count(kind)) return std::nullopt;
  switch (kind) {
    case ColorSpaceKind::Gray:
      // Gray and RGB components are not clamped here; relative_luminance clamps them.
      return Rgb{v[0], v[0], v[0]};
    case ColorSpaceKind::Rgb:
      return Rgb{v[0], v[1], v[2]};
    case ColorSpaceKind::Cmyk:
      return rgb_from_cmyk(v[0], v[1], v[2], v[3]);
    case ColorSpaceKind::Other:
      break;
  }
  return std::nullopt;
}

double linearize_srgb(double c) {
  // This is the sRGB decoding curve: linear below the 0.04045 threshold and a power function above
  // it.
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double relative_luminance(const Rgb& color) {
  return 0.2126 * linearize_srgb(clamp_color_channel(color.r)) +
         0.7152 * linearize_srgb(clamp_color_channel(color.g)) +
         0.0722 * linearize_srgb(clamp_color_channel(color.b));
}

double luminance_over_white(const Rgb& color, double alpha) {
  auto over_white = [alpha](double c) {
    // This blends over white: black (0) at alpha 0.25 gives 0.75. Alpha itself is not clamped, but
    // the outer clamp keeps the result within 0..1.
    return clamp_color_channel(1 - alpha + alpha * clamp_color_channel(c));
  };
  return relative_luminance(Rgb{over_white(color.r), over_white(color.g), over_white(color.b)});
}

}  // namespace tressa::content
