// Stream decoding: turns a Stream object (usually reached through a
// reference) into its decoded bytes through its chain of filters, each stage
// within the stream's share of the document's decoding budget. Callers that
// read only a prefix (content streams within a page's work budget) say how
// much, and nothing past it is decoded. DecodedStreamCache keeps decoded
// results per ObjectId for all the threads of one extraction and hands them
// out without copying them.
#ifndef TRESSA_DOCUMENT_STREAM_DECODE_H_
#define TRESSA_DOCUMENT_STREAM_DECODE_H_

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "filters/filter_chain.h"
#include "filters/flate.h"
#include "model/object.h"
#include "parser/pdf_doc.h"

namespace tressa::document {

// The decoded data of `object` (a Stream, or a Reference to one), or nullopt
// when it is no stream: its first `max_bytes` bytes, all of it when it is
// shorter, and whether that is all of it. No stage of the chain produces more
// than the stream's cap (parser::stream_decode_cap), itself never more than
// filters::kMaxInflatedSize, whatever `max_bytes` says.
std::optional<filters::DecodedData> decode_stream_data(
    const parser::PdfDoc& doc, const model::Object& object,
    size_t max_bytes = filters::kMaxInflatedSize);

// The bytes of decode_stream_data.
std::optional<std::string> decode_stream(const parser::PdfDoc& doc, const model::Object& object,
                                         size_t max_bytes = filters::kMaxInflatedSize);

// Decoded bytes shared by the cache and its readers: a cache hit hands out
// the cached buffer itself, which stays valid while a reader holds it, also
// when the cache replaces its entry.
using DecodedBytes = std::shared_ptr<const std::string>;

// Decoded stream bytes by ObjectId, shared by the threads of one extraction:
// each referenced stream is decoded once for all of them.
class DecodedStreamCache {
 public:
  DecodedStreamCache() = default;
  DecodedStreamCache(const DecodedStreamCache&) = delete;
  DecodedStreamCache& operator=(const DecodedStreamCache&) = delete;

  // decode_stream through the cache: a referenced stream is decoded once and
  // then handed out without a copy; a direct stream is decoded on each call
  // and not kept. The bytes are a prefix of the decoded data that holds all
  // of it or at least `max_bytes` (a cached prefix may be longer than asked
  // for); a cached prefix too short for a later request is decoded again to
  // the larger limit. nullptr when `object` is no stream. A thread asking for
  // a stream that another one is decoding waits for it.
  DecodedBytes decode_stream(const parser::PdfDoc& doc, const model::Object& object,
                             size_t max_bytes = filters::kMaxInflatedSize);

  // The bytes held for `id`, or nullptr.
  DecodedBytes find(model::ObjectId id) const;

 private:
  struct Entry {
    std::mutex mutex;
    DecodedBytes bytes;
    // The whole decoded data, not a prefix cut at the limit it was decoded
    // with.
    bool complete = false;
  };

  mutable std::mutex mutex_;  // guards the map; each entry guards its own bytes
  std::unordered_map<model::ObjectId, std::unique_ptr<Entry>, model::ObjectIdHash> entries_;
};

}  // namespace tressa::document

#endif  // TRESSA_DOCUMENT_STREAM_DECODE_H_
