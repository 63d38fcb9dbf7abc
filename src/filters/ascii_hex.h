// ASCIIHexDecode: pairs of hex digits to bytes.
#ifndef TRESSA_FILTERS_ASCII_HEX_H_
#define TRESSA_FILTERS_ASCII_HEX_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "filters/flate.h"

namespace tressa::filters {

// Decodes hex digit pairs up to the first '>' or the end of the data, at most
// `max_output` bytes. White space, and any other byte that is not a hex digit,
// is skipped (a stray byte costs nothing; the data around it still decodes); an
// odd last digit counts as followed by 0.
std::string ascii_hex_decode(std::string_view data, size_t max_output = kMaxInflatedSize);

}  // namespace tressa::filters

#endif  // TRESSA_FILTERS_ASCII_HEX_H_
