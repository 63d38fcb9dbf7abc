// The PNG and TIFF predictors of Flate and LZW data (DecodeParms Predictor,
// Colors, BitsPerComponent, Columns), undone after decompression.
#ifndef TRESSA_FILTERS_PREDICTOR_H_
#define TRESSA_FILTERS_PREDICTOR_H_

#include <cstdint>
#include <string>

namespace tressa::filters {

// The predictor entries of a filter's parameters, as integers read from the
// file (no narrowing needed); absent entries keep the defaults below.
struct PredictorParams {
  int64_t predictor = 1;  // 1 none, 2 TIFF, 10-15 PNG (each row names its own filter)
  int64_t colors = 1;
  int64_t bits_per_component = 8;
  int64_t columns = 1;
};

// The bounds outside which the parameters are taken as damaged.
inline constexpr int64_t kMaxPredictorColors = 32;
inline constexpr int64_t kMaxPredictorColumns = int64_t{1} << 24;

// Undoes the predictor that `params` names on decompressed `data`, in place;
// the result is never longer than the data. Returned unchanged: data with no
// predictor (1) or an unknown one, and data whose Colors (1 to 32),
// BitsPerComponent (1, 2, 4, 8 or 16) or Columns (1 to 2^24) are out of
// bounds. A last row cut short is decoded as far as it goes. PNG rows with an
// unknown filter type (beyond 4) are damage: the rows before them are the
// result.
std::string apply_predictor(std::string data, const PredictorParams& params);

}  // namespace tressa::filters

#endif  // TRESSA_FILTERS_PREDICTOR_H_
