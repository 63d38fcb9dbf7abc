// What font building learns from a font dictionary before it settles the
// widths and vertical metrics of the resolved font: shared by the builder
// (font_builder.h) and the readers of simple and composite fonts
// (simple_font.h, composite_font.h).
#ifndef TRESSA_FONTS_FONT_FACTS_H_
#define TRESSA_FONTS_FONT_FACTS_H_

#include <optional>
#include <string>

#include "fonts/standard_fonts.h"
#include "fonts/truetype_metrics.h"
#include "model/object.h"

namespace tressa::fonts {

// Glyph extent and scale that hold when a font gives none.
inline constexpr double kDefaultAscent = 800;
inline constexpr double kDefaultDescent = -200;
inline constexpr double kDefaultScale = 0.001;

// The scale entries a and d of "FontMatrix" (only these two are used).
struct FontScale {
  double a = kDefaultScale;
  double d = kDefaultScale;
};

// What resolve_font learns from the font dictionary before it settles
// widths and vertical metrics.
struct FontFacts {
  std::optional<std::string> base_font;
  std::optional<Base14Face> base14;
  FontScale scale;
  bool has_descriptor = false;
  double descriptor_ascent = kDefaultAscent;
  double descriptor_descent = kDefaultDescent;
  // The descriptor's "MissingWidth" when it is a number above 0.
  std::optional<double> missing_width;
  // The dictionary that carries the font program's descriptor: the
  // descendant of a composite font, else the font itself.
  const model::Dictionary* program_dict = nullptr;
  // Metrics of a simple font's embedded program (any kind), widths by the
  // glyph each code shows; nothing when it was not opened.
  std::optional<TtfMetrics> program_metrics;
  bool program_truetype = false;
};

}  // namespace tressa::fonts

#endif  // TRESSA_FONTS_FONT_FACTS_H_
