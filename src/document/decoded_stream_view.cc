/*
 * Hands out decoded stream bytes by pointer. A direct stream is decoded into the caller's scratch
 * on every call. A referenced one is decoded once per object id and kept in the cache.
 */
#include "document/decoded_stream_view.h"

#include <utility>

namespace tressa::document {

const std::string* decoded_stream_bytes(DecodedStreamCache& cache, const parser::PdfDoc& doc,
                                        const model::Object& value,
                                        std::optional<std::string>& scratch) {
  const model::Reference* ref = value.as_reference();
  if (!ref) {
    scratch = decode_stream(doc, value);
    return scratch ? &*scratch : nullptr;
  }
  if (auto it = cache.entries.find(ref->id()); it != cache.entries.end()) return &it->second;
  std::optional<std::string> decoded = decode_stream(doc, value);
  // A failed decode stores nothing, so the same id is decoded again on the next call.
  if (!decoded) return nullptr;
  return &cache.entries.emplace(ref->id(), std::move(*decoded)).first->second;
}

}  // namespace tressa::document
