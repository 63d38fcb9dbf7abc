#include "filters/brotli.h"

#include <brotli/decode.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace tressa::filters {
namespace {

constexpr size_t kInitialOutput = 64 * 1024;

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

}  // namespace

std::string brotli_decode(std::string_view data, size_t max_output) {
  std::string out;
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!state) return out;
  const uint8_t* next_in = reinterpret_cast<const uint8_t*>(data.data());
  size_t available_in = data.size();
  size_t produced = 0;
  while (produced < max_output) {
    if (produced == out.size()) {
      out.resize(std::min(std::max(kInitialOutput, out.size() * 2), max_output));
    }
    uint8_t* next_out = reinterpret_cast<uint8_t*>(out.data()) + produced;
    size_t available_out = out.size() - produced;
    const size_t room = available_out;
    const size_t before_in = available_in;
    BrotliDecoderResult result = BrotliDecoderDecompressStream(state.get(), &available_in, &next_in,
                                                               &available_out, &next_out, nullptr);
    produced += room - available_out;
    // Only a full output buffer lets the decoder go on; the end of the stream,
    // an error or input cut short all end the output, and so does a call that
    // made no progress.
    if (result != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) break;
    if (available_out == room && available_in == before_in) break;
  }
  out.resize(produced);
  return out;
}

}  // namespace tressa::filters
