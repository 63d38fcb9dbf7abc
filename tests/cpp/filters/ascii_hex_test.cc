/*
 * Tests for the ASCII hex decoder: how it treats white space, stray bytes, the '>' end marker, an
 * odd final digit and the output cap, plus a round trip of all 256 byte values.
 */
#include "filters/ascii_hex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace tressa::filters {
namespace {

using namespace std::string_view_literals;

TEST(AsciiHexDecode, Cases) {
  struct Case {
    std::string_view what, data, decoded;
    size_t max_output = SIZE_MAX;
  };
  // An odd last digit is padded with zero, so "414" gives 'A' then 0x40. A cap of 1 stops before
  // that padded byte.
  const Case cases[] = {
      {"digits of either case", "48656c6C6F", "Hello"},
      {"white space anywhere", " 4 8\n65\t6c\r6c\f6f\0"sv, "Hello"},
      {"'>' ends the data", "4142>4344", "AB"},
      {"odd last digit before '>'", "414>", "A@"},
      {"odd last digit at the end", "41 4", "A@"},
      {"other bytes are skipped", "4x1G4~2", "AB"},
      {"empty", "", ""},
      {"only the end", ">", ""},
      {"cap", "41424344", "AB", 2},
      {"cap before an odd digit", "414", "A", 1},
      {"zero cap", "4142", "", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ascii_hex_decode(c.data, c.max_output), c.decoded) << c.what;
  }
}

TEST(AsciiHexDecode, EveryByteValueRoundTrips) {
  std::string bytes;
  std::string hex;  // as binascii.hexlify writes it, in lines of 64 digits
  // The high nibble is written in lower case and the low nibble in upper case, so both cases are
  // decoded. A newline follows every 32 bytes, which is 64 digits.
  for (int b = 0; b < 256; ++b) {
    bytes.push_back(static_cast<char>(b));
    hex.push_back("0123456789abcdef"[b >> 4]);
    hex.push_back("0123456789ABCDEF"[b & 15]);
    if (b % 32 == 31) hex.push_back('\n');
  }
  // The '>' at the end marks where the data stops.
  EXPECT_EQ(ascii_hex_decode(hex + ">"), bytes);
}

}  // namespace
}  // namespace tressa::filters
