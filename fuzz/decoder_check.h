// The check shared by the fuzz targets of the capped stream decoders: a
// decoder given a smaller output cap must give exactly the first bytes of what
// it gives with a larger one, and never more than its cap. The first two bytes
// of the input choose the smaller cap near a power of two (where output
// buffers grow), the rest is the encoded data.
#ifndef TRESSA_FUZZ_DECODER_CHECK_H_
#define TRESSA_FUZZ_DECODER_CHECK_H_

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_input.h"

namespace tressa::fuzz {

// The larger cap: big enough for any small input to decode in full, small
// enough that a bomb costs little.
inline constexpr size_t kLargeDecodeCap = size_t{1} << 22;

// `decode(data, cap)` is the decoder under test.
template <typename Decode>
void check_capped_decode(FuzzInput& input, Decode decode) {
  const size_t near = size_t{1} << (input.take_byte() % 23);
  const size_t cap = near - 1 + input.take_byte() % 3;
  const std::string_view data = input.rest();
  const std::string full = decode(data, kLargeDecodeCap);
  const std::string capped = decode(data, cap);
  if (full.size() > kLargeDecodeCap || capped.size() > cap) std::abort();
  if (std::string_view(full).substr(0, cap) != capped) std::abort();
}

}  // namespace tressa::fuzz

#endif  // TRESSA_FUZZ_DECODER_CHECK_H_
