#include "document/stream_decode.h"

#include <utility>

#include "parser/decode_budget.h"
#include "parser/stream_filters.h"

namespace tressa::document {

using model::Object;

std::optional<filters::DecodedData> decode_stream_data(const parser::PdfDoc& doc,
                                                       const Object& object, size_t max_bytes) {
  const auto* stream = doc.resolve(object).as_stream();
  if (!stream) return std::nullopt;
  // The pages decode on several threads at once, so a page's stream keeps to
  // its fixed share: what the document's budget has left would depend on
  // which page ran first, and serial and parallel runs must agree. Object
  // streams, unpacked while the document is parsed, may use what is left.
  const size_t cap = parser::stream_decode_cap(doc.source, stream->data.size());
  filters::DecodedData decoded = parser::decode_stream_data(*stream, doc.objects, max_bytes, cap);
  // Short of what was asked for and not whole: a stage stopped at the cap.
  parser::charge_decoding(doc.source, decoded.bytes.size(),
                          !decoded.complete && decoded.bytes.size() < max_bytes);
  return decoded;
}

std::optional<std::string> decode_stream(const parser::PdfDoc& doc, const Object& object,
                                         size_t max_bytes) {
  std::optional<filters::DecodedData> decoded = decode_stream_data(doc, object, max_bytes);
  if (!decoded) return std::nullopt;
  return std::move(decoded->bytes);
}

DecodedBytes DecodedStreamCache::decode_stream(const parser::PdfDoc& doc, const Object& object,
                                               size_t max_bytes) {
  const auto* ref = object.as_reference();
  if (!ref) {
    std::optional<std::string> decoded = document::decode_stream(doc, object, max_bytes);
    if (!decoded) return nullptr;
    return std::make_shared<const std::string>(std::move(*decoded));
  }
  Entry* entry = nullptr;
  {
    std::lock_guard lock(mutex_);
    std::unique_ptr<Entry>& slot = entries_[ref->id()];
    if (!slot) slot = std::make_unique<Entry>();
    entry = slot.get();
  }
  std::lock_guard lock(entry->mutex);
  if (entry->bytes && (entry->complete || entry->bytes->size() >= max_bytes)) return entry->bytes;
  // No stream (a reference to anything else) is not kept: it is tried again
  // next time, and costs a lookup.
  std::optional<filters::DecodedData> decoded = decode_stream_data(doc, object, max_bytes);
  if (!decoded) return nullptr;
  entry->bytes = std::make_shared<const std::string>(std::move(decoded->bytes));
  entry->complete = decoded->complete;
  return entry->bytes;
}

DecodedBytes DecodedStreamCache::find(model::ObjectId id) const {
  Entry* entry = nullptr;
  {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(id);
    if (it == entries_.end()) return nullptr;
    entry = it->second.get();
  }
  std::lock_guard lock(entry->mutex);
  return entry->bytes;
}

}  // namespace tressa::document
