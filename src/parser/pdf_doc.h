// PdfDoc: a parsed document, its trailer and its table of indirect objects.
// Immutable after parsing and read by several threads at once.
#ifndef TRESSA_PARSER_PDF_DOC_H_
#define TRESSA_PARSER_PDF_DOC_H_

#include <optional>
#include <unordered_map>

#include "model/object.h"

namespace tressa::parser {

using ObjectMap = std::unordered_map<model::ObjectId, model::Object, model::ObjectIdHash>;

struct PdfDoc {
  std::optional<model::Object> trailer;
  ObjectMap objects;

  // Follows exactly one reference: the stored object when `object` is a
  // Reference whose exact id is in the table, otherwise `object` itself.
  const model::Object& resolve(const model::Object& object) const;
  // The stored object under `id`, or nullptr.
  const model::Object* find(model::ObjectId id) const;
};

}  // namespace tressa::parser

#endif  // TRESSA_PARSER_PDF_DOC_H_
