// PdfDoc: a parsed document, its trailer and its table of indirect objects.
// Immutable after parsing and read by several threads at once.
#ifndef TRESSA_PARSER_PDF_DOC_H_
#define TRESSA_PARSER_PDF_DOC_H_

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "model/object.h"

namespace tressa::parser {

using ObjectMap = std::unordered_map<model::ObjectId, model::Object, model::ObjectIdHash>;

// What the work bounds of a document grow with, measured as it is parsed:
// the size of its file and the stored data of its streams. All zero for a
// document that was not read from a file; its bounds are the fixed caps.
struct SourceMeasure {
  uint64_t file_bytes = 0;
  uint64_t stream_bytes = 0;
  uint64_t stream_count = 0;
};

struct PdfDoc {
  std::optional<model::Object> trailer;
  ObjectMap objects;
  SourceMeasure source;

  // Follows exactly one reference: the stored object when `object` is a
  // Reference whose exact id is in the table, otherwise `object` itself.
  const model::Object& resolve(const model::Object& object) const;
  // The stored object under `id`, or nullptr.
  const model::Object* find(model::ObjectId id) const;
};

// Follows references through `objects`, at most 8 in a row, stopping at a
// non-reference, at a missing target, or at a reference to itself.
const model::Object& resolve_reference_chain(const ObjectMap& objects, const model::Object& object);

}  // namespace tressa::parser

#endif  // TRESSA_PARSER_PDF_DOC_H_
