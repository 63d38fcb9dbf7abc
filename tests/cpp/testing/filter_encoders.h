// Encoders for the stream filters, as PDF writers use them: the data that
// the decoders' tests and the filter-chain tests decode.
#ifndef TRESSA_TESTING_FILTER_ENCODERS_H_
#define TRESSA_TESTING_FILTER_ENCODERS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "filters/predictor.h"

namespace tressa::testing {

// ASCII85 with 'z' for zero groups and the "~>" end.
std::string ascii85_encode(std::string_view data);

// Two upper-case hexadecimal digits per byte, then the ">" end.
std::string ascii_hex_encode(std::string_view data);

// Runs of two or more equal bytes as repeats, the rest as literal runs of
// at most 128 bytes, then the end byte.
std::string run_length_encode(std::string_view data);

// Packs codes most significant bit first, each with its own width.
struct CodeWriter {
  std::string bytes;
  uint32_t pending = 0;
  int pending_bits = 0;

  void put(int code, int width) {
    pending = pending << width | static_cast<uint32_t>(code);
    pending_bits += width;
    while (pending_bits >= 8) {
      pending_bits -= 8;
      bytes.push_back(static_cast<char>(pending >> pending_bits));
    }
  }
  std::string finish() {
    if (pending_bits > 0) bytes.push_back(static_cast<char>(pending << (8 - pending_bits)));
    return bytes;
  }
};

// Nine-bit codes, as at the start of a table.
std::string nine_bit_codes(const std::vector<int>& codes);

enum class WhenFull { Clear, Keep };

// An LZW encoder: a clear code first, the end code last; once the table is
// full it either clears it or keeps it unchanged.
std::string lzw_encode(std::string_view data, bool early_change,
                       WhenFull when_full = WhenFull::Clear);

// The bytes of one row of samples.
size_t row_bytes_of(const filters::PredictorParams& p);

// PNG row filtering: row r is written with filter type (first_type + r) % 5.
std::string png_encode(std::string_view raw, const filters::PredictorParams& p, int first_type);

// TIFF horizontal differencing of the whole samples of each row.
std::string tiff_encode(std::string raw, const filters::PredictorParams& p);

std::string brotli_encode(std::string_view data);

}  // namespace tressa::testing

#endif  // TRESSA_TESTING_FILTER_ENCODERS_H_
