#include "filters/ascii85.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "testing/sample_bytes.h"

namespace tressa::filters {
namespace {

using namespace std::string_view_literals;

// ASCII85 with 'z' for zero groups and the "~>" end, as PDF writers make it.
std::string ascii85_encode(std::string_view data) {
  std::string out;
  for (size_t i = 0; i < data.size(); i += 4) {
    const size_t n = std::min<size_t>(4, data.size() - i);
    uint32_t word = 0;
    for (size_t k = 0; k < 4; ++k) {
      word = word << 8 | (k < n ? static_cast<uint8_t>(data[i + k]) : 0);
    }
    if (n == 4 && word == 0) {
      out.push_back('z');
      continue;
    }
    char digits[5];
    for (int k = 4; k >= 0; --k, word /= 85) digits[k] = static_cast<char>('!' + word % 85);
    out.append(digits, n + 1);
  }
  return out + "~>";
}

TEST(Ascii85Decode, Cases) {
  struct Case {
    std::string_view what, data, decoded;
    size_t max_output = SIZE_MAX;
  };
  // The first four were made by Python's base64.a85encode(..., adobe=True).
  const Case cases[] = {
      {"groups, partial last group", "<~87cURD_*#TDfTZ)+TMKB!-DX`C]~>",
       "Hello, world!\0\0\0\0tail"sv},
      {"largest group", "<~s8W-!!!~>", "\xff\xff\xff\xff\0"sv},
      {"two-digit last group", "<~@:B~>", "ab"},
      {"three-digit last group", "<~@:E^~>", "abc"},
      {"'z' between groups", "z87cURz~>", "\0\0\0\0Hell\0\0\0\0"sv},
      {"white space and stray bytes", " \n<~8 7\r\ncU{R}\t~>", "Hell"},
      {"'~' ends the data", "87cUR~@:E^", "Hell"},
      {"no end marker", "87cUR@:E^", "Hellabc"},
      {"a lone last digit", "87cUR@~>", "Hell"},
      {"'z' inside a group ends", "87cUR@:zE^", "Hell"},
      {"a group over 32 bits ends", "87cURs8W-\"@:E^", "Hell"},
      {"a padded group over 32 bits", "87cURuu~>", "Hell"},
      {"empty", "", ""},
      {"cap inside a group", "87cUR", "He", 2},
      {"cap inside a 'z'", "zz", "\0\0\0\0\0"sv, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ascii85_decode(c.data, c.max_output), c.decoded) << c.what;
  }
}

TEST(Ascii85Decode, RoundTripsEveryLastGroupLength) {
  for (size_t size = 0; size <= 13; ++size) {
    std::string data = testing::sample_bytes(size, static_cast<uint32_t>(size));
    if (size >= 8) data.replace(4, 4, 4, '\0');  // a 'z' group
    EXPECT_EQ(ascii85_decode(ascii85_encode(data)), data) << size;
  }
  const std::string large = testing::sample_bytes(100000, 7);
  EXPECT_EQ(ascii85_decode(ascii85_encode(large)), large);
}

TEST(Ascii85Decode, ZeroGroupsStopAtTheCap) {
  // Each 'z' is four bytes out for one in.
  const std::string bomb(1 << 20, 'z');
  EXPECT_EQ(ascii85_decode(bomb, 1001), std::string(1001, '\0'));
}

}  // namespace
}  // namespace tressa::filters
