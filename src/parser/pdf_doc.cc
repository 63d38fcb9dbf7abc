/*
 * Reads values through a document's object table: resolve and the get overloads follow at most one
 * reference, while resolve_reference_chain follows up to a given number in a row and
 * get_through_chain applies it to a dictionary entry.
 */
#include "parser/pdf_doc.h"

namespace tressa::parser {

const model::Object& PdfDoc::resolve(const model::Object& object) const {
  // One step only: a reference to a reference comes back as the second Reference, not as its
  // target.
  return resolve_reference_chain(objects, object, 1);
}

const model::Object* PdfDoc::find(model::ObjectId id) const {
  auto it = objects.find(id);
  return it == objects.end() ? nullptr : &it->second;
}

const model::Object* PdfDoc::get(const model::Dictionary& dict, std::string_view key) const {
  const model::Object* value = dict.find(key);
  return value ? &resolve(*value) : nullptr;
}

const model::Object* PdfDoc::get(const model::Dictionary* dict, std::string_view key) const {
  return dict ? get(*dict, key) : nullptr;
}

const model::Object* PdfDoc::get(const model::Array& array, size_t index) const {
  return index < array.size() ? &resolve(array[index]) : nullptr;
}

const model::Object& resolve_reference_chain(const ObjectMap& objects, const model::Object& object,
                                             int max_steps) {
  const model::Object* current = &object;
  for (int step = 0; step < max_steps; ++step) {
    const auto* ref = current->as_reference();
    if (!ref) break;
    auto it = objects.find(ref->id());
    // Stopping when the target is the object in hand keeps a self-reference from using up the
    // steps; longer cycles simply run out of max_steps.
    if (it == objects.end() || &it->second == current) break;
    current = &it->second;
  }
  return *current;
}

const model::Object* get_through_chain(const ObjectMap& objects, const model::Dictionary& dict,
                                       std::string_view key) {
  const model::Object* value = dict.find(key);
  return value ? &resolve_reference_chain(objects, *value) : nullptr;
}

}  // namespace tressa::parser
