// BrotliDecode (RFC 7932) through the system's Brotli decoder.
#ifndef TRESSA_FILTERS_BROTLI_H_
#define TRESSA_FILTERS_BROTLI_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "filters/flate.h"

namespace tressa::filters {

// Decompresses a Brotli stream, at most `max_output` bytes: the decoder runs
// on a growing buffer that never exceeds the cap, so a bomb costs no more than
// the cap. Damaged or truncated data gives the output produced before the
// damage.
std::string brotli_decode(std::string_view data, size_t max_output = kMaxInflatedSize);

}  // namespace tressa::filters

#endif  // TRESSA_FILTERS_BROTLI_H_
