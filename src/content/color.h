// Colour for the visibility test: the kind of the fill colour space (device
// names and the resources' named spaces), conversion of colour operands to
// RGB, and the colour arithmetic (clamping, sRGB linearisation, relative
// luminance, painting over white).
#ifndef TRESSA_CONTENT_COLOR_H_
#define TRESSA_CONTENT_COLOR_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "model/object.h"
#include "parser/pdf_doc.h"

namespace tressa::content {

// A device colour, each channel in 0..1 once it has been clamped.
struct Rgb {
  double r = 0;
  double g = 0;
  double b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The kind of the current fill colour space: how many operands `sc`/`scn`
// take and how they map to RGB. Other never matches an operand set.
enum class ColorSpaceKind : uint8_t { Gray = 0, Rgb = 1, Cmyk = 2, Other = 3 };

// The device kind of a colour space name: "G", "DeviceGray", "CalGray" give
// Gray; "RGB", "DeviceRGB", "CalRGB" give Rgb; "CMYK", "DeviceCMYK" give
// Cmyk. Any other name is not a device name (nullopt): the caller looks it up
// in the resources or stores Other.
std::optional<ColorSpaceKind> color_space_kind_from_name(std::string_view name);

// The kind of a colour space found in the resources' ColorSpace dictionary
// (`space` already resolved): a device name as above; an array whose family
// (its first element, resolved) is CalRGB, DeviceRGB, CalGray, DeviceGray or
// DeviceCMYK; or ICCBased whose profile stream has N 1, 3 or 4. Other for
// anything else.
ColorSpaceKind color_space_kind_of(const parser::PdfDoc& doc, const model::Object& space);

// The operands a colour of `kind` takes: 1, 3 or 4, and 0 for Other.
size_t component_count(ColorSpaceKind kind);

// A colour channel limited to 0..1; a non-finite value becomes 0.
double clamp_color_channel(double c);

// CMYK to RGB: each channel 1 - min(1, colour + black), inputs clamped.
Rgb rgb_from_cmyk(double c, double m, double y, double k);

// The colour given by component_count(kind) components (already clamped):
// a gray level, RGB as it is, or CMYK converted. nullopt for Other or a
// wrong number of components.
std::optional<Rgb> rgb_from_components(ColorSpaceKind kind, std::span<const double> components);

// The linear-light value of a clamped sRGB channel.
double linearize_srgb(double c);

// Relative luminance (0..1) of a colour, its channels clamped first.
double relative_luminance(const Rgb& color);

// The luminance of `color` painted with `alpha` over white: each clamped
// channel c becomes clamp(1 - alpha + alpha * c) before linearisation. This
// is the luminance recorded with a painted fill.
double luminance_over_white(const Rgb& color, double alpha);

}  // namespace tressa::content

#endif  // TRESSA_CONTENT_COLOR_H_
