/*
 * Sizes a document's decoding from its file. measure_source totals the stored bytes and the number
 * of streams in the object map and gives the measure a fresh ledger, which every copy of the
 * measure shares. A caller takes an allowance before decoding and charges what it decoded
 * afterwards, so later allowances see the spending.
 */
#include "parser/decode_budget.h"

#include <algorithm>
#include <memory>

#include "filters/flate.h"

namespace tressa::parser {

SourceMeasure measure_source(uint64_t file_bytes, const ObjectMap& objects) {
  SourceMeasure measure;
  measure.file_bytes = file_bytes;
  measure.ledger = std::make_shared<DecodeLedger>();
  for (const auto& [id, object] : objects) {
    if (const model::Stream* stream = object.as_stream()) {
      measure.stream_bytes += stream->data.size();
      ++measure.stream_count;
    }
  }
  return measure;
}

namespace {

// The product is computed in 128 bits so that a huge file size times 64 cannot wrap. For example,
// a 1 MiB file gets 64 MiB plus 32 MiB of slack, which is 96 MiB.
unsigned __int128 document_budget(const SourceMeasure& source) {
  return static_cast<unsigned __int128>(source.file_bytes) * kDecodedBytesPerFileByte +
         kDecodedBytesSlack;
}

}  // namespace

size_t stream_decode_cap(const SourceMeasure& source, size_t stored_size) {
  if (source.file_bytes == 0) return filters::kMaxInflatedSize;
  const unsigned __int128 budget = document_budget(source);
  // Each stream weighs its stored size plus 64. For example, streams of 100 and 1000 bytes weigh
  // 1228 in all, so the 100-byte stream gets budget * 164 / 1228.
  const unsigned __int128 weights =
      static_cast<unsigned __int128>(source.stream_bytes) +
      static_cast<unsigned __int128>(source.stream_count) * kStreamShareBase;
  const unsigned __int128 weight = static_cast<unsigned __int128>(stored_size) + kStreamShareBase;
  // A stream outside the measure (weights too small for it) gets the whole
  // budget.
  const unsigned __int128 share = weight >= weights ? budget : budget * weight / weights;
  return static_cast<size_t>(std::min<unsigned __int128>(share, filters::kMaxInflatedSize));
}

size_t stream_decode_allowance(const SourceMeasure& source, size_t stored_size) {
  const size_t share = stream_decode_cap(source, stored_size);
  if (source.file_bytes == 0 || !source.ledger) return share;
  const unsigned __int128 budget = document_budget(source);
  const uint64_t spent = source.ledger->spent.load(std::memory_order_relaxed);
  // This saturates at zero once charges pass the budget, so the allowance falls back to the
  // stream's share alone.
  const unsigned __int128 left = spent >= budget ? 0 : budget - spent;
  return static_cast<size_t>(std::min<unsigned __int128>(std::max<unsigned __int128>(share, left),
                                                         filters::kMaxInflatedSize));
}

void charge_decoding(const SourceMeasure& source, size_t decoded_bytes, bool cut) {
  if (!source.ledger) return;
  // A cut decode is booked in full as well, so truncated output still counts against later
  // allowances.
  source.ledger->spent.fetch_add(decoded_bytes, std::memory_order_relaxed);
  if (cut) source.ledger->cut_streams.fetch_add(1, std::memory_order_relaxed);
}

uint64_t cut_stream_count(const SourceMeasure& source) {
  return source.ledger ? source.ledger->cut_streams.load(std::memory_order_relaxed) : 0;
}

}  // namespace tressa::parser
