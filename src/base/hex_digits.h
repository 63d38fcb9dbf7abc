// Hex digits as PDF reads them: in name escapes, in hex strings and in
// ASCIIHexDecode data.
#ifndef TRESSA_BASE_HEX_DIGITS_H_
#define TRESSA_BASE_HEX_DIGITS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tressa::base {

// The value of a hex digit of either case, or -1 for any other byte.
int hex_digit_value(unsigned char c);

// Reads hex digits from data[pos...] until a '>' (consumed) or the end, and
// appends one byte per pair of digits to `out`; every other byte is skipped
// and an odd last digit counts as followed by 0. Stops early, without reading
// further, once `out` holds `max_size` bytes. Returns the position after the
// last byte read.
size_t append_hex_digits(std::string_view data, size_t pos, std::string& out,
                         size_t max_size = SIZE_MAX);

}  // namespace tressa::base

#endif  // TRESSA_BASE_HEX_DIGITS_H_
