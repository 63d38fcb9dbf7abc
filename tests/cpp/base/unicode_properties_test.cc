// The compiled-in character properties, at the characters where the
// derivation of each property from its sources could go wrong.
#include "base/unicode_properties.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tressa::base {
namespace {

using G = GeneralCategory;

TEST(UnicodeProperties, GeneralCategories) {
  const std::vector<std::pair<char32_t, G>> cases = {
      {U'A', G::kUppercaseLetter},
      {U'a', G::kLowercaseLetter},
      {0x01C5, G::kTitlecaseLetter},
      {0x02B0, G::kModifierLetter},
      {0x4E00, G::kOtherLetter},
      {0x9FFF, G::kOtherLetter},  // last of the block (15.0)
      {0x20000, G::kOtherLetter},
      {0xAC00, G::kOtherLetter},
      {0x0301, G::kNonspacingMark},
      {0x093E, G::kSpacingMark},
      {0x20DD, G::kEnclosingMark},
      {0x0663, G::kDecimalNumber},
      {0x2168, G::kLetterNumber},
      {0x00B2, G::kOtherNumber},
      {U'_', G::kConnectorPunctuation},
      {U'-', G::kDashPunctuation},
      {U'(', G::kOpenPunctuation},
      {U')', G::kClosePunctuation},
      {0x00AB, G::kInitialPunctuation},
      {0x00BB, G::kFinalPunctuation},
      {U'!', G::kOtherPunctuation},
      {U'+', G::kMathSymbol},
      {0x20AC, G::kCurrencySymbol},
      {U'^', G::kModifierSymbol},
      {0x00A9, G::kOtherSymbol},
      {0x00A0, G::kSpaceSeparator},
      {0x2028, G::kLineSeparator},
      {0x2029, G::kParagraphSeparator},
      {0x0007, G::kControl},
      {0x200B, G::kFormat},
      {0xD800, G::kSurrogate},
      {0xE000, G::kPrivateUse},
      {0x10FFFD, G::kPrivateUse},
      {0x0378, G::kUnassigned},
      {0xFFFF, G::kUnassigned},
      {0x10FFFF, G::kUnassigned},
      {0x110000, G::kUnassigned},
      {0xFFFFFFFF, G::kUnassigned},
      {0x11F00, G::kNonspacingMark},  // Kawi, new in Unicode 15.0
  };
  for (const auto& [c, category] : cases) {
    EXPECT_EQ(general_category(c), category) << std::hex << static_cast<uint32_t>(c);
  }
}

// Each property at characters outside the general categories it mostly
// follows: the Other_ lists of PropList.txt and Python's own readings.
TEST(UnicodeProperties, BinaryPropertiesBeyondTheirCategories) {
  struct Case {
    char32_t c;
    bool lowercase, uppercase, alphabetic, grapheme_extend;
  };
  const Case cases[] = {
      {U'a', true, false, true, false},
      {0x00AA, true, false, true, false},   // ª: Lo, Other_Lowercase
      {0x02B0, true, false, true, false},   // modifier letter small h: Lm
      {0x10FC, true, false, true, false},   // Georgian nar: Lowercase since 15.0
      {0x01C5, false, false, true, false},  // Dž: titlecase is neither
      {0x2160, false, true, true, false},   // Roman numeral one: Nl
      {0x24B6, false, true, true, false},   // Ⓐ: So, Other_Uppercase and Other_Alphabetic
      {0x24D0, true, false, true, false},   // ⓐ
      {0x093E, false, false, true, false},  // Devanagari vowel sign aa: Mc, alphabetic
      {0x0F82, false, false, true, true},   // Tibetan sign nyi zla naa da: alphabetic since 15.0
      {0x094D, false, false, false, true},  // Devanagari virama: Mn, not alphabetic
      {0x0301, false, false, false, true},
      {0x20DD, false, false, false, true},    // enclosing circle: Me
      {0x09BE, false, false, true, true},     // Bengali vowel sign aa: Mc, Other_Grapheme_Extend
      {0x200C, false, false, false, true},    // zero width non-joiner
      {0xFF9E, false, false, true, true},     // halfwidth katakana voiced sound mark: Lm
      {0x1F3FB, false, false, false, false},  // skin tone modifier: Sk
      {0x0663, false, false, false, false},
  };
  for (const Case& k : cases) {
    const CharProperties p = char_properties(k.c);
    EXPECT_EQ(p.lowercase, k.lowercase) << std::hex << static_cast<uint32_t>(k.c);
    EXPECT_EQ(p.uppercase, k.uppercase) << std::hex << static_cast<uint32_t>(k.c);
    EXPECT_EQ(p.alphabetic, k.alphabetic) << std::hex << static_cast<uint32_t>(k.c);
    EXPECT_EQ(p.grapheme_extend, k.grapheme_extend) << std::hex << static_cast<uint32_t>(k.c);
  }
}

TEST(UnicodeProperties, WhiteSpaceRangesAreExactlyTheProperty) {
  // U+001C..U+001F, which Python's isspace() counts, are not White_Space.
  const std::vector<CodePointRange> ranges =
      code_point_ranges([](const CharProperties& p) { return p.white_space; });
  const std::vector<std::pair<char32_t, char32_t>> expected = {
      {0x09, 0x0D},     {0x20, 0x20},     {0x85, 0x85},     {0xA0, 0xA0},     {0x1680, 0x1680},
      {0x2000, 0x200A}, {0x2028, 0x2029}, {0x202F, 0x202F}, {0x205F, 0x205F}, {0x3000, 0x3000},
  };
  ASSERT_EQ(ranges.size(), expected.size());
  for (size_t i = 0; i < ranges.size(); ++i) {
    EXPECT_EQ(ranges[i].first, expected[i].first) << i;
    EXPECT_EQ(ranges[i].last, expected[i].second) << i;
  }
  // Ranges run to the last code point and merge across runs.
  const std::vector<CodePointRange> all =
      code_point_ranges([](const CharProperties&) { return true; });
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].first, 0u);
  EXPECT_EQ(all[0].last, 0x10FFFFu);
}

TEST(UnicodeProperties, EastAsianWidthWithTheDefaultsOfUnassignedCodePoints) {
  using W = EastAsianWidth;
  const std::vector<std::pair<char32_t, W>> cases = {
      {U'A', W::kNarrow},      {0x00A1, W::kAmbiguous}, {0xFF61, W::kHalfwidth},
      {0x4E00, W::kWide},      {0xFF21, W::kFullwidth}, {0x0100, W::kNeutral},
      {0xE000, W::kAmbiguous}, {0x3FFFD, W::kWide},  // unassigned in plane 3: wide by default
      {0x2FFFE, W::kNeutral},                        // a noncharacter is not
      {0x0378, W::kNeutral},                         // unassigned elsewhere
  };
  for (const auto& [c, width] : cases) {
    EXPECT_EQ(char_properties(c).east_asian_width, width) << std::hex << static_cast<uint32_t>(c);
  }
}

TEST(UnicodeProperties, StrongDirectionWithTheDefaultsOfUnassignedCodePoints) {
  using D = StrongDirection;
  const std::vector<std::pair<char32_t, D>> cases = {
      {U'a', D::kLeftToRight},    {0x05D0, D::kRightToLeft},  // R
      {0x0627, D::kRightToLeft},                              // AL
      {U'1', D::kNone},           {0x0661, D::kNone},        {0x0301, D::kNone},
      {0xE000, D::kLeftToRight},  {0x0378, D::kLeftToRight},  // unassigned: L by default
      {0x05FF, D::kRightToLeft},                              // unassigned in the Hebrew block
      {0x1EFFF, D::kRightToLeft}, {0x20CF, D::kNone},         // unassigned currency symbol: ET
      {0xFDD0, D::kNone},                                     // noncharacter: BN
      {0xE0FFF, D::kNone},                                    // default ignorable: BN
  };
  for (const auto& [c, direction] : cases) {
    EXPECT_EQ(char_properties(c).direction, direction) << std::hex << static_cast<uint32_t>(c);
  }
}

TEST(UnicodeProperties, FullLowerCaseMappingOfOneCharacter) {
  const std::vector<std::pair<char32_t, std::u32string>> cases = {
      {U'A', U"a"},
      {U'a', U"a"},
      {U'1', U"1"},
      {0x0130, U"i\u0307"},  // İ: two characters
      {0x03A3, U"\u03C3"},   // Σ without context: never final
      {0x00DF, U"\u00DF"},
      {0x1E9E, U"\u00DF"},
      {0x212A, U"k"},  // Kelvin sign
      {0x01C5, U"\u01C6"},
      {0x0100, U"\u0101"},  // alternating pairs
      {0x0101, U"\u0101"},
      {0x012E, U"\u012F"},
      {0x2168, U"\u2178"},
      {0x24B6, U"\u24D0"},
      {0x10400, U"\U00010428"},
      {0x1E921, U"\U0001E943"},  // the last upper-case letter
      {0x110000, std::u32string(1, 0x110000)},
  };
  for (const auto& [c, lower] : cases) {
    std::u32string out;
    append_lowercase(c, out);
    EXPECT_EQ(out, lower) << std::hex << static_cast<uint32_t>(c);
  }
}

}  // namespace
}  // namespace tressa::base
