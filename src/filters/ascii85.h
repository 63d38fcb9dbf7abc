// ASCII85Decode: groups of five base-85 digits to four bytes.
#ifndef TRESSA_FILTERS_ASCII85_H_
#define TRESSA_FILTERS_ASCII85_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "filters/flate.h"

namespace tressa::filters {

// Decodes base-85 digits ('!' to 'u') up to the first '~' (the "~>" end) or
// the end of the data, at most `max_output` bytes. 'z' between groups stands
// for four zero bytes; a final group of n digits (2 to 4) gives n - 1 bytes.
// A leading "<~" is skipped. White space and other bytes are skipped. A group
// whose value does not fit in 32 bits, or a 'z' inside a group, is damage:
// decoding ends there with the bytes of the complete groups before it.
std::string ascii85_decode(std::string_view data, size_t max_output = kMaxInflatedSize);

}  // namespace tressa::filters

#endif  // TRESSA_FILTERS_ASCII85_H_
