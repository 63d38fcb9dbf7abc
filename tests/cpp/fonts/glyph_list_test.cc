#include "fonts/glyph_list.h"

#include <gtest/gtest.h>

#include <string>

namespace tressa::fonts {
namespace {

std::u32string text_of(std::string_view name, GlyphList list = GlyphList::kAdobe) {
  return std::u32string(glyph_name_to_unicode(name, list).view());
}

TEST(GlyphNameToUnicode, ReadsNamesByTheGlyphListRules) {
  struct Case {
    std::string name;
    std::u32string text;
  };
  const Case cases[] = {
      // Names of the list, including the ligatures and several-character names.
      {"A", U"A"},
      {"Euro", U"\u20AC"},
      {"space", U" "},
      {"fi", U"\uFB01"},
      {"fl", U"\uFB02"},
      {"ff", U"\uFB00"},
      {"ffi", U"\uFB03"},
      {"ffl", U"\uFB04"},
      {"dalethatafpatah", U"\u05D3\u05B2"},
      {"afii10017", U"\u0410"},
      // Suffixes after the first "." are dropped.
      {"a.sc", U"a"},
      {"fi.alt.2", U"\uFB01"},
      {"f_i.liga", U"fi"},
      {".notdef", U""},
      {".", U""},
      // Ligature names: each component on its own, unknown ones give nothing.
      {"f_f_i", U"ffi"},
      {"T_h", U"Th"},
      {"A_unknownglyph_B", U"AB"},
      {"f__i", U"fi"},
      {"_", U""},
      {"uni0041_uni0042", U"AB"},
      // uni: groups of four digits, either case; a surrogate pair joins.
      {"uni0041", U"A"},
      {"uni00410042", U"AB"},
      {"uni00e9", U"\u00E9"},
      {"uniD83DDE00", U"\U0001F600"},
      {"uniFB01", U"\uFB01"},
      // u: four to six digits, one scalar value.
      {"u1F600", U"\U0001F600"},
      {"u0041", U"A"},
      {"u10FFFF", U"\U0010FFFF"},
      // Unknown names and malformed digits give nothing.
      {"", U""},
      {"notaglyphname", U""},
      {"uni", U""},
      {"uni004", U""},
      {"uni00411", U""},
      {"uni004G", U""},
      {"uni0041004G", U""},  // one bad group spoils the component
      {"uniD800", U""},
      {"uniDC00D800", U""},
      {"uniD83D0041", U""},
      {"u041", U""},
      {"u1234567", U""},
      {"u110000", U""},
      {"uD800", U""},
      {"u12G4", U""},
      {"u+0041", U""},
      {"Uni0041", U""},
      // Zapf Dingbats names mean nothing outside that font.
      {"a1", U""},
      // Names of TeX fonts the Adobe list lacks; where both lists have a
      // name, the Adobe reading stands, and a private-use TeX reading gives
      // way to its plain one.
      {"square", U"\u25A1"},
      {"triangle", U"\u25B3"},
      {"square_triangle", U"\u25A1\u25B3"},
      {"Delta", U"\u2206"},
      {"FFsmall", U"ff"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text_of(c.name), c.text) << c.name;
  }
}

TEST(GlyphNameToUnicode, ZapfDingbatsListComesFirstForThatFont) {
  EXPECT_EQ(text_of("a1", GlyphList::kZapfDingbats), U"\u2701");
  EXPECT_EQ(text_of("a100", GlyphList::kZapfDingbats), U"\u275E");
  EXPECT_EQ(text_of("a191", GlyphList::kZapfDingbats), U"\u27BE");
  // Names the Zapf list lacks still read through the Adobe Glyph List.
  EXPECT_EQ(text_of("space", GlyphList::kZapfDingbats), U" ");
  EXPECT_EQ(text_of("uni2701", GlyphList::kZapfDingbats), U"\u2701");
  EXPECT_EQ(text_of("a1000", GlyphList::kZapfDingbats), U"");
}

TEST(GlyphNameToUnicode, HostileNamesStayBounded) {
  // Long ligatures keep their first kMaxGlyphNameChars characters.
  std::string many_parts;
  for (int i = 0; i < 100000; ++i) many_parts += "A_";
  EXPECT_EQ(text_of(many_parts), std::u32string(kMaxGlyphNameChars, U'A'));

  std::string long_uni = "uni";
  for (int i = 0; i < 100000; ++i) long_uni += "0042";
  EXPECT_EQ(text_of(long_uni), std::u32string(kMaxGlyphNameChars, U'B'));
  // A bad group at the very end still spoils the whole component.
  EXPECT_EQ(text_of(long_uni + "D800"), U"");

  EXPECT_EQ(text_of(std::string(1 << 20, 'z')), U"");
  EXPECT_EQ(text_of(std::string(1 << 20, '_')), U"");
  EXPECT_EQ(text_of("u" + std::string(1 << 20, '0')), U"");
  EXPECT_EQ(text_of(std::string("f\0i", 3)), U"");
}

}  // namespace
}  // namespace tressa::fonts
