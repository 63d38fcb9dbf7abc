/*
 * Decodes hex digits byte by byte. hex_digit_value maps one digit, and append_hex_digits pairs the
 * digits into bytes, keeping a pending high digit in `high` across iterations.
 */
#include "base/hex_digits.h"

namespace tressa::base {

int hex_digit_value(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  // Setting bit 0x20 folds 'A' to 'F' onto 'a' to 'f'; e.g. 'C' (0x43) becomes 'c' (0x63), which
  // gives 12.
  const unsigned char lower = c | 0x20;
  if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
  return -1;
}

size_t append_hex_digits(std::string_view data, size_t pos, std::string& out, size_t max_size) {
  int high = -1;
  while (pos < data.size() && out.size() < max_size) {
    const unsigned char c = static_cast<unsigned char>(data[pos++]);
    if (c == '>') break;
    const int digit = hex_digit_value(c);
    if (digit < 0) continue;  // white space and other bytes are skipped
    if (high < 0) {
      high = digit;
    } else {
      out.push_back(static_cast<char>(high * 16 + digit));
      high = -1;
    }
  }
  if (high >= 0 && out.size() < max_size) out.push_back(static_cast<char>(high * 16));
  return pos;
}

}  // namespace tressa::base
