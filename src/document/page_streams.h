// The streams a page reads: the parts of its Contents entry, the Form
// XObjects its resources name (directly or through the resources of those
// Forms) and the appearance streams of its annotations (annotations.h).
// Content interpretation reads them as it runs (a Form when `Do` draws it);
// the work bounds weigh them before any page runs (extract/page_work_limits.h).
#ifndef TRESSA_DOCUMENT_PAGE_STREAMS_H_
#define TRESSA_DOCUMENT_PAGE_STREAMS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_set>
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

// Who reads which streams among the pages of a walk_page_tree list: each
// page the streams it reads by itself (own_streams), and the pages of one
// XObject dictionary together the Forms it reaches (forms_reached). The
// annotation and XObject entries looked at count down one bound,
// `max_entries`, page by page.
struct StreamReaders {
  // Per page: the streams it reads by itself.
  std::vector<std::vector<model::ObjectId>> own_streams;
  // The pages that share one XObject dictionary and the Forms it reaches, in
  // the order of their first page.
  struct FormGroup {
    uint64_t pages = 0;
    std::vector<model::ObjectId> forms;
  };
  std::vector<FormGroup> form_groups;
  // Per page: the group of its XObject dictionary, when it has one.
  std::vector<std::optional<size_t>> form_group;
  // The content streams read more than once (by two pages, or twice by one).
  std::unordered_set<model::ObjectId, model::ObjectIdHash> shared_contents;
};

StreamReaders stream_readers(const parser::PdfDoc& doc, std::span<const model::Object> pages,
                             size_t max_entries);

}  // namespace tressa::document

#endif  // TRESSA_DOCUMENT_PAGE_STREAMS_H_
