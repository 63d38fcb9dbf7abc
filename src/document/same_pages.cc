/*
 * Maps each page to an earlier page whose dictionary equals it but for Parent. Pages are bucketed
 * by their exact list of content-stream references. Each bucket keeps at most
 * kMaxSamePageCandidates pages to compare against, in page order.
 */
#include "document/same_pages.h"

#include <unordered_map>
#include <utility>

#include "document/page_streams.h"

namespace tressa::document {
namespace {

using model::Object;
using model::ObjectId;

// Whether two page dictionaries hold the same entries but for Parent.
bool same_but_parent(const model::Dictionary& a, const model::Dictionary& b) {
  size_t compared = 0;
  for (const auto& [key, value] : a.entries) {
    if (key == "Parent") continue;
    const Object* other = b.find(key);
    if (!other || !(*other == value)) return false;
    ++compared;
  }
  // Every non-Parent key of a matched b; adding b's Parent, if present, must account for all of
  // b's entries, so b has no extra keys.
  return compared + (b.find("Parent") ? 1 : 0) == b.entries.size();
}

struct ContentKeyHash {
  size_t operator()(const std::vector<ObjectId>& ids) const noexcept {
    size_t h = ids.size();
    for (const ObjectId& id : ids) h = h * 0x9E3779B97F4A7C15ull ^ model::ObjectIdHash()(id);
    return h;
  }
};

}  // namespace

std::vector<size_t> same_pages(const parser::PdfDoc& doc, std::span<const Object> pages) {
  std::vector<size_t> same(pages.size());
  std::unordered_map<std::vector<ObjectId>, std::vector<size_t>, ContentKeyHash> by_contents;
  for (size_t i = 0; i < pages.size(); ++i) {
    same[i] = i;
    const model::Dictionary* page = pages[i].as_dict();
    if (!page) continue;
    std::vector<ObjectId> contents;
    bool by_reference = true;
    for_each_content_part(doc, *page, [&](const Object& part) {
      const model::Reference* ref = part.as_reference();
      if (ref) contents.push_back(ref->id());
      by_reference = by_reference && ref;
    });
    // A page with no Contents, or with any direct part, is never compared and maps to itself.
    if (contents.empty() || !by_reference) continue;
    std::vector<size_t>& candidates = by_contents[std::move(contents)];
    for (size_t j : candidates) {
      if (same_but_parent(*pages[j].as_dict(), *page)) {
        same[i] = j;
        break;
      }
    }
    // Only a page that matched nothing joins the bucket. Once the bucket is full, later pages are
    // still compared but not kept.
    if (same[i] == i && candidates.size() < kMaxSamePageCandidates) candidates.push_back(i);
  }
  return same;
}

}  // namespace tressa::document
