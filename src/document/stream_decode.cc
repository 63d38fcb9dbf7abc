#include "document/stream_decode.h"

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

std::optional<std::string> decode_stream(const parser::PdfDoc& doc, const Object& object) {
  const auto* stream = doc.resolve(object).as_stream();
  if (!stream) return std::nullopt;
  const std::string* filter = filter_name(doc, stream->dict);
  if (filter && *filter == "FlateDecode") return filters::flate_decode(stream->data);
  return stream->data;
}

std::optional<std::string> DecodedStreamCache::decode_stream(const parser::PdfDoc& doc,
                                                             const Object& object) {
  const auto* ref = object.as_reference();
  if (!ref) return document::decode_stream(doc, object);
  auto it = entries.find(ref->id());
  if (it != entries.end()) return it->second;
  std::optional<std::string> decoded = document::decode_stream(doc, object);
  if (decoded) entries.emplace(ref->id(), *decoded);
  return decoded;
}

}  // namespace tressa::document
