// zlib (RFC 1950/1951) inflate that never fails: when the data is damaged, the
// output produced before the damage is the result.
#ifndef TRESSA_FILTERS_FLATE_H_
#define TRESSA_FILTERS_FLATE_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace tressa::filters {

// The largest output one inflate produces; a decompression bomb stops here.
inline constexpr size_t kMaxInflatedSize = size_t{1} << 30;  // 1 GiB

std::string flate_decode(std::string_view data, size_t max_output = kMaxInflatedSize);

}  // namespace tressa::filters

#endif  // TRESSA_FILTERS_FLATE_H_
