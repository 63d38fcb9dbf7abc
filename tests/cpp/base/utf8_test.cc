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

}  // namespace
}  // namespace tressa::base
