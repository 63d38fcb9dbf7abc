/*
 * Works out each page's share of the document's work bounds before any page runs. It counts the
 * readers of every stream and weighs each page by the stored size of the streams it reads, divided
 * among their readers. It then hands the weights to content::page_budgets and folds the budget of
 * each repeated page into the first page that is the same.
 */
#include "extract/page_work_limits.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "document/catalog.h"
#include "document/page_streams.h"
#include "document/same_pages.h"
#include "parser/decode_budget.h"

namespace tressa::extract {

using model::Object;
using model::ObjectId;

PageWorkLimits page_work_limits(const parser::PdfDoc& doc, std::span<const Object> pages) {
  PageWorkLimits limits;
  limits.acro_form = document::find_acro_form(doc);
  // Who reads each stream: pages one by one for their own streams, and the
  // pages of one XObject dictionary together for its Forms.
  document::StreamReaders readers = document::stream_readers(doc, pages, kMaxWeighedEntries);
  limits.shared_contents = std::move(readers.shared_contents);
  // A stream's reader count: one for each page listing it among its own streams, plus every page
  // of each Form group that names it.
  std::unordered_map<ObjectId, uint64_t, model::ObjectIdHash> uses;
  for (const std::vector<ObjectId>& own : readers.own_streams) {
    for (ObjectId id : own) ++uses[id];
  }
  for (const document::StreamReaders::FormGroup& group : readers.form_groups) {
    for (ObjectId id : group.forms) uses[id] += group.pages;
  }

  // A stream weighs its stored size (plus a fixed part), split among its
  // readers.
  auto share = [&](ObjectId id) {
    const model::Stream* stream = nullptr;
    if (const Object* object = doc.find(id)) stream = object->as_stream();
    // A missing object, or one that is not a stream, still weighs the fixed part. Example: 1000
    // stored bytes read by two pages give each (1000 + kStreamShareBase) / 2.
    const uint64_t weight = (stream ? stream->data.size() : 0) + parser::kStreamShareBase;
    return static_cast<double>(weight) / static_cast<double>(uses[id]);
  };
  std::vector<double> group_weights(readers.form_groups.size(), 0.0);
  for (size_t g = 0; g < readers.form_groups.size(); ++g) {
    for (ObjectId id : readers.form_groups[g].forms) group_weights[g] += share(id);
  }
  std::vector<double> weights(pages.size(), 0.0);
  for (size_t i = 0; i < pages.size(); ++i) {
    for (ObjectId id : readers.own_streams[i]) weights[i] += share(id);
    // A page in a Form group takes the group's whole weight, which is already divided among the
    // group's pages.
    if (readers.form_group[i]) weights[i] += group_weights[*readers.form_group[i]];
  }
  limits.budgets = content::page_budgets(content::document_budget(doc.source.file_bytes), weights);
  limits.same_as = document::same_pages(doc, pages);
  for (size_t i = 0; i < pages.size(); ++i) {
    // Example: if pages 1 and 3 are the same, same_as[3] is 1. Page 1 adds page 3's content bytes
    // and chars, within the per-page caps, and page 3 keeps none.
    const size_t first = limits.same_as[i];
    if (first == i) continue;
    content::PageBudget& pooled = limits.budgets[first];
    pooled.content_bytes = std::min(pooled.content_bytes + limits.budgets[i].content_bytes,
                                    content::kMaxContentBytesPerPage);
    pooled.chars = std::min(pooled.chars + limits.budgets[i].chars, content::kMaxCharsPerPage);
    limits.budgets[i] = content::PageBudget{0, 0};
  }
  return limits;
}

}  // namespace tressa::extract
