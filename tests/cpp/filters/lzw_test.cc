#include "filters/lzw.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "testing/sample_bytes.h"

namespace tressa::filters {
namespace {

using namespace std::string_view_literals;

// Packs codes most significant bit first, each with its own width.
struct CodeWriter {
  std::string bytes;
  uint32_t pending = 0;
  int pending_bits = 0;

  void put(int code, int width) {
    pending = pending << width | static_cast<uint32_t>(code);
    pending_bits += width;
    while (pending_bits >= 8) {
      pending_bits -= 8;
      bytes.push_back(static_cast<char>(pending >> pending_bits));
    }
  }
  std::string finish() {
    if (pending_bits > 0) bytes.push_back(static_cast<char>(pending << (8 - pending_bits)));
    return bytes;
  }
};

// Nine-bit codes, as at the start of a table.
std::string nine_bit_codes(const std::vector<int>& codes) {
  CodeWriter writer;
  for (int code : codes) writer.put(code, 9);
  return writer.finish();
}

enum class WhenFull { Clear, Keep };

// An LZW encoder as PDF writers use it: a clear code first, the end code
// last; once the table is full it either clears it or keeps it unchanged.
std::string lzw_encode(std::string_view data, bool early_change, WhenFull when_full) {
  CodeWriter writer;
  std::map<std::pair<int, uint8_t>, int> table;
  int next = 258;
  int written = 0;  // codes since the last clear
  // The decoder adds an entry on every code but the first after a clear, so
  // it reads code k with the width for 258 + k - 1 entries.
  auto put = [&](int code) {
    const int decoder_next = std::min(258 + std::max(written - 1, 0), 4096);
    int width = 9;
    while (width < 12 && decoder_next + (early_change ? 1 : 0) >= (1 << width)) ++width;
    writer.put(code, width);
    ++written;
  };
  put(256);
  written = 0;
  int current = -1;
  for (char ch : data) {
    const uint8_t c = static_cast<uint8_t>(ch);
    if (current < 0) {
      current = c;
      continue;
    }
    auto found = table.find({current, c});
    if (found != table.end()) {
      current = found->second;
      continue;
    }
    put(current);
    if (next < 4096) table[{current, c}] = next++;
    if (next == 4096 && when_full == WhenFull::Clear) {
      put(256);
      table.clear();
      next = 258;
      written = 0;
    }
    current = c;
  }
  if (current >= 0) put(current);
  put(257);
  return writer.finish();
}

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
  EXPECT_EQ(lzw_decode(packed, true, 1001), std::string(1001, 'a'));
  EXPECT_EQ(lzw_decode(packed, true, 0), "");
}

}  // namespace
}  // namespace tressa::filters
