// The built-in encodings of the two symbolic standard fonts, Symbol and
// ZapfDingbats: what a code of such a font means when its dictionary gives
// no "Encoding" (or differences over the font's own). Their glyph names are
// read through the Adobe Glyph List and the Zapf Dingbats list.
#ifndef TRESSA_FONTS_SYMBOLIC_ENCODINGS_H_
#define TRESSA_FONTS_SYMBOLIC_ENCODINGS_H_

#include <cstdint>
#include <optional>

namespace tressa::fonts {

// The character of a code in the font's built-in encoding; nothing for codes
// the encoding leaves empty and for codes above 255. Some glyphs of Symbol
// (the pieces of large brackets, the serif and sans-serif variants of the
// registered, copyright and trademark signs) have only private-use values in
// the glyph list, and give those.
std::optional<char32_t> symbol_char(uint32_t code);
std::optional<char32_t> zapf_dingbats_char(uint32_t code);

}  // namespace tressa::fonts

#endif  // TRESSA_FONTS_SYMBOLIC_ENCODINGS_H_
