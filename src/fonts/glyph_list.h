// Unicode text of glyph names, read by the Adobe Glyph List's naming
// rules: the part from the first "." on is dropped, the rest is
// split at "_" into components, and each component is looked up in the
// Adobe Glyph List or read as "uniXXXX[XXXX...]" or "uXXXX[XX]". Font code
// uses it for the names of an encoding's "Differences", of a Type 3 font's
// glyphs and of a font program's built-in encoding.
#ifndef TRESSA_FONTS_GLYPH_LIST_H_
#define TRESSA_FONTS_GLYPH_LIST_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tressa::fonts {

// Most characters one glyph name gives; a name that spells more (a long
// ligature or a hostile name) keeps its first kMaxGlyphNameChars.
inline constexpr size_t kMaxGlyphNameChars = 16;

// The text of a glyph name, held without allocating.
struct GlyphNameText {
  std::array<char32_t, kMaxGlyphNameChars> chars{};
  uint8_t size = 0;

  std::u32string_view view() const { return {chars.data(), size}; }
  bool empty() const { return size == 0; }
};

// Which list names are looked up in first. The ZapfDingbats font names its
// glyphs "a1" to "a191"; those names mean something only in its own list, so
// its glyphs are read with kZapfDingbats (the Adobe Glyph List still answers
// the names that list lacks, such as "space").
enum class GlyphList : uint8_t { kAdobe, kZapfDingbats };

// The characters a glyph name stands for; empty when it stands for none
// (".notdef", an unknown name, malformed hexadecimal digits). Each component
// of the name, in order:
//  - a name of the list (the Adobe Glyph List: "A", "Euro", "fi" -> U+FB01);
//  - "uni" followed by one or more groups of four hexadecimal digits, each
//    group one character; a group in U+D800..U+DFFF makes the component give
//    nothing, unless a high and a low surrogate follow one another, which
//    give the character they encode;
//  - "u" followed by four to six hexadecimal digits: one character up to
//    U+10FFFF, not a surrogate;
//  - a name of the TeX glyph list that the Adobe one lacks ("square" ->
//    U+25A1), as TeX's bitmap fonts name their glyphs;
//  - anything else gives nothing, and the other components still count.
// Hexadecimal digits may be of either case (the naming rules ask for
// upper case; writers do not all follow it). Work is linear in the length
// of the name; nothing is allocated (but for an index of each list, built
// once on first use).
GlyphNameText glyph_name_to_unicode(std::string_view name, GlyphList list = GlyphList::kAdobe);

}  // namespace tressa::fonts

#endif  // TRESSA_FONTS_GLYPH_LIST_H_
