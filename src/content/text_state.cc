/*
 * Maps a colour-space name, short or full, device or calibrated, to its family of components.
 */
#include "content/text_state.h"

namespace tressa::content {

std::optional<ColorSpaceKind> color_space_kind_from_name(std::string_view name) {
  if (name == "G" || name == "DeviceGray" || name == "CalGray") return ColorSpaceKind::Gray;
  if (name == "RGB" || name == "DeviceRGB" || name == "CalRGB") return ColorSpaceKind::Rgb;
  if (name == "CMYK" || name == "DeviceCMYK") return ColorSpaceKind::Cmyk;
  // Any other name, such as Indexed or Pattern, yields nothing.
  return std::nullopt;
}

}  // namespace tressa::content
