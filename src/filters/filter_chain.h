// A stream's chain of filters, decoded in order: ASCIIHex, ASCII85, LZW,
// Flate, RunLength and Brotli, with the predictors of LZW, Flate and Brotli.
// Image filters (DCT, JPX, JBIG2, CCITT) and unknown ones end the chain: what
// was decoded before them is the result. Crypt does nothing here, as the data
// was decrypted with the document.
#ifndef TRESSA_FILTERS_FILTER_CHAIN_H_
#define TRESSA_FILTERS_FILTER_CHAIN_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "filters/predictor.h"

namespace tressa::filters {

enum class FilterKind : uint8_t {
  AsciiHex,
  Ascii85,
  Lzw,
  Flate,
  RunLength,
  Brotli,
  Crypt,
  Image,
  Unknown,
};

// The kind a /Filter name stands for, full names and the abbreviations of
// inline images (AHx, A85, LZW, Fl, RL, DCT, CCF) alike.
FilterKind filter_kind(std::string_view name);

// One filter of a chain with the parameters it reads; the predictor and
// EarlyChange only count for the filters that take them.
struct FilterStep {
  FilterKind kind = FilterKind::Unknown;
  PredictorParams predictor;
  bool early_change = true;
};

// Filters past this many in one chain are not applied.
inline constexpr size_t kMaxFilterChain = 16;

struct DecodedData {
  std::string bytes;
  // All of the decoded data: no stage of the chain stopped at its cap.
  bool complete = true;
};

// Runs `data` through `steps` in order. Every stage produces at most `cap`
// bytes; the result is at most `limit` bytes (a prefix of the decoded data),
// and the last stage produces no more than that prefix needs. With no steps,
// or a first step that is an image or unknown filter, the result is the
// stored data.
DecodedData decode_filter_chain(std::string_view data, std::span<const FilterStep> steps,
                                size_t limit, size_t cap);

}  // namespace tressa::filters

#endif  // TRESSA_FILTERS_FILTER_CHAIN_H_
