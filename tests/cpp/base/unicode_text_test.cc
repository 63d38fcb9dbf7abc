// Character stepping, decoding and the White_Space property over UTF-8.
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
}

}  // namespace
}  // namespace tressa::base
