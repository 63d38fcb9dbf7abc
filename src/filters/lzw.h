// LZWDecode: the variable-width (9 to 12 bit) LZW code of PDF and TIFF.
#ifndef TRESSA_FILTERS_LZW_H_
#define TRESSA_FILTERS_LZW_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "filters/flate.h"

namespace tressa::filters {

// Decodes most-significant-bit-first codes: 0-255 are the bytes, 256 clears
// the table, 257 ends the data, 258 and up are table entries (at most 4096).
// The code width grows from 9 to 12 bits one code earlier with `early_change`
// (the PDF default, EarlyChange 1) than without (EarlyChange 0); once the table
// is full it stays at 12 bits and no entries are added until a clear code.
// Output stops at `max_output` bytes, at the end code, at the end of the data,
// or at a damaged code (one not yet in the table): the bytes decoded before it
// are the result.
std::string lzw_decode(std::string_view data, bool early_change = true,
                       size_t max_output = kMaxInflatedSize);

}  // namespace tressa::filters

#endif  // TRESSA_FILTERS_LZW_H_
