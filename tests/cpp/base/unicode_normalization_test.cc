// Decomposition, canonical ordering and composition over the compiled-in
// tables, at the cases UAX #15 singles out.
#include "base/unicode_normalization.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tressa::base {
namespace {

// The code points of `text`, for readable failures.
std::string codes(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) out += std::to_string(static_cast<uint32_t>(c)) + " ";
  return out;
}

TEST(UnicodeNormalization, CompatibilityDecompositionOfOneCharacter) {
  const std::vector<std::pair<char32_t, std::u32string>> cases = {
      {0xFB00, U"ff"},
      {0xFB01, U"fi"},
      {0xFB02, U"fl"},
      {0xFB03, U"ffi"},
      {0xFB04, U"ffl"},
      {0xFB05, U"st"},  // long s t: ſ decomposes on to s
      {0xFB06, U"st"},
      {0xAC00, U"\u1100\u1161"},        // Hangul LV
      {0xAC01, U"\u1100\u1161\u11A8"},  // Hangul LVT
      {0xD7A3, U"\u1112\u1175\u11C2"},  // the last syllable
      {0xD7A4, U"\uD7A4"},              // after the syllables
      {0x1E9B, U"s\u0307"},             // ẛ: its long s decomposes on to s
      {0x00C5, U"A\u030A"},             // canonical
      {0x00BD, U"1\u20442"},
      {0x2474, U"(1)"},
      {0xFDFA,
       U"\u0635\u0644\u0649 \u0627\u0644\u0644\u0647 \u0639\u0644\u064A\u0647 "
       U"\u0648\u0633\u0644\u0645"},  // the longest: 18 characters
      {0x1D15F, U"\U0001D158\U0001D165"},
      {U'A', U"A"},
      {0x110000, std::u32string(1, 0x110000)},
  };
  for (const auto& [c, expected] : cases) {
    std::u32string out;
    append_compatibility_decomposition(c, out);
    EXPECT_EQ(out, expected) << std::hex << static_cast<uint32_t>(c);
  }
}

TEST(UnicodeNormalization, CombiningClasses) {
  EXPECT_EQ(canonical_combining_class(U'a'), 0);
  EXPECT_EQ(canonical_combining_class(0x0301), 230);
  EXPECT_EQ(canonical_combining_class(0x0323), 220);
  EXPECT_EQ(canonical_combining_class(0x05B0), 10);
  EXPECT_EQ(canonical_combining_class(0x0F71), 129);
  EXPECT_EQ(canonical_combining_class(0x1E94A), 7);
  EXPECT_EQ(canonical_combining_class(0x110000), 0);
}

TEST(UnicodeNormalization, NfkdOrdersMarksByClassKeepingEqualOnes) {
  EXPECT_EQ(nfkd(U"a\u0301\u0323"), U"a\u0323\u0301");
  EXPECT_EQ(nfkd(U"a\u0301\u0300\u0323"), U"a\u0323\u0301\u0300");
  EXPECT_EQ(nfkd(U"\u1E69"), U"s\u0323\u0307");
  // A starter ends a run: the marks after it do not move before it.
  EXPECT_EQ(nfkd(U"\u0301b\u0323"), U"\u0301b\u0323");
  EXPECT_EQ(nfkd(U""), U"");
}

TEST(UnicodeNormalization, Nfkc) {
  struct Case {
    const char* name;
    std::u32string given;
    std::u32string expected;
  };
  const Case cases[] = {
      {"combining accent", U"e\u0301", U"\u00E9"},
      {"angstrom sign (singleton)", U"\u212B", U"\u00C5"},
      {"jamo to syllable", U"\u1100\u1161\u11A8", U"\uAC01"},
      {"LV syllable and trailing jamo", U"\uAC00\u11A8", U"\uAC01"},
      {"two starters", U"\u0B47\u0B3E", U"\u0B4B"},
      {"through a mark of another class", U"a\u0323\u0302", U"\u1EAD"},
      {"reordered before composing", U"a\u0302\u0323", U"\u1EAD"},
      {"blocked by a mark of the same class", U"e\u0302\u0302", U"\u00EA\u0302"},
      {"composition exclusion", U"\u0958", U"\u0915\u093C"},
      {"non-starter first", U"\u0301a", U"\u0301a"},
      {"UAX 15 example", U"\u1E9B\u0323", U"\u1E69"},
      {"ligature", U"\uFB01", U"fi"},
      {"Roman numeral", U"\u2168", U"IX"},
      {"feminine ordinal", U"\u00AA", U"a"},
      {"fullwidth", U"\uFF21\uFF42", U"Ab"},
      {"corrected decomposition", U"\U0002F868", U"\u36FC"},
      {"empty", U"", U""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(codes(nfkc(c.given)), codes(c.expected)) << c.name;
  }
}

}  // namespace
}  // namespace tressa::base
