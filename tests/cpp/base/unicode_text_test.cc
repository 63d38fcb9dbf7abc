// Character stepping, counting, decoding, the White_Space property and the
// word-character test over UTF-8.
#include "base/unicode_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tressa::base {
namespace {

TEST(UnicodeText, WhiteSpaceIsTheUnicodeProperty) {
  for (char32_t c = 0; c < 0x80; ++c) {
    const bool expected = c == ' ' || (c >= 0x09 && c <= 0x0D);
    EXPECT_EQ(is_white_space(c), expected) << static_cast<uint32_t>(c);
  }
  for (char32_t c : {0x85, 0xA0, 0x1680, 0x2000, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000}) {
    EXPECT_TRUE(is_white_space(c)) << std::hex << static_cast<uint32_t>(c);
  }
  // Format characters and look-alikes are not white space.
  for (char32_t c : {0x1C, 0x7F, 0x200B, 0xFEFF, 0x180E, 0xFFFD, 0x110000}) {
    EXPECT_FALSE(is_white_space(c)) << std::hex << static_cast<uint32_t>(c);
  }
}

TEST(UnicodeText, DecodesAndTrimsMalformedTextSafely) {
  EXPECT_EQ(decode_utf8("a\xC3\xA9\xF0\x9F\x98\x80"), U"a\u00E9\U0001F600");
  // Each maximal ill-formed subpart is one U+FFFD.
  EXPECT_EQ(decode_utf8("\xE2\x82x\xED\xA0\x80"), U"\uFFFDx\uFFFD\uFFFD\uFFFD");
  EXPECT_EQ(decode_utf8(""), U"");
  EXPECT_EQ(next_char_offset("\xE2\x82x", 0), 2u);

  EXPECT_EQ(trim_white_space("\u3000\t a b\u2003\n"), "a b");
  EXPECT_EQ(trim_white_space(" \xE2\x82 "), "\xE2\x82");  // malformed bytes are kept
  EXPECT_EQ(trim_white_space("\xC2\x85\xC2\xA0"), "");
  EXPECT_EQ(trim_white_space("x\u200B"), "x\u200B");
  // White space after a stray byte is trimmed; the stray byte stays.
  EXPECT_EQ(trim_white_space("x\x80\u3000"), "x\x80");
  EXPECT_EQ(trim_white_space("x\xE3\x80\x80\x80"), "x\xE3\x80\x80\x80");  // U+3000, stray byte
}

TEST(UnicodeText, WordCharactersAreLettersMarksDigitsAndConnectors) {
  for (char32_t c :
       {U'a', U'Z', U'7', U'_', U'\u00E9', U'\u043F', U'\u4E2D', U'\u0301', U'\u0663', U'\u203F'}) {
    EXPECT_TRUE(is_word_char(c)) << static_cast<unsigned>(c);
  }
  for (char32_t c : {U' ', U'-', U'\n', U'\u00A0', U'\u3002', U'\u00BD', U'\uFFFD', U'\u20AC'}) {
    EXPECT_FALSE(is_word_char(c)) << static_cast<unsigned>(c);
  }
}

TEST(UnicodeText, CountsCharactersAsDecodingStepsThroughThem) {
  EXPECT_EQ(count_chars(""), 0u);
  EXPECT_EQ(count_chars("abc"), 3u);
  EXPECT_EQ(count_chars("\xC3\xA9t\xE4\xB8\xAD\xF0\x9F\x98\x80"), 4u);  // é t 中 😀
  // An ill-formed part counts once: a truncated 3-byte sequence, a stray
  // continuation byte.
  EXPECT_EQ(count_chars("\xE4\xB8"
                        "a\x80"),
            3u);
}

}  // namespace
}  // namespace tressa::base
