/*
 * Tests for the ASCII85 decoder: fixed inputs with their expected bytes, round trips through the
 * test encoder for every last-group length, and a flood of 'z' bytes stopped by the output cap.
 */
#include "filters/ascii85.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "testing/filter_encoders.h"
#include "testing/sample_bytes.h"

namespace tressa::filters {
namespace {

using testing::ascii85_encode;

using namespace std::string_view_literals;

TEST(Ascii85Decode, Cases) {
  struct Case {
    std::string_view what, data, decoded;
    // The default of SIZE_MAX means that only the last two cases limit the output.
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
  // As the cases show, a bad group, a 'z' inside a group, or a lone last digit ends decoding and
  // keeps the earlier output. A cap of 5 over two 'z' groups gives 4 bytes, then 1 byte of the
  // second group.
  for (const Case& c : cases) {
    EXPECT_EQ(ascii85_decode(c.data, c.max_output), c.decoded) << c.what;
  }
}

TEST(Ascii85Decode, RoundTripsEveryLastGroupLength) {
  for (size_t size = 0; size <= 13; ++size) {
    std::string data = testing::sample_bytes(size, static_cast<uint32_t>(size));
    // From size 8 up, bytes 4 to 7 are zeroed so the encoder writes a 'z'. Sizes 0 to 13 give
    // every remainder modulo four.
    if (size >= 8) data.replace(4, 4, 4, '\0');  // a 'z' group
    EXPECT_EQ(ascii85_decode(ascii85_encode(data)), data) << size;
  }
  const std::string large = testing::sample_bytes(100000, 7);
  EXPECT_EQ(ascii85_decode(ascii85_encode(large)), large);
}

TEST(Ascii85Decode, ZeroGroupsStopAtTheCap) {
  // Each 'z' is four bytes out for one in.
  const std::string bomb(1 << 20, 'z');
  // One MiB of 'z' would decode to 4 MiB. The cap of 1001 is not a multiple of four, so the last
  // group is cut after one byte.
  EXPECT_EQ(ascii85_decode(bomb, 1001), std::string(1001, '\0'));
}

}  // namespace
}  // namespace tressa::filters
