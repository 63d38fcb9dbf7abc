#include "filters/lzw.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace tressa::filters {
namespace {

constexpr int kClear = 256;
constexpr int kEnd = 257;
constexpr int kFirstEntry = 258;
constexpr int kTableSize = 4096;
constexpr int kMinWidth = 9;
constexpr int kMaxWidth = 12;

// Entry i is the string of entry prefix[i] followed by the byte last[i].
struct Table {
  std::array<uint16_t, kTableSize> prefix;
  std::array<uint16_t, kTableSize> length;
  std::array<uint8_t, kTableSize> first;
  std::array<uint8_t, kTableSize> last;
};

}  // namespace

std::string lzw_decode(std::string_view data, bool early_change, size_t max_output) {
  std::string out;
  out.reserve(std::min(data.size() * 2, max_output));
  Table table;
  for (int i = 0; i < 256; ++i) {
    table.prefix[i] = 0;
    table.length[i] = 1;
    table.first[i] = table.last[i] = static_cast<uint8_t>(i);
  }
  const int shift = early_change ? 1 : 0;
  int next = kFirstEntry;
  int width = kMinWidth;
  int previous = -1;  // the code before, none after a clear
  uint32_t bits = 0;  // the low `bit_count` bits are unread
  int bit_count = 0;
  size_t pos = 0;
  while (out.size() < max_output) {
    while (bit_count < width && pos < data.size()) {
      bits = (bits << 8) | static_cast<uint8_t>(data[pos++]);
      bit_count += 8;
    }
    if (bit_count < width) break;
    bit_count -= width;
    const int code = static_cast<int>((bits >> bit_count) & ((1u << width) - 1));
    if (code == kClear) {
      next = kFirstEntry;
      width = kMinWidth;
      previous = -1;
      continue;
    }
    if (code == kEnd) break;
    if (code > next || (code == next && previous < 0)) break;  // not in the table
    if (previous >= 0 && next < kTableSize) {
      // The entry the encoder made: the previous string and the first byte of
      // this one (which is the previous string's first byte when this code is
      // that very entry).
      table.prefix[next] = static_cast<uint16_t>(previous);
      table.length[next] = static_cast<uint16_t>(table.length[previous] + 1);
      table.first[next] = table.first[previous];
      table.last[next] = code < next ? table.first[code] : table.first[previous];
      ++next;
      if (width < kMaxWidth && next + shift >= (1 << width)) ++width;
    }
    // Writes the string back to front, dropping what lies beyond the cap.
    const size_t length = table.length[code];
    const size_t start = out.size();
    const size_t kept = std::min(length, max_output - start);
    out.resize(start + kept);
    int at = code;
    for (size_t i = length; i-- > 0;) {
      if (i < kept) out[start + i] = static_cast<char>(table.last[at]);
      at = table.prefix[at];
    }
    previous = code;
  }
  return out;
}

}  // namespace tressa::filters
