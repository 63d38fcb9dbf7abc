#include "filters/predictor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "testing/sample_bytes.h"

namespace tressa::filters {
namespace {

size_t row_bytes_of(const PredictorParams& p) {
  return static_cast<size_t>(p.colors * p.bits_per_component * p.columns + 7) / 8;
}

int paeth_predict(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// PNG row filtering: row r is written with filter type (first_type + r) % 5.
std::string png_encode(std::string_view raw, const PredictorParams& p, int first_type) {
  const size_t row_bytes = row_bytes_of(p);
  const size_t pixel_bytes = (static_cast<size_t>(p.colors) * p.bits_per_component + 7) / 8;
  auto at = [&](size_t i) { return static_cast<int>(static_cast<uint8_t>(raw[i])); };
  std::string out;
  for (size_t start = 0, r = 0; start < raw.size(); start += row_bytes, ++r) {
    const int type = static_cast<int>((first_type + r) % 5);
    out.push_back(static_cast<char>(type));
    for (size_t j = 0; j < std::min(row_bytes, raw.size() - start); ++j) {
      const int a = j >= pixel_bytes ? at(start + j - pixel_bytes) : 0;
      const int b = r > 0 ? at(start - row_bytes + j) : 0;
      const int c = r > 0 && j >= pixel_bytes ? at(start - row_bytes + j - pixel_bytes) : 0;
      const int predicted[] = {0, a, b, (a + b) / 2, paeth_predict(a, b, c)};
      out.push_back(static_cast<char>(at(start + j) - predicted[type]));
    }
  }
  return out;
}

// TIFF horizontal differencing of the whole samples of each row.
std::string tiff_encode(std::string raw, const PredictorParams& p) {
  const size_t row_bytes = row_bytes_of(p);
  const int bits = static_cast<int>(p.bits_per_component);
  const size_t colors = static_cast<size_t>(p.colors);
  const unsigned mask = bits == 16 ? 0xFFFF : (1u << bits) - 1;
  for (size_t start = 0; start < raw.size(); start += row_bytes) {
    uint8_t* row = reinterpret_cast<uint8_t*>(raw.data()) + start;
    const size_t available = std::min(row_bytes, raw.size() - start) * 8 / bits;
    const size_t samples = std::min<size_t>(available, colors * p.columns);
    auto get = [&](size_t k) -> unsigned {
      if (bits == 16) return row[2 * k] << 8 | row[2 * k + 1];
      const size_t bit = k * bits;
      return (row[bit / 8] >> (8 - bits - bit % 8)) & mask;
    };
    auto set = [&](size_t k, unsigned v) {
      if (bits == 16) {
        row[2 * k] = static_cast<uint8_t>(v >> 8);
        row[2 * k + 1] = static_cast<uint8_t>(v);
        return;
      }
      const size_t bit = k * bits;
      const int shift = static_cast<int>(8 - bits - bit % 8);
      row[bit / 8] = static_cast<uint8_t>((row[bit / 8] & ~(mask << shift)) | (v << shift));
    };
    for (size_t k = samples; k-- > colors;) set(k, (get(k) - get(k - colors)) & mask);
  }
  return raw;
}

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
