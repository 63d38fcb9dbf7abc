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

const model::Object& resolve_reference_chain(const ObjectMap& objects,
                                             const model::Object& object) {
  constexpr int kMaxReferenceSteps = 8;
  const model::Object* current = &object;
  for (int step = 0; step < kMaxReferenceSteps; ++step) {
    const auto* ref = current->as_reference();
    if (!ref) break;
    auto it = objects.find(ref->id());
    if (it == objects.end() || &it->second == current) break;
    current = &it->second;
  }
  return *current;
}

}  // namespace tressa::parser
