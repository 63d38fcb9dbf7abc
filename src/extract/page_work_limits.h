// How a document's work bounds are shared among its pages, worked out before
// any page runs so that a page's share does not depend on the order in which
// pages run: half equally, half by the stored size of the streams each page
// reads (its content streams, the Forms its resources name and its
// annotations' appearances), a stream read by several pages counting for
// each a part. A long document of small pages leaves its few dense pages
// enough to finish. Pages that are the same page (the same dictionary but
// for their parent: the same content streams, resources, boxes and
// annotations) are interpreted once for all of them, with their shares
// pooled, so that work is spent per distinct page and a document repeating
// its pages loses nothing to the repeats.
#ifndef TRESSA_EXTRACT_PAGE_WORK_LIMITS_H_
#define TRESSA_EXTRACT_PAGE_WORK_LIMITS_H_

#include <cstddef>
#include <span>
#include <unordered_set>
#include <vector>

#include "content/work_budget.h"
#include "model/object.h"
#include "parser/pdf_doc.h"

namespace tressa::extract {

// XObject and annotation entries looked at when weighing the pages of a
// document; past them a page weighs only its content streams.
inline constexpr size_t kMaxWeighedEntries = size_t{1} << 18;

// What every page's work reads besides the document: the page's share of
// the work bounds, the content streams that several pages use (decoded once
// through the stream cache; a stream of one page only is decoded for that
// page alone and not kept), and the document's interactive form.
struct PageWorkLimits {
  // One per page; a page without one has the per-page caps. A page that
  // stands for others has their shares added to its own (within the
  // per-page caps), and they keep none.
  std::vector<content::PageBudget> budgets;
  // One per page: the first page that is the same page (document::same_pages),
  // whose interpretation serves for it; the page itself when there is none.
  std::vector<size_t> same_as;
  std::unordered_set<model::ObjectId, model::ObjectIdHash> shared_contents;
  const model::Dictionary* acro_form = nullptr;

  content::PageBudget budget(size_t page_index) const {
    return page_index < budgets.size() ? budgets[page_index] : content::PageBudget{};
  }
  size_t interpreted_as(size_t page_index) const {
    return page_index < same_as.size() ? same_as[page_index] : page_index;
  }
};

// The limits for the pages of a walk_page_tree list.
PageWorkLimits page_work_limits(const parser::PdfDoc& doc, std::span<const model::Object> pages);

}  // namespace tressa::extract

#endif  // TRESSA_EXTRACT_PAGE_WORK_LIMITS_H_
