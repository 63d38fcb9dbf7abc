#include "document/page_streams.h"

#include <unordered_set>

#include "document/annotations.h"

namespace tressa::document {

using model::Object;
using model::ObjectId;

const Object* xobject_dictionary(const parser::PdfDoc& doc, const model::Dictionary* resources) {
  const Object* xobjects = doc.get(resources, "XObject");
  return xobjects && xobjects->as_dict() ? xobjects : nullptr;
}

std::vector<ObjectId> forms_reached(const parser::PdfDoc& doc, const Object* xobjects,
                                    size_t& entries_left) {
  std::vector<ObjectId> forms;
  std::unordered_set<ObjectId, model::ObjectIdHash> seen;
  std::vector<const Object*> pending = {xobjects};
  while (!pending.empty() && entries_left > 0) {
    const model::Dictionary* dict = pending.back()->as_dict();
    pending.pop_back();
    for (const auto& [name, value] : dict->entries) {
      if (entries_left == 0) break;
      --entries_left;
      const model::Reference* ref = value.as_reference();
      const model::Stream* stream = ref ? doc.resolve(value).as_stream() : nullptr;
      if (!stream) continue;
      const Object* subtype = stream->dict.find("Subtype");
      if (!subtype || !subtype->is_name("Form") || !seen.insert(ref->id()).second) continue;
      forms.push_back(ref->id());
      const model::Dictionary* resources = doc.get_dict(stream->dict, "Resources");
      if (const Object* nested = xobject_dictionary(doc, resources)) pending.push_back(nested);
    }
  }
  return forms;
}

std::vector<ObjectId> own_streams(const parser::PdfDoc& doc, const model::Dictionary& page,
                                  size_t& annotations_left) {
  std::vector<ObjectId> ids;
  for_each_content_part(doc, page, [&](const Object& part) {
    if (const model::Reference* ref = part.as_reference()) ids.push_back(ref->id());
  });
  const model::Array* list = doc.get_array(page, "Annots");
  if (!list || list->size() > annotations_left) return ids;
  annotations_left -= list->size();
  for (const Annotation& annotation : page_annotations(doc, page)) {
    if (!annotation.appearance) continue;
    if (const model::Reference* ref = annotation.appearance->key->as_reference()) {
      ids.push_back(ref->id());
    }
  }
  return ids;
}

}  // namespace tressa::document
