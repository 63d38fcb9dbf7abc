// Font names: the comparison form that the standard-font matchers compare,
// so that "ABCDEF+Times-Bold", "Times Bold" and "TIMES_BOLD" meet as
// "timesbold"; the subset tag; and what a name says about weight and slant.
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

// `name` without its subset tag (exactly six ASCII capitals and "+").
std::string_view strip_subset_tag(std::string_view name);

// Whether a font's name says bold. Its style words (what follows its
// first "-" or ",", or the whole name without either; subset tag dropped)
// hold "Bold" (also in "Semibold", "ExtraBold"), "Black" or "Heavy" in any
// case, the abbreviation "Bd" or "Blk", or "Medi" (not "Medium"), which
// names the bold of some URW families; or it is a TeX Computer Modern
// name whose shape letters hold "BX" ("CMBX10").
bool name_says_bold(std::string_view name);

// The same for italic: "Ital" or "Oblique" in any case, the abbreviation
// "It" or "Obl" ("MinionPro-BoldIt"), or a Computer Modern italic or
// slanted shape ("CMTI10", "CMSL10", "CMMI10", "CMSSI10").
bool name_says_italic(std::string_view name);

}  // namespace tressa::fonts

#endif  // TRESSA_FONTS_FONT_NAME_H_
