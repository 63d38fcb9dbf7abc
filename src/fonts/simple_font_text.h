// The text of each one-byte code of a simple font when its ToUnicode map
// says nothing, and the glyph of its embedded program each code shows.
//
// The sources are layered; a layer replaces what the layers below it say
// for a code only when it knows something about that code:
//  1. WinAnsi by code value (what a font that says nothing decodes with);
//  2. the base encoding: the table the "Encoding" entry names, else the
//     program's built-in encoding (Type 1 and CFF programs), else the
//     built-in encoding of the standard Symbol or ZapfDingbats font. A named
//     table, and the built-in tables of Symbol and ZapfDingbats, are the
//     whole truth about the codes they leave empty: those have no text. The
//     program's encoding of a symbolic font goes over a named table;
//  3. the glyph names of "Differences", read as the Adobe Glyph List reads
//     them (the ZapfDingbats list first for that font);
//  4. for TrueType programs, the glyph the code really selects: when the
//     code's character is not in the program's Unicode subtables (or the
//     font is symbolic), the code goes through the (3,0) subtable (as is,
//     and at 0xF000, 0xF100 and 0xF200 above it) and the (1,0) subtable,
//     and the glyph found gives its text by its name or by the character
//     the Unicode subtables give it.
// The ligatures ff, fi, fl, ffi, ffl, long st and st, whether a glyph name
// or a base table gives them, become their letters, so that words read as
// they are spelled.
#ifndef TRESSA_FONTS_SIMPLE_FONT_TEXT_H_
#define TRESSA_FONTS_SIMPLE_FONT_TEXT_H_

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "fonts/font_program.h"
#include "fonts/glyph_list.h"
#include "fonts/simple_encoding.h"

namespace tressa::fonts {

inline constexpr size_t kSimpleCodeCount = 256;

// What decides the text of a simple font's codes.
struct SimpleFontTextSource {
  const SimpleEncoding* encoding = nullptr;  // the font's "Encoding", when readable
  // The built-in table of a standard symbolic font (kSymbol or
  // kZapfDingbats) for a font without an embedded encoding of its own.
  std::optional<BaseEncoding> standard_builtin;
  bool symbolic = false;                 // the descriptor's Symbolic flag
  const FontProgram* program = nullptr;  // the embedded program, when it opened
};

struct SimpleFontGlyphs {
  std::vector<std::u32string> text;  // kSimpleCodeCount entries
  // The program glyph each code shows (0: none or unknown); all 0 without a
  // program.
  std::array<FT_UInt, kSimpleCodeCount> glyphs{};
};

SimpleFontGlyphs simple_font_glyphs(const SimpleFontTextSource& source);

// The text of a glyph name (see glyph_list.h) with the ligatures listed
// above replaced by their letters; empty when the name means nothing.
std::u32string glyph_name_text(std::string_view name, GlyphList list = GlyphList::kAdobe);

}  // namespace tressa::fonts

#endif  // TRESSA_FONTS_SIMPLE_FONT_TEXT_H_
