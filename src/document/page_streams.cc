/*
 * Works out which pages read which streams, in one pass over the page list. The pass counts
 * content references to find shared streams and takes each page's own streams. It also groups
 * pages by the XObject dictionary they resolve to, walking that dictionary's Forms only for the
 * group's first page. A single budget, max_entries, is drawn down by annotation and XObject
 * entries in page order, so later pages get what earlier ones left.
 */
#include "document/page_streams.h"

#include <unordered_map>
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

StreamReaders stream_readers(const parser::PdfDoc& doc, std::span<const Object> pages,
                             size_t max_entries) {
  StreamReaders readers;
  readers.own_streams.resize(pages.size());
  readers.form_group.resize(pages.size());
  std::unordered_map<ObjectId, uint32_t, model::ObjectIdHash> content_uses;
  std::unordered_map<const Object*, size_t> groups;  // XObject dictionary -> its group
  size_t entries_left = max_entries;
  for (size_t i = 0; i < pages.size(); ++i) {
    const model::Dictionary* page = pages[i].as_dict();
    // A non-dictionary entry keeps an empty own_streams list and no group.
    if (!page) continue;
    for_each_content_part(doc, *page, [&](const Object& part) {
      if (const model::Reference* ref = part.as_reference()) {
        // The id is inserted only when its count reaches 2, so a third reference does not touch
        // the set again.
        if (++content_uses[ref->id()] == 2) readers.shared_contents.insert(ref->id());
      }
    });
    readers.own_streams[i] = own_streams(doc, *page, entries_left);
    const Object* xobjects = xobject_dictionary(doc, doc.get_dict(*page, "Resources"));
    if (!xobjects) continue;
    // Groups are keyed on the address of the resolved XObject dictionary, so only pages reaching
    // the same stored object share a group. forms_reached runs, and spends budget, only when a
    // group is added; later pages just raise its page count.
    auto [group, added] = groups.try_emplace(xobjects, readers.form_groups.size());
    if (added) {
      readers.form_groups.push_back(
          StreamReaders::FormGroup{0, forms_reached(doc, xobjects, entries_left)});
    }
    ++readers.form_groups[group->second].pages;
    readers.form_group[i] = group->second;
  }
  return readers;
}

std::vector<ObjectId> own_streams(const parser::PdfDoc& doc, const model::Dictionary& page,
                                  size_t& annotations_left) {
  std::vector<ObjectId> ids;
  for_each_content_part(doc, page, [&](const Object& part) {
    if (const model::Reference* ref = part.as_reference()) ids.push_back(ref->id());
  });
  const model::Array* list = doc.get_array(page, "Annots");
  // An Annots array larger than what is left is skipped whole and spends nothing, so a later page
  // with fewer annotations can still be counted. For example, 10 left and 12 annotations yields
  // only the content streams.
  if (!list || list->size() > annotations_left) return ids;
  annotations_left -= list->size();
  for (const Annotation& annotation : page_annotations(doc, page)) {
    if (!annotation.appearance) continue;
    // A direct appearance stream has no id, so only one reached through a reference is listed.
    if (const model::Reference* ref = annotation.appearance->key->as_reference()) {
      ids.push_back(ref->id());
    }
  }
  return ids;
}

}  // namespace tressa::document
