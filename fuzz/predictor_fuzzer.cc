// Fuzz target: undoing PNG and TIFF predictors. The first bytes choose the
// parameters, in and out of their valid ranges; the rest is the data. The
// result is never longer than the data, and parameters out of range leave the
// data as it was, as does a predictor that is unknown.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "filters/predictor.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tressa::fuzz::FuzzInput input(data, size);
  tressa::filters::PredictorParams params;
  params.predictor = input.take_byte() % 17;
  params.colors = static_cast<int8_t>(input.take_byte()) % 40;
  constexpr int64_t kDepths[] = {1, 2, 4, 8, 16, 3, 0, -8};
  params.bits_per_component = kDepths[input.take_byte() % 8];
  const uint8_t column_choice = input.take_byte();
  params.columns = column_choice < 128
                       ? column_choice % 64
                       : static_cast<int64_t>(input.take_u32()) - (int64_t{1} << 30);
  const std::string original(input.rest());
  const std::string result = tressa::filters::apply_predictor(original, params);
  if (result.size() > original.size()) std::abort();
  const bool known = params.predictor == 2 || (params.predictor >= 10 && params.predictor <= 15);
  const bool in_range =
      known && params.colors >= 1 && params.colors <= tressa::filters::kMaxPredictorColors &&
      params.columns >= 1 && params.columns <= tressa::filters::kMaxPredictorColumns &&
      params.bits_per_component != 3 && params.bits_per_component > 0;
  if (!in_range && result != original) std::abort();
  return 0;
}
