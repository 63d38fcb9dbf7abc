/*
 * Decodes ASCIIHex data by handing it to base::append_hex_digits with the output capped.
 */
#include "filters/ascii_hex.h"

#include <algorithm>

#include "base/hex_digits.h"

namespace tressa::filters {

std::string ascii_hex_decode(std::string_view data, size_t max_output) {
  std::string out;
  out.reserve(std::min(data.size() / 2 + 1, max_output));
  base::append_hex_digits(data, 0, out, max_output);
  return out;
}

}  // namespace tressa::filters
