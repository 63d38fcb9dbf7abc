/*
 * Checks lzw_decode against the test encoder for both EarlyChange settings and both full-table
 * policies, a mismatch between encoder and decoder settings, damaged streams whose output ends at
 * the first bad code, and output caps under hostile input. Every damaged or cut stream still
 * yields a prefix of the data.
 */
#include "filters/lzw.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "testing/filter_encoders.h"
#include "testing/sample_bytes.h"

namespace tressa::filters {
namespace {

using testing::lzw_encode;
using testing::nine_bit_codes;
using testing::WhenFull;

using namespace std::string_view_literals;

TEST(LzwDecode, ExampleOfTheFileFormat) {
  // "-----A---B" with EarlyChange 1, the worked example of the PDF format.
  EXPECT_EQ(lzw_decode("\x80\x0b\x60\x50\x22\x0c\x0c\x85\x01"sv), "-----A---B");
}

TEST(LzwDecode, RoundTrips) {
  struct Case {
    const char* what;
    std::string data;
  };
  const Case cases[] = {
      {"empty", ""},
      {"one byte", "x"},
      {"text", "BT /F1 12 Tf 72 712 Td (Hello, world) Tj ET BT /F1 12 Tf (Hello) Tj ET"},
      {"a long run (codes defined by their own use)", std::string(100000, 'a')},
      {"text-like data through many table fills", testing::sample_bytes(300000, 1, 12)},
      {"random bytes", testing::sample_bytes(50000, 2)},
  };
  // Each case is encoded and decoded four ways, with both EarlyChange settings and both full-table
  // policies, and the decoder always gets the encoder's setting.
  for (const Case& c : cases) {
    for (bool early : {true, false}) {
      for (WhenFull full : {WhenFull::Clear, WhenFull::Keep}) {
        EXPECT_EQ(lzw_decode(lzw_encode(c.data, early, full), early), c.data)
            << c.what << " early " << early << " keep " << (full == WhenFull::Keep);
      }
    }
  }
}

TEST(LzwDecode, EarlyChangeMustMatchTheEncoder) {
  // Past 511 entries the code widths of the two settings differ.
  const std::string data = testing::sample_bytes(4000, 3, 16);
  EXPECT_NE(lzw_decode(lzw_encode(data, true, WhenFull::Clear), false), data);
  EXPECT_NE(lzw_decode(lzw_encode(data, false, WhenFull::Clear), true), data);
}

TEST(LzwDecode, DamageEndsTheOutput) {
  struct Case {
    const char* what;
    std::string data;
    std::string decoded;
  };
  // Codes follow the PDF LZW scheme: 256 clears the table, 257 ends the data, and 258 is the first
  // table entry. In the fifth case, 'A' then 'B' define 258 as "AB", so 258 decodes to "AB" and
  // the output is "ABAB". In the first, 300 lies beyond the table, so output stops at "AB".
  const Case cases[] = {
      {"a code not yet in the table", nine_bit_codes({256, 'A', 'B', 300, 'C'}), "AB"},
      {"the next code with no code before it", nine_bit_codes({256, 258, 'A'}), ""},
      {"the next code right after a clear", nine_bit_codes({'A', 256, 258}), "A"},
      {"the end code", nine_bit_codes({'A', 257, 'B'}), "A"},
      {"no clear code first, no end code", nine_bit_codes({'A', 'B', 258}), "ABAB"},
      {"a last code cut short", nine_bit_codes({'A', 'B'}).substr(0, 2), "A"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lzw_decode(c.data), c.decoded) << c.what;
  }
  // Cut anywhere, a stream gives a prefix of its data.
  const std::string data = testing::sample_bytes(20000, 4, 20);
  const std::string packed = lzw_encode(data, true, WhenFull::Clear);
  // Cuts at the first byte, a third of the way and one byte short of the end; only the prefix rule
  // is checked, not the length.
  for (size_t cut : {size_t{1}, packed.size() / 3, packed.size() - 1}) {
    std::string decoded = lzw_decode(packed.substr(0, cut));
    EXPECT_EQ(decoded, data.substr(0, decoded.size())) << cut;
  }
}

TEST(LzwDecode, HostileInputsStayBounded) {
  // Clear codes alone produce nothing and end with the data.
  std::vector<int> clears(100000, 256);
  clears.push_back('A');
  EXPECT_EQ(lzw_decode(nine_bit_codes(clears)), "A");
  // A long run is a bomb of growing strings: the cap holds inside a string.
  const std::string packed = lzw_encode(std::string(1 << 20, 'a'), true, WhenFull::Keep);
  // With a cap of 1001, output stops part way through one table string, and a cap of 0 gives
  // nothing.
  EXPECT_EQ(lzw_decode(packed, true, 1001), std::string(1001, 'a'));
  EXPECT_EQ(lzw_decode(packed, true, 0), "");
}

}  // namespace
}  // namespace tressa::filters
