#include "document/stream_decode.h"

#include <algorithm>
#include <utility>

#include "filters/flate.h"

namespace tressa::document {
namespace {

using model::Object;

constexpr int kMaxReferenceSteps = 8;

// The filter name of a stream dictionary: a Name, or the first element of a
// non-empty Array, each followed through up to 8 references.
const std::string* filter_name(const parser::PdfDoc& doc, const model::Dictionary& dict) {
  const Object* filter = dict.find("Filter");
  if (!filter) return nullptr;
  const Object& value = resolve_object_reference_chain(doc, *filter);
  if (const auto* array = value.as_array()) {
    if (array->empty()) return nullptr;
    return resolve_object_reference_chain(doc, array->front()).as_name();
  }
  return value.as_name();
}

}  // namespace

const Object& resolve_object_reference_chain(const parser::PdfDoc& doc, const Object& object) {
  const Object* current = &object;
  for (int step = 0; step < kMaxReferenceSteps && current->as_reference(); ++step) {
    const Object* next = &doc.resolve(*current);
    if (next == current) break;
    current = next;
  }
  return *current;
}

std::optional<std::string> decode_stream(const parser::PdfDoc& doc, const Object& object,
                                         size_t max_bytes) {
  const auto* stream = doc.resolve(object).as_stream();
  if (!stream) return std::nullopt;
  const std::string* filter = filter_name(doc, stream->dict);
  if (filter && *filter == "FlateDecode") {
    return filters::flate_decode(stream->data, std::min(max_bytes, filters::kMaxInflatedSize));
  }
  return stream->data.substr(0, max_bytes);
}

DecodedBytes DecodedStreamCache::decode_stream(const parser::PdfDoc& doc, const Object& object,
                                               size_t max_bytes) {
  const auto* ref = object.as_reference();
  Entry* cached = nullptr;
  if (ref) {
    auto it = entries.find(ref->id());
    if (it != entries.end()) {
      if (it->second.complete || it->second.bytes->size() >= max_bytes) return it->second.bytes;
      cached = &it->second;
    }
  }
  std::optional<std::string> decoded = document::decode_stream(doc, object, max_bytes);
  if (!decoded) return nullptr;
  const bool complete = decoded->size() < max_bytes;
  auto bytes = std::make_shared<const std::string>(std::move(*decoded));
  if (cached) {
    *cached = Entry{bytes, complete};
  } else if (ref) {
    entries.emplace(ref->id(), Entry{bytes, complete});
  }
  return bytes;
}

}  // namespace tressa::document
