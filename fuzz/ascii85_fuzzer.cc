// Fuzz target: the ASCII85 decoder under two output caps (decoder_check.h).
#include <cstdint>
#include <string_view>

#include "decoder_check.h"
#include "filters/ascii85.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tressa::fuzz::FuzzInput input(data, size);
  tressa::fuzz::check_capped_decode(input, [](std::string_view bytes, size_t cap) {
    return tressa::filters::ascii85_decode(bytes, cap);
  });
  return 0;
}
