#include "filters/filter_chain.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "filters/ascii85.h"
#include "filters/ascii_hex.h"
#include "filters/brotli.h"
#include "filters/flate.h"
#include "filters/lzw.h"
#include "filters/run_length.h"

namespace tressa::filters {
namespace {

struct NamedKind {
  std::string_view name;
  FilterKind kind;
};

constexpr NamedKind kFilterNames[] = {
    {"FlateDecode", FilterKind::Flate},
    {"Fl", FilterKind::Flate},
    {"ASCIIHexDecode", FilterKind::AsciiHex},
    {"AHx", FilterKind::AsciiHex},
    {"ASCII85Decode", FilterKind::Ascii85},
    {"A85", FilterKind::Ascii85},
    {"LZWDecode", FilterKind::Lzw},
    {"LZW", FilterKind::Lzw},
    {"RunLengthDecode", FilterKind::RunLength},
    {"RL", FilterKind::RunLength},
    {"BrotliDecode", FilterKind::Brotli},
    {"Crypt", FilterKind::Crypt},
    {"DCTDecode", FilterKind::Image},
    {"DCT", FilterKind::Image},
    {"JPXDecode", FilterKind::Image},
    {"JBIG2Decode", FilterKind::Image},
    {"CCITTFaxDecode", FilterKind::Image},
    {"CCF", FilterKind::Image},
};

bool takes_predictor(FilterKind kind) {
  return kind == FilterKind::Flate || kind == FilterKind::Lzw || kind == FilterKind::Brotli;
}

bool stops_chain(FilterKind kind) {
  return kind == FilterKind::Image || kind == FilterKind::Unknown;
}

// How many bytes a decoder must produce so that its predictor gives at least
// `wanted` bytes as they come out of all of the data: whole PNG rows, each
// with its filter-type byte, and whole 16-bit TIFF samples (the carry of a
// sample's second byte reaches its first). Parameters the predictor refuses
// leave the data as it is.
size_t predicted_input_size(const PredictorParams& params, size_t wanted) {
  const bool png = params.predictor >= 10 && params.predictor <= 15;
  const bool tiff = params.predictor == 2;
  const int64_t bits = params.bits_per_component;
  if ((!png && !tiff) || params.colors < 1 || params.colors > kMaxPredictorColors ||
      (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16) || params.columns < 1 ||
      params.columns > kMaxPredictorColumns) {
    return wanted;
  }
  if (tiff) return bits == 16 && wanted % 2 == 1 && wanted < SIZE_MAX ? wanted + 1 : wanted;
  // Colors, Columns and bits are bounded: a row is at most 2^30 bytes.
  const size_t row_bytes = static_cast<size_t>((params.colors * params.columns * bits + 7) / 8);
  const size_t rows = wanted / row_bytes + (wanted % row_bytes != 0);
  if (rows > SIZE_MAX / (row_bytes + 1)) return SIZE_MAX;
  return rows * (row_bytes + 1);
}

std::string run_step(const FilterStep& step, std::string_view input, size_t cap) {
  switch (step.kind) {
    case FilterKind::AsciiHex:
      return ascii_hex_decode(input, cap);
    case FilterKind::Ascii85:
      return ascii85_decode(input, cap);
    case FilterKind::Lzw:
      return lzw_decode(input, step.early_change, cap);
    case FilterKind::Flate:
      return flate_decode(input, cap);
    case FilterKind::RunLength:
      return run_length_decode(input, cap);
    case FilterKind::Brotli:
      return brotli_decode(input, cap);
    case FilterKind::Crypt:
    case FilterKind::Image:
    case FilterKind::Unknown:
      break;
  }
  return std::string(input.substr(0, cap));
}

}  // namespace

FilterKind filter_kind(std::string_view name) {
  for (const NamedKind& entry : kFilterNames) {
    if (entry.name == name) return entry.kind;
  }
  return FilterKind::Unknown;
}

DecodedData decode_filter_chain(std::string_view data, std::span<const FilterStep> steps,
                                size_t limit, size_t cap) {
  limit = std::min(limit, cap);
  // The stages that run: those before the first image or unknown filter,
  // Crypt left out; `last` is the one whose output is the result.
  const size_t count = std::min(steps.size(), kMaxFilterChain);
  size_t end = 0;
  std::optional<size_t> last;
  for (; end < count && !stops_chain(steps[end].kind); ++end) {
    if (steps[end].kind != FilterKind::Crypt) last = end;
  }
  if (!last) return DecodedData{std::string(data.substr(0, limit)), data.size() <= limit};

  std::string current;
  bool decoded_any = false;
  bool complete = true;
  for (size_t i = 0; i <= *last; ++i) {
    const FilterStep& step = steps[i];
    if (step.kind == FilterKind::Crypt) continue;
    const bool predicted = takes_predictor(step.kind);
    size_t stage_cap = cap;
    if (i == *last) {
      stage_cap = std::min(cap, predicted ? predicted_input_size(step.predictor, limit) : limit);
    }
    std::string out = run_step(step, decoded_any ? std::string_view(current) : data, stage_cap);
    // A stage that filled its cap may have been cut short.
    if (out.size() >= stage_cap) complete = false;
    if (predicted) out = apply_predictor(std::move(out), step.predictor);
    current = std::move(out);
    decoded_any = true;
  }
  if (current.size() > limit) {
    current.resize(limit);
    complete = false;
  }
  return DecodedData{std::move(current), complete};
}

}  // namespace tressa::filters
