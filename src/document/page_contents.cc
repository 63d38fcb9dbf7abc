/*
 * Finds the Form XObjects reachable from a resources dictionary. xobject_dictionary keeps the
 * XObject entry only when it is a dictionary. forms_reached walks that dictionary and each Form's
 * own XObject dictionary with an explicit stack. It charges every entry it reads against a budget
 * the caller holds.
 */
#include "document/page_contents.h"

#include <unordered_set>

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
      // Every entry read costs one unit, whether or not it names a Form. For example, with 3 left
      // and a dictionary of 5 entries, only the first 3 in iteration order are read.
      --entries_left;
      const model::Reference* ref = value.as_reference();
      const model::Stream* stream = ref ? doc.resolve(value).as_stream() : nullptr;
      if (!stream) continue;
      const Object* subtype = stream->dict.find("Subtype");
      // seen keeps a Form named twice, or reached again through a cycle of Resources, from being
      // listed or walked a second time.
      if (!subtype || !subtype->is_name("Form") || !seen.insert(ref->id()).second) continue;
      forms.push_back(ref->id());
      const model::Dictionary* resources = doc.get_dict(stream->dict, "Resources");
      if (const Object* nested = xobject_dictionary(doc, resources)) pending.push_back(nested);
    }
  }
  return forms;
}

}  // namespace tressa::document
