// RunLengthDecode: byte runs, literal or repeated, as in PackBits.
#ifndef TRESSA_FILTERS_RUN_LENGTH_H_
#define TRESSA_FILTERS_RUN_LENGTH_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "filters/flate.h"

namespace tressa::filters {

// A length byte n of 0-127 copies the next n + 1 bytes, 129-255 repeats the
// next byte 257 - n times, and 128 ends the data. At most `max_output` bytes;
// a literal run cut off by the end of the data gives the bytes that are there.
std::string run_length_decode(std::string_view data, size_t max_output = kMaxInflatedSize);

}  // namespace tressa::filters

#endif  // TRESSA_FILTERS_RUN_LENGTH_H_
