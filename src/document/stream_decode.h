// Stream decoding: turns a Stream object (usually reached through a
// reference) into its decoded bytes. Only FlateDecode is decoded; any other
// filter hands out the stored data. Callers that read only a prefix (content
// streams within a page's work budget) say how much, and nothing past it is
// inflated. DecodedStreamCache keeps decoded results per ObjectId for one
// extraction context and hands them out without copying them.
#ifndef TRESSA_DOCUMENT_STREAM_DECODE_H_
#define TRESSA_DOCUMENT_STREAM_DECODE_H_

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "filters/flate.h"
#include "model/object.h"
#include "parser/pdf_doc.h"

namespace tressa::document {

// Applies PdfDoc::resolve repeatedly, at most 8 times, stopping at a
// non-reference or when a step returns the object it was given.
const model::Object& resolve_object_reference_chain(const parser::PdfDoc& doc,
                                                    const model::Object& object);

// The decoded data of `object` (a Stream, or a Reference to one), or nullopt:
// its first `max_bytes` bytes, all of it when it is shorter. Inflation stops
// at `max_bytes`, and never goes past filters::kMaxInflatedSize.
std::optional<std::string> decode_stream(const parser::PdfDoc& doc, const model::Object& object,
                                         size_t max_bytes = filters::kMaxInflatedSize);

// Decoded bytes shared by the cache and its readers: a cache hit hands out
// the cached buffer itself, which stays valid while a reader holds it, also
// when the cache replaces or drops its entry.
using DecodedBytes = std::shared_ptr<const std::string>;

// Decoded stream bytes by ObjectId. Owned by one extraction context; never
// shared between threads.
struct DecodedStreamCache {
  struct Entry {
    DecodedBytes bytes;
    // The whole decoded data, not a prefix cut at the limit it was decoded
    // with.
    bool complete = false;
  };
  std::unordered_map<model::ObjectId, Entry, model::ObjectIdHash> entries;

  // decode_stream through the cache: a referenced stream is decoded once and
  // then handed out without a copy; a direct stream is decoded on each call
  // and not kept. The bytes are a prefix of the decoded data that holds all
  // of it or at least `max_bytes` (a cached prefix may be longer than asked
  // for); a cached prefix too short for a later request is decoded again to
  // the larger limit. nullptr when `object` is no stream.
  DecodedBytes decode_stream(const parser::PdfDoc& doc, const model::Object& object,
                             size_t max_bytes = filters::kMaxInflatedSize);
};

}  // namespace tressa::document

#endif  // TRESSA_DOCUMENT_STREAM_DECODE_H_
