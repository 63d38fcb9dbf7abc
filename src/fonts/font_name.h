// The comparison form of font names: what the standard-font matchers
// compare, so that "ABCDEF+Times-Bold", "Times Bold" and "TIMES_BOLD" meet
// as "timesbold".
#ifndef TRESSA_FONTS_FONT_NAME_H_
#define TRESSA_FONTS_FONT_NAME_H_

#include <string>
#include <string_view>

namespace tressa::fonts {

// Normalises a font name (UTF-8 text as read from a PDF name):
//  1. drops a subset tag, i.e. exactly six ASCII capitals followed by the
//     first "+" of the name ("ABCDEF+");
//  2. keeps only Unicode alphanumerics (property Alphabetic, or general
//     category Nd, Nl or No), dropping punctuation, spaces and symbols;
//     ill-formed UTF-8 bytes are dropped too;
//  3. replaces each kept character by its full lower-case mapping, character
//     by character and without context ("İ" becomes "i" + U+0307, "Σ" always
//     "σ", "ß" stays).
// The result is UTF-8.
std::string normalize_font_name(std::string_view name);

}  // namespace tressa::fonts

#endif  // TRESSA_FONTS_FONT_NAME_H_
