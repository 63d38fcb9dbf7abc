#include "base/unicode_text.h"

#include <gtest/gtest.h>

namespace tressa {
namespace {

TEST(UnicodeText, WordCharactersAreLettersMarksDigitsAndConnectors) {
  for (char32_t c :
       {U'a', U'Z', U'7', U'_', U'\u00E9', U'\u043F', U'\u4E2D', U'\u0301', U'\u0663', U'\u203F'}) {
    EXPECT_TRUE(base::is_word_char(c)) << static_cast<unsigned>(c);
  }
  for (char32_t c : {U' ', U'-', U'\n', U'\u00A0', U'\u3002', U'\u00BD', U'\uFFFD', U'\u20AC'}) {
    EXPECT_FALSE(base::is_word_char(c)) << static_cast<unsigned>(c);
  }
}

TEST(UnicodeText, CountsCharactersAsDecodingStepsThroughThem) {
  EXPECT_EQ(base::count_chars(""), 0u);
  EXPECT_EQ(base::count_chars("abc"), 3u);
  EXPECT_EQ(base::count_chars("\xC3\xA9t\xE4\xB8\xAD\xF0\x9F\x98\x80"), 4u);  // é t 中 😀
  // An ill-formed part counts once: a truncated 3-byte sequence, a stray
  // continuation byte.
  EXPECT_EQ(base::count_chars("\xE4\xB8"
                              "a\x80"),
            3u);
}

}  // namespace
}  // namespace tressa
