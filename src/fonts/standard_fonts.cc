#include "fonts/standard_fonts.h"

#include <algorithm>
#include <array>
#include <span>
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

// Families whose metric-compatible faces are known by other names.
struct CompatibleFamily {
  std::string_view prefix;
  Base14Family family;
};

constexpr std::array kCompatibleFamilies = {
    CompatibleFamily{"arial", F::Helvetica},     CompatibleFamily{"helvetica", F::Helvetica},
    CompatibleFamily{"timesnewroman", F::Times}, CompatibleFamily{"times", F::Times},
    CompatibleFamily{"couriernew", F::Courier},  CompatibleFamily{"courier", F::Courier},
};

constexpr std::array<std::string_view, 7> kStyleWords = {"bold",  "italic", "oblique", "regular",
                                                         "roman", "ps",     "mt"};

// True when `rest` is made only of style words; sets the style they spell.
bool read_style_words(std::string_view rest, Base14Style& style) {
  bool bold = false;
  bool italic = false;
  while (!rest.empty()) {
    const auto word = std::find_if(kStyleWords.begin(), kStyleWords.end(),
                                   [&](std::string_view w) { return rest.starts_with(w); });
    if (word == kStyleWords.end()) return false;
    bold = bold || *word == "bold";
    italic = italic || *word == "italic" || *word == "oblique";
    rest.remove_prefix(word->size());
  }
  style = bold ? (italic ? S::BoldItalic : S::Bold) : (italic ? S::Italic : S::Regular);
  return true;
}

std::span<const CharWidth> char_widths(Base14Spec font_spec) {
  const bool bold = font_spec.style == S::Bold || font_spec.style == S::BoldItalic;
  if (font_spec.family == F::Helvetica)
    return bold ? kHelveticaBoldCharWidths : kHelveticaCharWidths;
  switch (font_spec.style) {
    case S::Regular:
      return kTimesRomanCharWidths;
    case S::Bold:
      return kTimesBoldCharWidths;
    case S::Italic:
      return kTimesItalicCharWidths;
    case S::BoldItalic:
      return kTimesBoldItalicCharWidths;
  }
  return {};
}

std::optional<double> code_table_width(const CodeWidthTable& table, uint32_t code) {
  if (code >= table.size() || table[code] == 0) return std::nullopt;
  return table[code];
}

}  // namespace

std::optional<Base14Spec> metric_compatible_spec(std::string_view name) {
  if (std::optional<Base14Spec> canonical = canonical_base14_spec(name)) return canonical;
  const std::string normalized = normalize_font_name(name);
  for (const CompatibleFamily& known : kCompatibleFamilies) {
    if (!std::string_view(normalized).starts_with(known.prefix)) continue;
    Base14Style style = S::Regular;
    if (read_style_words(std::string_view(normalized).substr(known.prefix.size()), style)) {
      return Base14Spec{known.family, style};
    }
  }
  return std::nullopt;
}

std::optional<double> standard_glyph_width(Base14Spec font_spec, uint32_t code,
                                           std::u32string_view text) {
  switch (font_spec.family) {
    case F::Courier:
      if (text.empty()) return std::nullopt;
      return family_metrics(F::Courier).uniform_width;
    case F::Symbol:
      return code_table_width(kSymbolCodeWidths, code);
    case F::ZapfDingbats:
      return code_table_width(kZapfDingbatsCodeWidths, code);
    case F::Helvetica:
    case F::Times:
      break;
  }
  if (code >= kAsciiWidthFirstCode && code <= kAsciiWidthLastCode) {
    return (*ascii_widths(font_spec))[code - kAsciiWidthFirstCode];
  }
  if (text.size() != 1) return std::nullopt;
  const std::span<const CharWidth> table = char_widths(font_spec);
  const auto it = std::lower_bound(table.begin(), table.end(), text[0],
                                   [](const CharWidth& entry, char32_t c) { return entry.ch < c; });
  if (it == table.end() || it->ch != text[0]) return std::nullopt;
  return it->width;
}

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
