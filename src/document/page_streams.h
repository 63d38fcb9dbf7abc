// The streams a page reads: the parts of its Contents entry, the Form
// XObjects its resources name (directly or through the resources of those
// Forms) and the appearance streams of its annotations (annotations.h).
// Content interpretation reads them as it runs (a Form when `Do` draws it);
// the work bounds weigh them before any page runs (extract/page_work_limits.h).
#ifndef TRESSA_DOCUMENT_PAGE_STREAMS_H_
#define TRESSA_DOCUMENT_PAGE_STREAMS_H_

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
  if (const model::Array* parts = doc.get_array(page, "Contents")) {
    for (const model::Object& part : *parts) visit(part);
  } else if (const model::Object* entry = page.find("Contents")) {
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

// The streams one page reads by itself, as the references that reach them:
// its content streams, then its annotations' appearance streams unless its
// Annots array holds more entries than `annotations_left`, which counts down
// the annotation entries looked at.
std::vector<model::ObjectId> own_streams(const parser::PdfDoc& doc, const model::Dictionary& page,
                                         size_t& annotations_left);

}  // namespace tressa::document

#endif  // TRESSA_DOCUMENT_PAGE_STREAMS_H_
