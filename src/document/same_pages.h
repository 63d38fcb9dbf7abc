// Pages that are the same page: the same dictionary but for its Parent entry
// (the same content streams, resources, boxes and annotations), as documents
// that list one page many times under several parents have them. Such pages
// show the same text, so extraction interprets one of them for all.
#ifndef TRESSA_DOCUMENT_SAME_PAGES_H_
#define TRESSA_DOCUMENT_SAME_PAGES_H_

#include <cstddef>
#include <span>
#include <vector>

#include "model/object.h"
#include "parser/pdf_doc.h"

namespace tressa::document {

// Pages compared with each earlier page showing the same content streams
// before one is taken as new: a bound on the comparisons a document of many
// pages that differ only slightly can cause.
inline constexpr size_t kMaxSamePageCandidates = 8;

// For each page of a walk_page_tree list, the first page whose dictionary is
// the same but for its Parent entry; the page itself when there is none.
// Only pages whose Contents are references are compared.
std::vector<size_t> same_pages(const parser::PdfDoc& doc, std::span<const model::Object> pages);

}  // namespace tressa::document

#endif  // TRESSA_DOCUMENT_SAME_PAGES_H_
