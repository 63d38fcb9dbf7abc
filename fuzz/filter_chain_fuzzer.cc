// Fuzz target: a chain of stream filters with their predictors, decoded in
// full and up to a smaller limit. The first byte gives the number of filters
// (0 to 7), each filter then takes two bytes: its kind and EarlyChange, and
// its predictor (none, TIFF, or PNG with small parameters, sometimes out of
// range); the next two bytes choose the limit near a power of two, and the
// rest is the stored data. The limited result must be the first bytes of the
// full one, and complete only when it is all of it.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "filters/filter_chain.h"
#include "fuzz_input.h"

using tressa::filters::FilterKind;
using tressa::filters::FilterStep;

namespace {

constexpr size_t kLargeCap = size_t{1} << 22;

FilterStep take_step(tressa::fuzz::FuzzInput& input) {
  constexpr FilterKind kKinds[] = {
      FilterKind::AsciiHex, FilterKind::Ascii85,   FilterKind::Lzw,
      FilterKind::Flate,    FilterKind::RunLength, FilterKind::Brotli,
      FilterKind::Crypt,    FilterKind::Image,     FilterKind::Unknown};
  const uint8_t kind = input.take_byte();
  const uint8_t predictor = input.take_byte();
  FilterStep step;
  step.kind = kKinds[(kind & 0x7f) % std::size(kKinds)];
  step.early_change = !(kind & 0x80);
  switch (predictor & 3) {
    case 0:
      break;
    case 1:
      step.predictor.predictor = 2;
      break;
    default:
      step.predictor.predictor = 10 + (predictor >> 2) % 6;
      break;
  }
  step.predictor.colors = 1 + (predictor >> 5) % 4;
  step.predictor.columns = 1 + (predictor >> 2) % 8;
  step.predictor.bits_per_component = predictor & 0x80 ? 16 : 8;
  return step;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tressa::fuzz::FuzzInput input(data, size);
  std::vector<FilterStep> steps(input.take_byte() % 8);
  for (FilterStep& step : steps) step = take_step(input);
  const size_t near = size_t{1} << (input.take_byte() % 20);
  const size_t limit = near - 1 + input.take_byte() % 3;
  const std::string_view stored = input.rest();

  const auto full = tressa::filters::decode_filter_chain(stored, steps, kLargeCap, kLargeCap);
  const auto part = tressa::filters::decode_filter_chain(stored, steps, limit, kLargeCap);
  if (full.bytes.size() > kLargeCap || part.bytes.size() > limit) std::abort();
  if (std::string_view(full.bytes).substr(0, limit) != part.bytes) std::abort();
  if (part.complete && part.bytes != full.bytes) std::abort();
  return 0;
}
