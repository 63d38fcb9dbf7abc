// The streams a page's content reads: the parts of its Contents entry, and
// the Form XObjects its resources name, directly or through the resources of
// those Forms. Content interpretation reads them as it runs (a Form when `Do`
// draws it); the work bounds weigh them before any page runs
// (extract/page_work_limits.h).
#ifndef TRESSA_DOCUMENT_PAGE_CONTENTS_H_
#define TRESSA_DOCUMENT_PAGE_CONTENTS_H_

#include <cstddef>
#include <vector>

#include "model/object.h"
#include "parser/pdf_doc.h"

namespace tressa::document {

// Calls `visit` for each part of a page's Contents entry: the elements of an
// Array (a reference looked up once) in order, any other value itself, so
// that a stream reached through a reference is visited as that reference.
template <typename Visit>
void for_each_content_part(const parser::PdfDoc& doc, const model::Dictionary& page,
                           Visit&& visit) {
  const model::Object* entry = page.find("Contents");
  if (!entry) return;
  if (const model::Array* parts = doc.resolve(*entry).as_array()) {
    for (const model::Object& part : *parts) visit(part);
  } else {
    visit(*entry);
  }
}

// The XObject dictionary of a resources dictionary (which may be null), as
// the object that holds it, or nullptr.
const model::Object* xobject_dictionary(const parser::PdfDoc& doc,
                                        const model::Dictionary* resources);

// The Forms an XObject dictionary (as xobject_dictionary gives it) names
// through references, and those their own resources name in turn, each
// once, while `entries_left`, which counts down the XObject entries looked
// at, lasts.
std::vector<model::ObjectId> forms_reached(const parser::PdfDoc& doc, const model::Object* xobjects,
                                           size_t& entries_left);

}  // namespace tressa::document

#endif  // TRESSA_DOCUMENT_PAGE_CONTENTS_H_
