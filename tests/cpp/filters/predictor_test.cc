#include "filters/predictor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "testing/filter_encoders.h"
#include "testing/sample_bytes.h"

namespace tressa::filters {
namespace {

using testing::png_encode;
using testing::row_bytes_of;
using testing::tiff_encode;

TEST(ApplyPredictor, PngRowsRoundTrip) {
  // {predictor, Colors, BitsPerComponent, Columns}
  const PredictorParams cases[] = {
      {12, 1, 8, 5},  // the cross-reference stream layout
      {10, 3, 8, 7},
      {15, 2, 16, 3},
      {11, 1, 1, 20},  // pixels narrower than a byte
      {13, 4, 2, 5},
      {14, 32, 16, 1},
      {12, 32, 16, kMaxPredictorColumns},  // a row far longer than the data
  };
  for (const PredictorParams& p : cases) {
    // Four and a half rows, so the last one is cut short.
    const size_t size = std::min<size_t>(row_bytes_of(p) * 9 / 2, 3000);
    // Few byte values make ties between neighbours frequent.
    for (int alphabet : {3, 256}) {
      const std::string raw = testing::sample_bytes(size, static_cast<uint32_t>(size), alphabet);
      for (int first_type = 0; first_type < 5; ++first_type) {
        EXPECT_EQ(apply_predictor(png_encode(raw, p, first_type), p), raw)
            << p.predictor << " " << p.colors << " " << p.bits_per_component << " " << p.columns
            << " alphabet " << alphabet << " first type " << first_type;
      }
    }
  }
}

TEST(ApplyPredictor, PaethBreaksTiesLeftThenAboveThenCorner) {
  using namespace std::string_view_literals;
  // Rows of two one-byte pixels; rows 1 and 3 use the Paeth filter.
  // Row 1, second pixel: left 30, above 0, corner 20 tie between above and
  // corner, and above wins. Row 3, second pixel: left 0, above 30, corner 20
  // tie between left and corner, and left wins.
  const std::string_view packed =
      "\x00\x14\x00"
      "\x04\x0a\x07"
      "\x00\x14\x1e"
      "\x04\xec\x05"sv;
  EXPECT_EQ(apply_predictor(std::string(packed), {12, 1, 8, 2}),
            "\x14\x00\x1e\x07"
            "\x14\x1e\x00\x05"sv);
}

TEST(ApplyPredictor, TiffSamplesRoundTrip) {
  const PredictorParams cases[] = {
      {2, 1, 1, 21},
      {2, 3, 1, 5},
      {2, 1, 2, 13},
      {2, 3, 2, 5},
      {2, 1, 4, 9},
      {2, 3, 4, 3},
      {2, 1, 8, 7},
      {2, 3, 8, 7},
      {2, 2, 16, 5},
      {2, 1, 16, 3},
      {2, 32, 16, kMaxPredictorColumns},
  };
  for (const PredictorParams& p : cases) {
    const size_t size = std::min<size_t>(row_bytes_of(p) * 9 / 2, 3000);
    const std::string raw = testing::sample_bytes(size, static_cast<uint32_t>(size));
    EXPECT_EQ(apply_predictor(tiff_encode(raw, p), p), raw)
        << p.colors << " " << p.bits_per_component << " " << p.columns;
  }
}

TEST(ApplyPredictor, UnknownPngRowTypeEndsTheOutput) {
  const PredictorParams p{12, 1, 8, 4};
  const std::string raw = testing::sample_bytes(16, 5);
  std::string packed = png_encode(raw, p, 1);
  packed[2 * 5] = 5;  // the third row's type
  EXPECT_EQ(apply_predictor(packed, p), raw.substr(0, 8));
}

TEST(ApplyPredictor, OtherOrDamagedParametersLeaveTheDataAlone) {
  const PredictorParams cases[] = {
      {1, 1, 8, 1},
      {3, 1, 8, 1},
      {9, 1, 8, 1},
      {16, 1, 8, 1},
      {12, 0, 8, 1},
      {12, 33, 8, 1},
      {2, -1, 8, 1},
      {12, 1, 3, 1},
      {2, 1, 0, 1},
      {12, 1, 32, 1},
      {12, 1, 8, 0},
      {2, 1, 8, -5},
      {12, 1, 8, kMaxPredictorColumns + 1},
      {12, 1, 8, (int64_t{1} << 32) + 5},  // no narrowing to a valid 5
      {2, (int64_t{1} << 32) + 1, 8, 1},
  };
  const std::string data = testing::sample_bytes(64, 6);
  for (const PredictorParams& p : cases) {
    EXPECT_EQ(apply_predictor(data, p), data)
        << p.predictor << " " << p.colors << " " << p.bits_per_component << " " << p.columns;
  }
}

}  // namespace
}  // namespace tressa::filters
