// Form-field values that a viewer draws itself. When the interactive form
// asks viewers to build the field appearances (NeedAppearances), or a
// filled-in text or choice field has no appearance that shows text, the
// field's value is laid out inside its widget rectangle as viewers lay it
// out (the font and size of the field's default appearance string, its
// alignment, a small padding, wrapping in multi-line fields) and joins the
// page's text, one block per word.
#ifndef TRESSA_CONTENT_FORM_FIELD_TEXT_H_
#define TRESSA_CONTENT_FORM_FIELD_TEXT_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "content/color.h"
#include "content/content_interpreter.h"
#include "fonts/cmap.h"
#include "fonts/resolved_font.h"
#include "geometry/geometry.h"
#include "model/object.h"
#include "parser/pdf_doc.h"

namespace tressa::content {

// Limits that keep hostile forms cheap.
//
// Parent links followed from a widget to the top of its field.
inline constexpr size_t kMaxFieldAncestors = 32;
// Characters of one value laid out; the rest is ignored.
inline constexpr size_t kMaxFieldValueChars = 4096;
// Options of a choice field searched for the labels of its values.
inline constexpr size_t kMaxFieldOptions = 4096;
// Fonts measured for field values per page; further fonts are measured as
// Helvetica.
inline constexpr size_t kMaxFieldFontsPerPage = 16;

// Space viewers leave between a widget's edge and its text, in points.
inline constexpr double kFieldPadding = 2;
// An automatic font size in a multi-line field.
inline constexpr double kMultilineAutoFontSize = 12;
// Distance between the baselines of a multi-line field, in font sizes, at
// least (a font taller than this keeps its own height).
inline constexpr double kFieldLineSpacing = 1.15;

// What a default appearance string (DA) sets: the last `Tf` gives the font
// resource name and size (0: automatic), the last `g`, `rg` or `k` the
// colour.
struct DefaultAppearance {
  std::optional<std::string> font_name;
  double font_size = 0;
  std::optional<Rgb> color;
};

DefaultAppearance parse_default_appearance(std::string_view da);

// The value a text or choice widget shows and what lays it out.
struct FieldValue {
  std::u32string text;     // paragraphs separated by '\n'
  bool multiline = false;  // wraps at the width and starts at the top
  int quadding = 0;        // 0 left, 1 centred, 2 right
  DefaultAppearance appearance;
  // Where the DA font is looked up: the field's DR, then the form's.
  const model::Object* field_resources = nullptr;
  const model::Object* form_resources = nullptr;
  // Luminance of the widget's background colour (MK BG), when it has one.
  std::optional<double> background_luminance;
};

// The value `widget` shows. FT, Ff, V, Opt, DA, Q and DR are read from the
// widget or the nearest field above it (Parent links); the form (`acro_form`,
// may be null) gives DA, Q and DR when no field does. Text fields show V
// (multi-line when Ff bit 13 is set); choice fields show the labels of the
// options V selects (Opt pairs give export value and label), a list box one
// per line. Nothing for other field types, password fields (Ff bit 14),
// hidden or NoView widgets and empty values.
std::optional<FieldValue> read_field_value(const parser::PdfDoc& doc,
                                           const model::Dictionary& widget,
                                           const model::Dictionary* acro_form);

// How wide (in text space per unit of font size) the characters of a font
// are, and its vertical extent, for laying out field values.
struct FieldFontMetrics {
  std::unordered_map<char32_t, double> widths;
  // A composite font's widths are found when asked for: the font, and for
  // each character the lowest code whose text is that character alone.
  const fonts::ResolvedFont* composite = nullptr;
  std::vector<fonts::CodeRun> lowest_codes;
  double fallback_width = 0.5;  // a narrow character the font does not map
  double ascent = 0.8;
  double descent = -0.2;
  fonts::FontStyle style;  // what the characters report as their font

  // The mapped width (positive and finite); else 1 for East Asian wide
  // characters and the fallback for others.
  double width(char32_t c) const;
};

// The metrics of a resolved font: each character's width is that of the
// lowest code whose text is that character alone.
FieldFontMetrics field_font_metrics(const fonts::ResolvedFont& font);

// The metrics of a standard font by its name, Helvetica for any other name
// (and then named so).
FieldFontMetrics standard_field_font_metrics(std::string_view name);

// One character of a laid-out value and its box in page space.
struct PlacedChar {
  char32_t ch = 0;
  geometry::Rect box;
};

struct FieldLayout {
  double font_size = 0;
  std::vector<PlacedChar> chars;  // spaces between words included
};

// Lays `value` out in the widget rectangle `rect`: automatic sizes fit one
// line to the height (and, single-line, the text to the width); a
// single-line value is centred vertically, a multi-line one starts at the
// top and wraps at spaces (a word wider than the field breaks between
// characters). Lines are aligned by `quadding` within the padding.
FieldLayout lay_out_field_value(const FieldValue& value, const geometry::Rect& rect,
                                const FieldFontMetrics& font);

// The fonts one page measured for its field values.
struct FieldFonts {
  std::unordered_map<size_t, FieldFontMetrics> by_font;  // FontCache index
  std::unordered_map<std::string, FieldFontMetrics> standard;
};

// Lays out the value of a widget with rectangle `rect` and feeds its
// characters, clipped to the rectangle and the page clip, to the page's
// accumulator, in the style of the font, size and colour (black unless the
// appearance sets one) they are laid out with. Near-white text on a
// background it cannot be told from shows nothing. The layout is charged to
// the page's content budget as a run of the value's length.
void show_field_value(const PageContentContext& page, const FieldValue& value,
                      const geometry::Rect& rect, const std::optional<geometry::Rect>& page_clip,
                      FieldFonts& fonts);

}  // namespace tressa::content

#endif  // TRESSA_CONTENT_FORM_FIELD_TEXT_H_
