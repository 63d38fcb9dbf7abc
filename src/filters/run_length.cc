/*
 * Decodes run-length data into a string capped at max_output; each pass reads one length byte,
 * then copies a literal run or repeats one byte.
 */
#include "filters/run_length.h"

#include <algorithm>
#include <cstdint>

namespace tressa::filters {

std::string run_length_decode(std::string_view data, size_t max_output) {
  std::string out;
  out.reserve(std::min(data.size(), max_output));
  size_t pos = 0;
  while (pos < data.size() && out.size() < max_output) {
    const uint8_t n = static_cast<uint8_t>(data[pos++]);
    if (n == 128) break;
    const size_t room = max_output - out.size();
    if (n < 128) {
      const size_t count = std::min({size_t{n} + 1, data.size() - pos, room});
      out.append(data.substr(pos, count));
      // Skips the full declared run even when fewer bytes were copied, so a run cut short leaves
      // pos at or past the end and ends the loop.
      pos += size_t{n} + 1;
    } else {
      if (pos == data.size()) break;
      // A repeat count of 257 - n gives 128 copies for n 129 and 2 for n 255.
      out.append(std::min(size_t{257} - n, room), data[pos++]);
    }
  }
  return out;
}

}  // namespace tressa::filters
