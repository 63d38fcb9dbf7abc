// The fourteen standard PDF fonts: recognising their names (and those of
// common metric twins such as "TimesNewRomanPS-BoldMT") and supplying the
// built-in metrics a font dictionary may leave out.
#ifndef TRESSA_FONTS_STANDARD_FONTS_H_
#define TRESSA_FONTS_STANDARD_FONTS_H_

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tressa::fonts {

enum class Base14Family { Helvetica, Courier, Times, Symbol, ZapfDingbats };

// Oblique faces count as Italic.
enum class Base14Style { Regular, Bold, Italic, BoldItalic };

struct Base14Spec {
  Base14Family family = Base14Family::Helvetica;
  Base14Style style = Base14Style::Regular;
  friend bool operator==(const Base14Spec&, const Base14Spec&) = default;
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
std::optional<Base14Spec> canonical_base14_spec(std::string_view name);

// The built-in metrics of the name's standard font, or nothing when the name
// is not one. Helvetica's four styles share one width table; each Times
// style has its own; Courier is 600 and Symbol and ZapfDingbats 500 at every
// code.
std::optional<Base14Metrics> base14_metrics(std::string_view name);

}  // namespace tressa::fonts

#endif  // TRESSA_FONTS_STANDARD_FONTS_H_
