#include "base/pdf_text_string.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/utf16.h"

namespace tressa::base {
namespace {

using namespace std::string_literals;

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

TEST(DecodePdfTextString, ByteOrderMarksAndPdfDocEncoding) {
  const std::vector<std::pair<std::string, std::u32string>> cases = {
      {"fi", U"fi"},
      {"\x93", U"\uFB01"},                      // PDFDocEncoding fi
      {"\x80\xA0\x18", U"\u2022\u20AC\u02D8"},  // bullet, euro, breve
      {"a\x01\x7F\x9F\xAD"
       "b",
       U"ab"},                                                // undefined codes
      {"\xFE\xFF\x00\x41\xD8\x35\xDC\x00"s, U"A\U0001D400"},  // UTF-16BE
      {"\xFE\xFF\xDC\x00\x00\x41\x00"s, U"\uFFFDA"},          // lossy, odd byte dropped
      {"\xEF\xBB\xBF\xC3\xA9\xFF", U"\u00E9\uFFFD"},          // UTF-8
      {"", U""},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(decode_pdf_text_string(bytes), text) << bytes;
}

}  // namespace
}  // namespace tressa::base
