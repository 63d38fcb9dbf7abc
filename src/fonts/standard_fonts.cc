#include "fonts/standard_fonts.h"

#include <array>
#include <string>

#include "fonts/font_name.h"
#include "fonts/standard_font_metrics_data.h"

namespace tressa::fonts {
namespace {

struct NamedSpec {
  std::string_view normalized;
  Base14Spec font_spec;
};

using F = Base14Family;
using S = Base14Style;

constexpr std::array kKnownNames = {
    NamedSpec{"helvetica", {F::Helvetica, S::Regular}},
    NamedSpec{"helveticaneue", {F::Helvetica, S::Regular}},
    NamedSpec{"helveticabold", {F::Helvetica, S::Bold}},
    NamedSpec{"helveticaneuebold", {F::Helvetica, S::Bold}},
    NamedSpec{"helveticaitalic", {F::Helvetica, S::Italic}},
    NamedSpec{"helveticaoblique", {F::Helvetica, S::Italic}},
    NamedSpec{"helveticaneueitalic", {F::Helvetica, S::Italic}},
    NamedSpec{"helveticaneueoblique", {F::Helvetica, S::Italic}},
    NamedSpec{"helveticabolditalic", {F::Helvetica, S::BoldItalic}},
    NamedSpec{"helveticaboldoblique", {F::Helvetica, S::BoldItalic}},
    NamedSpec{"helveticaneuebolditalic", {F::Helvetica, S::BoldItalic}},
    NamedSpec{"helveticaneueboldoblique", {F::Helvetica, S::BoldItalic}},
    NamedSpec{"courier", {F::Courier, S::Regular}},
    NamedSpec{"couriernew", {F::Courier, S::Regular}},
    NamedSpec{"couriernewpsmt", {F::Courier, S::Regular}},
    NamedSpec{"courierbold", {F::Courier, S::Bold}},
    NamedSpec{"couriernewbold", {F::Courier, S::Bold}},
    NamedSpec{"couriernewpsboldmt", {F::Courier, S::Bold}},
    NamedSpec{"courieroblique", {F::Courier, S::Italic}},
    NamedSpec{"couriernewitalic", {F::Courier, S::Italic}},
    NamedSpec{"couriernewoblique", {F::Courier, S::Italic}},
    NamedSpec{"couriernewpsitalicmt", {F::Courier, S::Italic}},
    NamedSpec{"courierboldoblique", {F::Courier, S::BoldItalic}},
    NamedSpec{"couriernewbolditalic", {F::Courier, S::BoldItalic}},
    NamedSpec{"couriernewboldoblique", {F::Courier, S::BoldItalic}},
    NamedSpec{"couriernewpsbolditalicmt", {F::Courier, S::BoldItalic}},
    NamedSpec{"timesroman", {F::Times, S::Regular}},
    NamedSpec{"timesnewromanpsmt", {F::Times, S::Regular}},
    NamedSpec{"timesbold", {F::Times, S::Bold}},
    NamedSpec{"timesnewromanpsboldmt", {F::Times, S::Bold}},
    NamedSpec{"timesitalic", {F::Times, S::Italic}},
    NamedSpec{"timesnewromanpsitalicmt", {F::Times, S::Italic}},
    NamedSpec{"timesbolditalic", {F::Times, S::BoldItalic}},
    NamedSpec{"timesnewromanpsbolditalicmt", {F::Times, S::BoldItalic}},
    NamedSpec{"symbol", {F::Symbol, S::Regular}},
    NamedSpec{"symbolmt", {F::Symbol, S::Regular}},
    NamedSpec{"zapfdingbats", {F::ZapfDingbats, S::Regular}},
    NamedSpec{"itczapfdingbatsstd", {F::ZapfDingbats, S::Regular}},
};

constexpr size_t kCodeCount = 256;

// The proportional table of a Helvetica or Times face, or nullptr for the
// families with one width at every code.
const AsciiWidthTable* ascii_widths(Base14Spec font_spec) {
  if (font_spec.family == F::Helvetica) return &kHelveticaAsciiWidths;
  if (font_spec.family != F::Times) return nullptr;
  switch (font_spec.style) {
    case S::Regular:
      return &kTimesRomanAsciiWidths;
    case S::Bold:
      return &kTimesBoldAsciiWidths;
    case S::Italic:
      return &kTimesItalicAsciiWidths;
    case S::BoldItalic:
      return &kTimesBoldItalicAsciiWidths;
  }
  return nullptr;
}

// Ascent, descent, default width and the width of every code for the
// families without a proportional table.
struct FamilyMetrics {
  double ascent;
  double descent;
  int64_t default_width;
  double uniform_width;
};

FamilyMetrics family_metrics(Base14Family family) {
  switch (family) {
    case F::Helvetica:
      return {718, -207, 1000, 0};
    case F::Courier:
      return {629, -157, 600, 600};
    case F::Times:
      return {683, -217, 500, 0};
    case F::Symbol:
    case F::ZapfDingbats:
      return {700, -200, 500, 500};
  }
  return {700, -200, 500, 500};
}

}  // namespace

std::optional<Base14Spec> canonical_base14_spec(std::string_view name) {
  const std::string normalized = normalize_font_name(name);
  for (const NamedSpec& known : kKnownNames) {
    if (known.normalized == normalized) return known.font_spec;
  }
  return std::nullopt;
}

std::optional<Base14Metrics> base14_metrics(std::string_view name) {
  const std::optional<Base14Spec> font_spec = canonical_base14_spec(name);
  if (!font_spec) return std::nullopt;
  const FamilyMetrics family = family_metrics(font_spec->family);
  Base14Metrics metrics;
  metrics.ascent = family.ascent;
  metrics.descent = family.descent;
  metrics.default_width = family.default_width;
  metrics.glyph_scale = 0.001;
  if (const AsciiWidthTable* table = ascii_widths(*font_spec)) {
    metrics.widths.assign(kCodeCount, 0.0);
    for (size_t i = 0; i < table->size(); ++i) {
      metrics.widths[kAsciiWidthFirstCode + i] = (*table)[i];
    }
  } else {
    metrics.widths.assign(kCodeCount, family.uniform_width);
  }
  return metrics;
}

}  // namespace tressa::fonts
