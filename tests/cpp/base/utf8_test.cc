/*
 * Checks the UTF-8 helpers: validation, lossy conversion, splitting off the first sequence, and
 * encoding single code points. The lossy and sequence tests share one rule: each maximal
 * ill-formed subpart becomes exactly one U+FFFD. A truncated but otherwise valid sequence
 * therefore costs one replacement, while a lead whose next byte is outside its allowed range
 * stands alone, and each following continuation byte is then replaced on its own. The encoder test
 * checks append_utf8, is_scalar_value and scalar_or_replacement against one another on the same
 * inputs.
 */
#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace tressa::base {
namespace {

TEST(Utf8, LossyConversionReplacesMaximalInvalidSubparts) {
  EXPECT_TRUE(is_valid_utf8("plain \xC3\xA9 \xF0\x9F\x98\x80"));
  EXPECT_FALSE(is_valid_utf8("\xC0\x80"));
  // The lead is replaced alone, and the byte that broke its sequence is kept as the ASCII
  // character it is.
  EXPECT_EQ(utf8_lossy("\xC3\x28"), "\xEF\xBF\xBD(");
  EXPECT_EQ(utf8_lossy("a\xE2\x82"), "a\xEF\xBF\xBD");  // truncated sequence: one U+FFFD
  EXPECT_EQ(utf8_lossy("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
  const std::string fffd = "\xEF\xBF\xBD";
  // Four replacements: the lead cannot take this second byte, so it and each of the three
  // continuation bytes is its own subpart.
  EXPECT_EQ(utf8_lossy("\xF4\x90\x80\x80"), fffd + fffd + fffd + fffd);  // above U+10FFFF
}

TEST(Utf8, FirstSequenceSpansACharacterOrAMaximalIllFormedSubpart) {
  struct Case {
    const char* bytes;
    char32_t ch;
    size_t size;
    bool well_formed;
  };
  const Case cases[] = {
      {"Ab", U'A', 1, true},
      {"\xC3\xA9", 0xE9, 2, true},
      {"\xE2\x82\xAC", 0x20AC, 3, true},
      {"\xF0\x9F\x98\x80", 0x1F600, 4, true},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true},
      {"\xEF\xBF\xBD", 0xFFFD, 3, true},  // a real U+FFFD
      {"\x80", 0xFFFD, 1, false},         // stray continuation byte
      {"\xC0\x80", 0xFFFD, 1, false},     // overlong lead
      {"\xC3", 0xFFFD, 1, false},         // truncated
      {"\xE2\x82", 0xFFFD, 2, false},
      {"\xF0\x9F\x98"
       "A",
       0xFFFD, 3, false},
      {"\xE0\x80\x80", 0xFFFD, 1, false},      // overlong: E0 needs A0..BF
      {"\xED\xA0\x80", 0xFFFD, 1, false},      // surrogate: ED needs 80..9F
      {"\xF4\x90\x80\x80", 0xFFFD, 1, false},  // above U+10FFFF
      {"\xF5\x80", 0xFFFD, 1, false},
  };
  // size is the number of bytes consumed, so a caller stepping by size skips a whole ill-formed
  // subpart at once. well_formed tells a real U+FFFD, which has the same ch, from a replacement.
  for (const Case& c : cases) {
    const Utf8Sequence s = first_utf8_sequence(c.bytes);
    EXPECT_EQ(s.ch, c.ch) << c.bytes;
    EXPECT_EQ(s.size, c.size) << c.bytes;
    EXPECT_EQ(s.well_formed, c.well_formed) << c.bytes;
  }
}

TEST(Utf8, EncoderWritesScalarValuesAndReplacesTheRest) {
  struct Case {
    char32_t c;
    const char* utf8;
  };
  const Case cases[] = {
      {0x41, "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xD7FF, "\xED\x9F\xBF"},
      {0xD800, "\xEF\xBF\xBD"},  // surrogates are not scalar values
      {0xDFFF, "\xEF\xBF\xBD"},
      {0xE000, "\xEE\x80\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0x110000, "\xEF\xBF\xBD"},  // beyond Unicode
      {0xFFFFFFFF, "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    std::string out;
    append_utf8(out, c.c);
    EXPECT_EQ(out, c.utf8) << std::hex << static_cast<uint32_t>(c.c);
    EXPECT_TRUE(is_valid_utf8(out));
    // This holds only because no case encodes U+FFFD itself; such a case would produce the
    // replacement bytes from a scalar value.
    EXPECT_EQ(is_scalar_value(c.c), out != "\xEF\xBF\xBD")
        << std::hex << static_cast<uint32_t>(c.c);
    EXPECT_EQ(scalar_or_replacement(c.c), is_scalar_value(c.c) ? c.c : kReplacementCharacter);
  }
  EXPECT_EQ(to_utf8(U"a\u00E9\U0001F600"), "a\xC3\xA9\xF0\x9F\x98\x80");
  // A lone surrogate inside a u32string is replaced rather than encoded, so the output stays valid
  // UTF-8.
  EXPECT_EQ(to_utf8(std::u32string{U'x', char32_t{0xDC00}}), "x\xEF\xBF\xBD");
}

}  // namespace
}  // namespace tressa::base
