#include "filters/ascii85.h"

#include <algorithm>
#include <cstdint>

namespace tressa::filters {
namespace {

// Appends the first `count` big-endian bytes of `word`, as many as the cap
// allows; false once the output is full.
bool append_word(std::string& out, uint32_t word, int count, size_t max_output) {
  for (int i = 0; i < count; ++i) {
    if (out.size() >= max_output) return false;
    out.push_back(static_cast<char>(word >> (24 - 8 * i)));
  }
  return out.size() < max_output;
}

}  // namespace

std::string ascii85_decode(std::string_view data, size_t max_output) {
  std::string out;
  out.reserve(std::min(data.size() / 5 * 4 + 4, max_output));
  size_t pos = 0;
  while (pos < data.size() && static_cast<unsigned char>(data[pos]) <= ' ') ++pos;
  if (data.substr(pos, 2) == "<~") pos += 2;
  uint64_t value = 0;  // at most 85^5 - 1
  int digits = 0;
  for (; pos < data.size(); ++pos) {
    char c = data[pos];
    if (c >= '!' && c <= 'u') {
      value = value * 85 + static_cast<uint64_t>(c - '!');
      if (++digits < 5) continue;
      if (value > UINT32_MAX) return out;
      if (!append_word(out, static_cast<uint32_t>(value), 4, max_output)) return out;
      value = 0;
      digits = 0;
    } else if (c == 'z') {
      if (digits != 0) return out;
      if (!append_word(out, 0, 4, max_output)) return out;
    } else if (c == '~') {
      break;
    }  // white space and any other byte are skipped
  }
  if (digits < 2) return out;  // a lone digit carries no whole byte
  // The missing digits count as the highest digit, 'u'.
  for (int i = digits; i < 5; ++i) value = value * 85 + 84;
  if (value <= UINT32_MAX) append_word(out, static_cast<uint32_t>(value), digits - 1, max_output);
  return out;
}

}  // namespace tressa::filters
