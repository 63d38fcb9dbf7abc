// Fuzz target: the LZW decoder under two output caps (decoder_check.h), with
// or without early change as the first byte chooses.
#include <cstdint>
#include <string_view>

#include "decoder_check.h"
#include "filters/lzw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tressa::fuzz::FuzzInput input(data, size);
  const bool early_change = (input.take_byte() & 1) == 0;
  tressa::fuzz::check_capped_decode(input, [early_change](std::string_view bytes, size_t cap) {
    return tressa::filters::lzw_decode(bytes, early_change, cap);
  });
  return 0;
}
