// Unicode character properties from the compiled-in character database
// (unicode_tables.h): general category, White_Space, Lowercase, Uppercase,
// Alphabetic, Grapheme_Extend, East_Asian_Width, the strong bidi direction
// and the lower-case mapping. Code points beyond U+10FFFF are unassigned.
#ifndef TRESSA_BASE_UNICODE_PROPERTIES_H_
#define TRESSA_BASE_UNICODE_PROPERTIES_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tressa::base {

// The general categories, in the order of the Unicode Standard's table.
enum class GeneralCategory : uint8_t {
  kUppercaseLetter,       // Lu
  kLowercaseLetter,       // Ll
  kTitlecaseLetter,       // Lt
  kModifierLetter,        // Lm
  kOtherLetter,           // Lo
  kNonspacingMark,        // Mn
  kSpacingMark,           // Mc
  kEnclosingMark,         // Me
  kDecimalNumber,         // Nd
  kLetterNumber,          // Nl
  kOtherNumber,           // No
  kConnectorPunctuation,  // Pc
  kDashPunctuation,       // Pd
  kOpenPunctuation,       // Ps
  kClosePunctuation,      // Pe
  kInitialPunctuation,    // Pi
  kFinalPunctuation,      // Pf
  kOtherPunctuation,      // Po
  kMathSymbol,            // Sm
  kCurrencySymbol,        // Sc
  kModifierSymbol,        // Sk
  kOtherSymbol,           // So
  kSpaceSeparator,        // Zs
  kLineSeparator,         // Zl
  kParagraphSeparator,    // Zp
  kControl,               // Cc
  kFormat,                // Cf
  kSurrogate,             // Cs
  kPrivateUse,            // Co
  kUnassigned,            // Cn
};

// A set of general categories, for tests such as "a letter or a mark".
using CategoryMask = uint32_t;
constexpr CategoryMask category_mask(GeneralCategory category) {
  return CategoryMask{1} << static_cast<int>(category);
}
// Lu, Ll, Lt, Lm and Lo.
inline constexpr CategoryMask kLetterCategories =
    category_mask(GeneralCategory::kOtherLetter) * 2 - 1;
// Mn, Mc and Me.
inline constexpr CategoryMask kMarkCategories = category_mask(GeneralCategory::kNonspacingMark) |
                                                category_mask(GeneralCategory::kSpacingMark) |
                                                category_mask(GeneralCategory::kEnclosingMark);
// Letters, marks, Nd and Pc: the word characters of the regex dialect
// (is_word_char of unicode_text.h).
inline constexpr CategoryMask kWordCategories =
    kLetterCategories | kMarkCategories | category_mask(GeneralCategory::kDecimalNumber) |
    category_mask(GeneralCategory::kConnectorPunctuation);

enum class EastAsianWidth : uint8_t {
  kNeutral,    // N
  kAmbiguous,  // A
  kHalfwidth,  // H
  kWide,       // W
  kFullwidth,  // F
  kNarrow,     // Na
};

// The direction a character forces on text around it, as the bidi check
// of stringprep reads it: bidi class L, or R and AL; none for the rest.
enum class StrongDirection : uint8_t { kNone, kLeftToRight, kRightToLeft };

// Everything the tables hold about one character.
struct CharProperties {
  GeneralCategory category = GeneralCategory::kUnassigned;
  bool white_space = false;
  bool lowercase = false;  // the Lowercase property (not only category Ll)
  bool uppercase = false;  // the Uppercase property (not only category Lu)
  bool alphabetic = false;
  bool grapheme_extend = false;
  EastAsianWidth east_asian_width = EastAsianWidth::kNeutral;
  StrongDirection direction = StrongDirection::kNone;
};

CharProperties char_properties(char32_t c);

inline GeneralCategory general_category(char32_t c) { return char_properties(c).category; }

// Whether the general category of `c` is in `mask`.
inline bool in_categories(char32_t c, CategoryMask mask) {
  return (category_mask(general_category(c)) & mask) != 0;
}

// Code points [first, last].
struct CodePointRange {
  char32_t first = 0;
  char32_t last = 0;
};

// The code points up to U+10FFFF whose properties pass `test`, as sorted
// ranges, adjacent ones merged.
std::vector<CodePointRange> code_point_ranges(
    const std::function<bool(const CharProperties&)>& test);

// Appends the full lower-case mapping of `c` alone, without context or
// language rules: U+0130 gives "i" + U+0307 and U+03A3 always U+03C3.
void append_lowercase(char32_t c, std::u32string& out);

}  // namespace tressa::base

#endif  // TRESSA_BASE_UNICODE_PROPERTIES_H_
