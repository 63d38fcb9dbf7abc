/*
 * Maps font names to the standard 14 faces and supplies their metrics and widths.
 * canonical_base14_face looks for an exact match of the normalized name in kKnownNames.
 * metric_compatible_face tries that first, then a family prefix followed only by style words.
 * base14_metrics builds a 256-entry width vector for a canonical face, using a proportional ASCII
 * table or one uniform width. standard_glyph_width answers for a single code: Courier gives a
 * uniform width, Symbol and ZapfDingbats use per-code tables, and Helvetica and Times use the
 * ASCII table in its range and otherwise look up the code's text by character.
 */
#include "fonts/standard_fonts.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "fonts/font_name.h"
#include "fonts/standard_font_metrics_data.h"

namespace tressa::fonts {
namespace {

struct NamedFace {
  std::string_view normalized;
  Base14Face font_face;
};

using F = Base14Family;
using S = Base14Style;

// Entries are compared whole against normalize_font_name output; several spellings map to the same
// face.
constexpr std::array kKnownNames = {
    NamedFace{"helvetica", {F::Helvetica, S::Regular}},
    NamedFace{"helveticaneue", {F::Helvetica, S::Regular}},
    NamedFace{"helveticabold", {F::Helvetica, S::Bold}},
    NamedFace{"helveticaneuebold", {F::Helvetica, S::Bold}},
    NamedFace{"helveticaitalic", {F::Helvetica, S::Italic}},
    NamedFace{"helveticaoblique", {F::Helvetica, S::Italic}},
    NamedFace{"helveticaneueitalic", {F::Helvetica, S::Italic}},
    NamedFace{"helveticaneueoblique", {F::Helvetica, S::Italic}},
    NamedFace{"helveticabolditalic", {F::Helvetica, S::BoldItalic}},
    NamedFace{"helveticaboldoblique", {F::Helvetica, S::BoldItalic}},
    NamedFace{"helveticaneuebolditalic", {F::Helvetica, S::BoldItalic}},
    NamedFace{"helveticaneueboldoblique", {F::Helvetica, S::BoldItalic}},
    NamedFace{"courier", {F::Courier, S::Regular}},
    NamedFace{"couriernew", {F::Courier, S::Regular}},
    NamedFace{"couriernewpsmt", {F::Courier, S::Regular}},
    NamedFace{"courierbold", {F::Courier, S::Bold}},
    NamedFace{"couriernewbold", {F::Courier, S::Bold}},
    NamedFace{"couriernewpsboldmt", {F::Courier, S::Bold}},
    NamedFace{"courieroblique", {F::Courier, S::Italic}},
    NamedFace{"couriernewitalic", {F::Courier, S::Italic}},
    NamedFace{"couriernewoblique", {F::Courier, S::Italic}},
    NamedFace{"couriernewpsitalicmt", {F::Courier, S::Italic}},
    NamedFace{"courierboldoblique", {F::Courier, S::BoldItalic}},
    NamedFace{"couriernewbolditalic", {F::Courier, S::BoldItalic}},
    NamedFace{"couriernewboldoblique", {F::Courier, S::BoldItalic}},
    NamedFace{"couriernewpsbolditalicmt", {F::Courier, S::BoldItalic}},
    NamedFace{"timesroman", {F::Times, S::Regular}},
    NamedFace{"timesnewromanpsmt", {F::Times, S::Regular}},
    NamedFace{"timesbold", {F::Times, S::Bold}},
    NamedFace{"timesnewromanpsboldmt", {F::Times, S::Bold}},
    NamedFace{"timesitalic", {F::Times, S::Italic}},
    NamedFace{"timesnewromanpsitalicmt", {F::Times, S::Italic}},
    NamedFace{"timesbolditalic", {F::Times, S::BoldItalic}},
    NamedFace{"timesnewromanpsbolditalicmt", {F::Times, S::BoldItalic}},
    NamedFace{"symbol", {F::Symbol, S::Regular}},
    NamedFace{"symbolmt", {F::Symbol, S::Regular}},
    NamedFace{"zapfdingbats", {F::ZapfDingbats, S::Regular}},
    NamedFace{"itczapfdingbatsstd", {F::ZapfDingbats, S::Regular}},
};

constexpr size_t kCodeCount = 256;

// The proportional table of a Helvetica or Times face, or nullptr for the
// families with one width at every code.
const AsciiWidthTable* ascii_widths(Base14Face font_face) {
  // Helvetica has a single ASCII table for every style.
  if (font_face.family == F::Helvetica) return &kHelveticaAsciiWidths;
  // Courier, Symbol and ZapfDingbats have no proportional table and use
  // FamilyMetrics::uniform_width instead.
  if (font_face.family != F::Times) return nullptr;
  switch (font_face.style) {
    case S::Regular:
      return &kTimesRomanAsciiWidths;
    case S::Bold:
      return &kTimesBoldAsciiWidths;
    case S::Italic:
      return &kTimesItalicAsciiWidths;
    case S::BoldItalic:
      return &kTimesBoldItalicAsciiWidths;
  }
  // Reached only for a style outside the enumerators.
  return nullptr;
}

// Ascent, descent, default width and the width of every code for the
// families without a proportional table.
struct FamilyMetrics {
  double ascent;
  double descent;
  int64_t default_width;
  // 0 for Helvetica and Times, whose widths come from tables instead.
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
  // Reached only for a family outside the enumerators.
  return {700, -200, 500, 500};
}

// Families whose metric-compatible faces are known by other names.
struct CompatibleFamily {
  std::string_view prefix;
  Base14Family family;
};

// A name matches when it starts with a prefix and the rest is only style words. "arialbolditalic"
// gives Helvetica BoldItalic, "arialmt" gives Helvetica Regular, and "arialblack" gives nothing. A
// failed rest moves on to the next entry, so "times" before "timesnewroman" would still resolve
// "timesnewromanbold".
constexpr std::array kCompatibleFamilies = {
    CompatibleFamily{"arial", F::Helvetica},     CompatibleFamily{"helvetica", F::Helvetica},
    CompatibleFamily{"timesnewroman", F::Times}, CompatibleFamily{"times", F::Times},
    CompatibleFamily{"couriernew", F::Courier},  CompatibleFamily{"courier", F::Courier},
};

// No word here is a prefix of another, so taking the first match in order is unambiguous.
constexpr std::array<std::string_view, 7> kStyleWords = {"bold",  "italic", "oblique", "regular",
                                                         "roman", "ps",     "mt"};

// True when `rest` is made only of style words; sets the style they spell.
bool read_style_words(std::string_view rest, Base14Style& style) {
  bool bold = false;
  bool italic = false;
  // Words are consumed greedily from the front: "psboldmt" reads as ps, bold, mt and gives Bold.
  // An empty rest gives Regular and true.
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

// Called only for Helvetica and Times. Helvetica distinguishes only bold, so its italic faces use
// the upright tables.
std::span<const CharWidth> char_widths(Base14Face font_face) {
  const bool bold = font_face.style == S::Bold || font_face.style == S::BoldItalic;
  if (font_face.family == F::Helvetica)
    return bold ? kHelveticaBoldCharWidths : kHelveticaCharWidths;
  switch (font_face.style) {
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
  // A 0 entry means the table knows no width for that code.
  if (code >= table.size() || table[code] == 0) return std::nullopt;
  return table[code];
}

}  // namespace

std::optional<Base14Face> metric_compatible_face(std::string_view name) {
  // Canonical names come first, so names such as "helveticaneuebold" resolve here even though the
  // prefix pass would reject their rest.
  if (std::optional<Base14Face> canonical = canonical_base14_face(name)) return canonical;
  const std::string normalized = normalize_font_name(name);
  for (const CompatibleFamily& known : kCompatibleFamilies) {
    if (!std::string_view(normalized).starts_with(known.prefix)) continue;
    Base14Style style = S::Regular;
    if (read_style_words(std::string_view(normalized).substr(known.prefix.size()), style)) {
      return Base14Face{known.family, style};
    }
  }
  return std::nullopt;
}

std::optional<double> standard_glyph_width(Base14Face font_face, uint32_t code,
                                           std::u32string_view text) {
  switch (font_face.family) {
    case F::Courier:
      // Courier gives its uniform width only to codes that show text, so codes without text keep
      // no width.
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
  // Inside the ASCII range the code alone decides, whatever its text. ascii_widths is never null
  // here because only Helvetica and Times reach this line.
  if (code >= kAsciiWidthFirstCode && code <= kAsciiWidthLastCode) {
    return (*ascii_widths(font_face))[code - kAsciiWidthFirstCode];
  }
  // Outside that range the width is found through the code's single character; empty or
  // multi-letter text, such as a split ligature, gives nothing.
  if (text.size() != 1) return std::nullopt;
  const std::span<const CharWidth> table = char_widths(font_face);
  // lower_bound needs the CharWidth tables to be sorted by ascending ch.
  const auto it = std::lower_bound(table.begin(), table.end(), text[0],
                                   [](const CharWidth& entry, char32_t c) { return entry.ch < c; });
  if (it == table.end() || it->ch != text[0]) return std::nullopt;
  return it->width;
}

std::optional<Base14Face> canonical_base14_face(std::string_view name) {
  const std::string normalized = normalize_font_name(name);
  for (const NamedFace& known : kKnownNames) {
    if (known.normalized == normalized) return known.font_face;
  }
  return std::nullopt;
}

std::optional<Base14Metrics> base14_metrics(std::string_view name) {
  // Only canonical names get metrics; merely compatible names do not.
  const std::optional<Base14Face> font_face = canonical_base14_face(name);
  if (!font_face) return std::nullopt;
  const FamilyMetrics family = family_metrics(font_face->family);
  Base14Metrics metrics;
  metrics.ascent = family.ascent;
  metrics.descent = family.descent;
  metrics.default_width = family.default_width;
  // Widths and vertical metrics are in thousandths of the text size.
  metrics.glyph_scale = 0.001;
  if (const AsciiWidthTable* table = ascii_widths(*font_face)) {
    // Codes outside the ASCII range stay 0 for Helvetica and Times.
    metrics.widths.assign(kCodeCount, 0.0);
    for (size_t i = 0; i < table->size(); ++i) {
      metrics.widths[kAsciiWidthFirstCode + i] = (*table)[i];
    }
  } else {
    // Courier, Symbol and ZapfDingbats give every code the same width here, including codes their
    // per-code tables leave empty.
    metrics.widths.assign(kCodeCount, family.uniform_width);
  }
  return metrics;
}

}  // namespace tressa::fonts
