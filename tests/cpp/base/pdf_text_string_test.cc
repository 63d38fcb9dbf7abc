// PDF text strings: the three encodings and damaged UTF-16; UTF-16BE on its
// own, strict and lossy.
#include "base/pdf_text_string.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/utf16.h"

namespace tressa::base {
namespace {

using namespace std::string_literals;

// The leading bytes pick the decoding: the UTF-16BE mark, the UTF-8 mark, or else PDFDocEncoding.
// Damage never fails the call; each unpaired surrogate, dangling byte, bad UTF-8 part or undefined
// code becomes one U+FFFD, and a mark with nothing after it gives empty text.
TEST(PdfTextString, EncodingsByByteOrderMark) {
  struct Case {
    std::string bytes;
    std::u32string text;
  };
  const Case cases[] = {
      {"\xFE\xFF\x00\x41\x00\x6C\x00\xE9"s, U"Al\u00E9"},
      {"\xFE\xFF\xD8\x3D\xDE\x00"s, U"\U0001F600"},  // surrogate pair
      {"\xFE\xFF\xD8\x3D\x00\x41"s,
       U"\uFFFD"
       U"A"},                                     // unpaired lead
      {"\xFE\xFF\xDC\x00\x00\x41"s, U"\uFFFDA"},  // unpaired trail
      {"\xFE\xFF\x00\x41\x00"s, U"A\uFFFD"},      // odd length
      {"\xFE\xFF"s, U""},                         // only the mark
      {"\xEF\xBB\xBF"
       "Caf\xC3\xA9"s,
       U"Caf\u00E9"},                                                // UTF-8
      {"\xEF\xBB\xBF\xC3\xA9\xFF"s, U"\u00E9\uFFFD"},                // damaged UTF-8
      {"Caf\xE9\r\nx"s, U"Caf\u00E9\r\nx"},                          // PDFDocEncoding, Latin-1 part
      {"\x80\x93\xA0\x18"s, U"\u2022\uFB01\u20AC\u02D8"},            // its own glyphs
      {"\x7F\x00\x01\x9F\xAD"s, U"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},  // undefined codes
  };
  for (const Case& c : cases) {
    // The raw bytes name the failing case, since several expectations look alike.
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(decode_pdf_text_string(c.bytes), c.text);
  }
}

// The limit counts decoded characters, not bytes: with a limit of 2 the surrogate pair counts as
// one, and a limit of 1 on the odd-length input stops before the dangling byte could become
// U+FFFD.
TEST(PdfTextString, DecodingStopsAtTheCharacterLimit) {
  EXPECT_EQ(decode_pdf_text_string("abcdef", 3), U"abc");
  EXPECT_EQ(decode_pdf_text_string("\xFE\xFF\x00\x41\xD8\x3D\xDE\x00\x00\x42"s, 2), U"A\U0001F600");
  EXPECT_EQ(decode_pdf_text_string("\xFE\xFF\x00\x41\x00"s, 1), U"A");
  EXPECT_EQ(decode_pdf_text_string("\xEF\xBB\xBF\xC3\xA9\xC3\xA9\xC3\xA9"s, 2), U"\u00E9\u00E9");
  EXPECT_EQ(decode_pdf_text_string("abc", 0), U"");
}

// Unlike decode_pdf_text_string, this is strict: empty input, odd length or any unpaired
// surrogate, lead or trail, gives nullopt instead of replacements, while a U+FFFD code unit
// present in the input is accepted as text.
TEST(Utf16beToString, DecodesPairsAndRejectsUnpairedSurrogates) {
  EXPECT_EQ(utf16be_to_string("\x00\x41\x00\x42"s), U"AB");
  EXPECT_EQ(utf16be_to_string("\xD8\x35\xDC\x00"s), U"\U0001D400");
  EXPECT_EQ(utf16be_to_string("\xFF\xFD"), U"\uFFFD");
  EXPECT_EQ(utf16be_to_string(""), std::nullopt);
  EXPECT_EQ(utf16be_to_string("\x00\x41\x00"s), std::nullopt);
  EXPECT_EQ(utf16be_to_string("\xD8\x35"), std::nullopt);
  EXPECT_EQ(utf16be_to_string("\xDC\x00\x00\x41"s), std::nullopt);
  EXPECT_EQ(utf16be_to_string("\xD8\x35\x00\x41"s), std::nullopt);
}

}  // namespace
}  // namespace tressa::base
