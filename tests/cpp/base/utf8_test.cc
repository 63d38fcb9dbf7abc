#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace tressa::base {
namespace {

TEST(Utf8, LossyConversionReplacesMaximalInvalidSubparts) {
  EXPECT_TRUE(is_valid_utf8("plain \xC3\xA9 \xF0\x9F\x98\x80"));
  EXPECT_FALSE(is_valid_utf8("\xC0\x80"));
  EXPECT_EQ(utf8_lossy("\xC3\x28"), "\xEF\xBF\xBD(");
  EXPECT_EQ(utf8_lossy("a\xE2\x82"), "a\xEF\xBF\xBD");  // truncated sequence: one U+FFFD
  EXPECT_EQ(utf8_lossy("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
  const std::string fffd = "\xEF\xBF\xBD";
  EXPECT_EQ(utf8_lossy("\xF4\x90\x80\x80"), fffd + fffd + fffd + fffd);  // above U+10FFFF
}

TEST(Utf8, AppendEncodesScalarValuesAndReplacesTheRest) {
  std::string out;
  for (char32_t c :
       {U'A', U'\u00E9', U'\u20AC', U'\U0001F600', char32_t{0xDC00}, char32_t{0x110000}}) {
    append_utf8(out, c);
  }
  EXPECT_EQ(out, "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
}  // namespace tressa::base
