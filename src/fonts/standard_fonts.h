// The fourteen standard PDF fonts: recognising their names (and those of
// common metric twins such as "TimesNewRomanPS-BoldMT") and supplying the
// built-in metrics a font dictionary may leave out.
#ifndef TRESSA_FONTS_STANDARD_FONTS_H_
#define TRESSA_FONTS_STANDARD_FONTS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tressa::fonts {

enum class Base14Family { Helvetica, Courier, Times, Symbol, ZapfDingbats };

// Oblique faces count as Italic.
enum class Base14Style { Regular, Bold, Italic, BoldItalic };

struct Base14Face {
  Base14Family family = Base14Family::Helvetica;
  Base14Style style = Base14Style::Regular;
  friend bool operator==(const Base14Face&, const Base14Face&) = default;
};

// Built-in metrics of a standard font, in glyph units (1/1000 em). `widths`
// has 256 entries indexed by the code itself (first code 0); codes the
// built-in table does not cover have width 0. The font builder copies these
// fields into the font it builds; a built-in font has no CID widths, no
// ToUnicode map, no encoding CMap and decodes with WinAnsi.
struct Base14Metrics {
  std::vector<double> widths;
  double ascent = 0;
  double descent = 0;
  int64_t default_width = 0;
  double glyph_scale = 0.001;
};

// Family and style of a font name, matched on its normalised form
// (normalize_font_name) against a fixed list of names. Style comes only from
// that list: "Arial,Bold" or "TimesNewRoman,Bold" have no family and style.
std::optional<Base14Face> canonical_base14_face(std::string_view name);

// The standard font whose metrics a font of this name shares: its
// canonical_base14_face, else for the common names of metric-compatible
// faces ("Arial", "ArialMT", "Arial,BoldItalic", "Arial-BoldMT",
// "TimesNewRoman,Bold", "CourierNew-Italic", "Times-Bold",...) the family
// (Arial as Helvetica, Times New Roman as Times, Courier New as Courier)
// and the style the rest of the name spells. The rest may hold only the
// words bold, italic, oblique, regular, roman, ps and mt, so that "Arial
// Narrow" or "Arial Black" match nothing.
std::optional<Base14Face> metric_compatible_face(std::string_view name);

// The width in glyph units (1/1000 em) of a standard font's glyph for a
// code whose text is `text`: Courier's 600 for any code with text; the
// Symbol and ZapfDingbats widths of the code in their built-in encodings;
// for Helvetica and Times, the ASCII table at codes 32 to 126 and the width
// of the glyph of the one character `text` holds elsewhere. Nothing when
// the tables know no width.
std::optional<double> standard_glyph_width(Base14Face font_face, uint32_t code,
                                           std::u32string_view text);

// The built-in metrics of the name's standard font, or nothing when the name
// is not one. Helvetica's four styles share one width table; each Times
// style has its own; Courier is 600 and Symbol and ZapfDingbats 500 at every
// code.
std::optional<Base14Metrics> base14_metrics(std::string_view name);

}  // namespace tressa::fonts

#endif  // TRESSA_FONTS_STANDARD_FONTS_H_
