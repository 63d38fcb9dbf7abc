#include "parser/pdf_doc.h"

namespace tressa::parser {

const model::Object& PdfDoc::resolve(const model::Object& object) const {
  const auto* ref = object.as_reference();
  if (!ref) return object;
  const model::Object* target = find(ref->id());
  return target ? *target : object;
}

const model::Object* PdfDoc::find(model::ObjectId id) const {
  auto it = objects.find(id);
  return it == objects.end() ? nullptr : &it->second;
}

}  // namespace tressa::parser
