/*
 * Locates the document catalog and, through it, the page list and the AcroForm dictionary.
 * find_catalog takes the trailer's Root when present. Otherwise it scans every object in ascending
 * id order for a non-empty dictionary with Pages whose Type is Catalog.
 */
#include "document/catalog.h"

#include <algorithm>
#include <optional>

#include "document/page_tree.h"

namespace tressa::document {
namespace {

using model::Object;

bool is_catalog(const parser::PdfDoc& doc, const Object& object) {
  const model::Dictionary* dict = object.as_dict();
  if (!dict || dict->empty() || !dict->find("Pages")) return false;
  const Object* type = doc.get(*dict, "Type");
  return type && type->is_name("Catalog");
}

}  // namespace

const Object* find_catalog(const parser::PdfDoc& doc) {
  const model::Dictionary* trailer = doc.trailer ? doc.trailer->as_dict() : nullptr;
  if (trailer && !trailer->empty()) {
    // The scan below runs only when the trailer is absent, empty or has no Root.
    if (const Object* root = doc.get(*trailer, "Root")) return root;
  }
  std::vector<model::ObjectId> ids;
  ids.reserve(doc.objects.size());
  for (const auto& [id, object] : doc.objects) ids.push_back(id);
  // Sorting makes the pick independent of the order of doc.objects: the lowest qualifying id wins.
  std::sort(ids.begin(), ids.end());
  for (const model::ObjectId& id : ids) {
    const Object* object = doc.find(id);
    if (object && is_catalog(doc, *object)) return object;
  }
  return nullptr;
}

std::vector<Object> collect_pages(const parser::PdfDoc& doc) {
  std::vector<Object> pages;
  const Object* catalog = find_catalog(doc);
  const model::Dictionary* dict = catalog ? catalog->as_dict() : nullptr;
  // No catalog, a non-dictionary catalog or one without Pages yields an empty list.
  if (!dict || dict->empty()) return pages;
  const Object* root = dict->find("Pages");
  if (!root) return pages;
  // Pages are appended to `pages` starting at the root of the Pages tree.
  walk_page_tree(doc, *root, std::nullopt, std::nullopt, std::nullopt, std::nullopt, pages);
  return pages;
}

const model::Dictionary* find_acro_form(const parser::PdfDoc& doc) {
  const Object* catalog = find_catalog(doc);
  return doc.get_dict(catalog ? catalog->as_dict() : nullptr, "AcroForm");
}

}  // namespace tressa::document
