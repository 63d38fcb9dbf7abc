#include "parser/decode_budget.h"

#include <algorithm>

#include "filters/flate.h"

namespace tressa::parser {

SourceMeasure measure_source(uint64_t file_bytes, const ObjectMap& objects) {
  SourceMeasure measure;
  measure.file_bytes = file_bytes;
  for (const auto& [id, object] : objects) {
    if (const model::Stream* stream = object.as_stream()) {
      measure.stream_bytes += stream->data.size();
      ++measure.stream_count;
    }
  }
  return measure;
}

size_t stream_decode_cap(const SourceMeasure& source, size_t stored_size) {
  if (source.file_bytes == 0) return filters::kMaxInflatedSize;
  const unsigned __int128 budget =
      static_cast<unsigned __int128>(source.file_bytes) * kDecodedBytesPerFileByte +
      kDecodedBytesSlack;
  const unsigned __int128 weights =
      static_cast<unsigned __int128>(source.stream_bytes) +
      static_cast<unsigned __int128>(source.stream_count) * kStreamShareBase;
  const unsigned __int128 weight = static_cast<unsigned __int128>(stored_size) + kStreamShareBase;
  // A stream outside the measure (weights too small for it) gets the whole
  // budget.
  const unsigned __int128 share = weight >= weights ? budget : budget * weight / weights;
  return static_cast<size_t>(std::min<unsigned __int128>(share, filters::kMaxInflatedSize));
}

}  // namespace tressa::parser
