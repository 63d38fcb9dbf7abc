/*
 * Undoes PNG (Predictor 10 to 15) and TIFF (Predictor 2) prediction in place. apply_predictor
 * returns data with refused parameters unchanged. Otherwise it derives the row and pixel sizes and
 * passes the buffer to undo_png or undo_tiff. Every PNG predictor value takes the same path, since
 * each row names its own filter in its first byte.
 */
#include "filters/predictor.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace tressa::filters {
namespace {

enum PngFilter : uint8_t { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4 };

// Picks whichever of left, above and corner lies nearest a + b - c, with ties going to left and
// then above. Example: a=10, b=20, c=15 gives p=15 and distances 5, 5, 0, so 15.
uint8_t paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a);
  const int pb = std::abs(p - b);
  const int pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
  return static_cast<uint8_t>(pb <= pc ? b : c);
}

// Each row is a filter-type byte and `row_bytes` filtered bytes; the decoded
// rows are written over the data from its start (always behind what is still
// to be read), and the previous decoded row is read back from there.
void undo_png(std::string& data, size_t row_bytes, size_t pixel_bytes) {
  uint8_t* bytes = reinterpret_cast<uint8_t*>(data.data());
  const size_t size = data.size();
  const uint8_t* up = nullptr;
  size_t in = 0;
  size_t out = 0;
  while (in < size) {
    const uint8_t type = bytes[in++];
    // An unknown filter type ends decoding, keeping the rows before it.
    if (type > kPaeth) break;
    const size_t n = std::min(row_bytes, size - in);
    const uint8_t* raw = bytes + in;
    uint8_t* row = bytes + out;
    const size_t lead = std::min(pixel_bytes, n);  // bytes with no left neighbour
    switch (type) {
      case kNone:
        std::copy(raw, raw + n, row);  // std::copy allows a forward overlap
        break;
      case kSub:
        std::copy(raw, raw + lead, row);
        for (size_t j = lead; j < n; ++j) row[j] = raw[j] + row[j - pixel_bytes];
        break;
      case kUp:
        // The first row has no row above and counts it as zeros.
        for (size_t j = 0; j < n; ++j) row[j] = raw[j] + (up ? up[j] : 0);
        break;
      case kAverage:
        for (size_t j = 0; j < n; ++j) {
          const int left = j >= pixel_bytes ? row[j - pixel_bytes] : 0;
          // Example: raw 5, left 10, above 3 gives 5 + (13 >> 1) = 11.
          row[j] = static_cast<uint8_t>(raw[j] + ((left + (up ? up[j] : 0)) >> 1));
        }
        break;
      case kPaeth:
        for (size_t j = 0; j < n; ++j) {
          const bool has_left = j >= pixel_bytes;
          const int left = has_left ? row[j - pixel_bytes] : 0;
          const int above = up ? up[j] : 0;
          const int corner = up && has_left ? up[j - pixel_bytes] : 0;
          row[j] = static_cast<uint8_t>(raw[j] + paeth(left, above, corner));
        }
        break;
    }
    // The next row is written just past this one, so this row stays intact as its row above.
    up = row;
    in += n;
    out += n;
  }
  // Each row loses its filter-type byte. Example: two rows of 3 bytes, 8 stored bytes, decode to
  // 6.
  data.resize(out);
}

// Each sample (of `bits` bits, packed from the high bits of each byte) holds
// its difference to the sample of the same colour to its left in the row.
void undo_tiff(std::string& data, size_t row_bytes, int colors, int bits, size_t row_samples) {
  uint8_t* bytes = reinterpret_cast<uint8_t*>(data.data());
  const size_t size = data.size();
  const size_t stride = static_cast<size_t>(colors);
  for (size_t start = 0; start < size; start += row_bytes) {
    uint8_t* row = bytes + start;
    const size_t n = std::min(row_bytes, size - start);
    const size_t samples = std::min(row_samples, n * 8 / static_cast<size_t>(bits));
    if (bits == 8) {
      // Sums wrap modulo 256, and the first `colors` samples keep their stored values.
      for (size_t k = stride; k < samples; ++k) row[k] += row[k - stride];
    } else if (bits == 16) {
      for (size_t k = stride; k < samples; ++k) {
        // Adds big-endian 16-bit samples, so the low byte's carry reaches the high byte. Example:
        // 0x00FF + 0x0001 gives 0x0100.
        const unsigned value = ((row[2 * k] << 8) | row[2 * k + 1]) +
                               ((row[2 * (k - stride)] << 8) | row[2 * (k - stride) + 1]);
        row[2 * k] = static_cast<uint8_t>(value >> 8);
        row[2 * k + 1] = static_cast<uint8_t>(value);
      }
    } else {
      const unsigned mask = (1u << bits) - 1;
      std::array<unsigned, kMaxPredictorColors> left{};
      for (size_t k = 0; k < samples; ++k) {
        const size_t bit = k * static_cast<size_t>(bits);
        // Example: for 2-bit samples, sample 5 sits at bit 10, in byte 1, with shift 8 - 2 - 2 =
        // 4.
        const int shift = 8 - bits - static_cast<int>(bit % 8);
        uint8_t& byte = row[bit / 8];
        // A running value per colour starts at 0 each row, so each colour's first sample is
        // unchanged.
        unsigned& before = left[k % stride];
        before = (((byte >> shift) & mask) + before) & mask;
        byte = static_cast<uint8_t>((byte & ~(mask << shift)) | (before << shift));
      }
    }
  }
}

}  // namespace

std::string apply_predictor(std::string data, const PredictorParams& params) {
  const bool png = params.predictor >= 10 && params.predictor <= 15;
  if (!png && params.predictor != 2) return data;
  const int64_t bits64 = params.bits_per_component;
  if (params.colors < 1 || params.colors > kMaxPredictorColors ||
      (bits64 != 1 && bits64 != 2 && bits64 != 4 && bits64 != 8 && bits64 != 16) ||
      params.columns < 1 || params.columns > kMaxPredictorColumns) {
    return data;
  }
  const int bits = static_cast<int>(bits64);
  const int colors = static_cast<int>(params.colors);
  // At most 32 * 16 * 2^24 bits: no overflow in 64 bits.
  const size_t row_samples = static_cast<size_t>(colors) * static_cast<size_t>(params.columns);
  // Example: 1 colour, 1 bit and 10 columns give 10 samples in 2 bytes.
  const size_t row_bytes = (row_samples * bits + 7) / 8;
  if (png) {
    // Bytes per pixel round up to at least 1. Example: 1-bit grey gives 1, and 3 colours of 16
    // bits give 6.
    undo_png(data, row_bytes, (static_cast<size_t>(colors) * bits + 7) / 8);
  } else {
    undo_tiff(data, row_bytes, colors, bits, row_samples);
  }
  return data;
}

}  // namespace tressa::filters
