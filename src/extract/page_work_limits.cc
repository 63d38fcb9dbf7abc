#include "extract/page_work_limits.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "document/catalog.h"
#include "document/page_streams.h"
#include "parser/decode_budget.h"

namespace tressa::extract {
namespace {

using document::for_each_content_part;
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
    if (contents.empty() || !by_reference) continue;
    std::vector<size_t>& candidates = by_contents[std::move(contents)];
    for (size_t j : candidates) {
      if (same_but_parent(*pages[j].as_dict(), *page)) {
        same[i] = j;
        break;
      }
    }
    if (same[i] == i && candidates.size() < kMaxSamePageCandidates) candidates.push_back(i);
  }
  return same;
}

PageWorkLimits page_work_limits(const parser::PdfDoc& doc, std::span<const Object> pages) {
  PageWorkLimits limits;
  limits.acro_form = document::find_acro_form(doc);
  // Who reads each stream: pages one by one for their own streams, and the
  // pages of one XObject dictionary together for its Forms.
  struct FormGroup {
    uint64_t pages = 0;
    std::vector<ObjectId> forms;
    double weight = 0;
  };
  std::unordered_map<ObjectId, uint64_t, model::ObjectIdHash> uses;
  std::unordered_map<ObjectId, uint32_t, model::ObjectIdHash> content_uses;
  std::unordered_map<const Object*, FormGroup> groups;
  std::vector<std::vector<ObjectId>> page_streams(pages.size());
  std::vector<const Object*> page_xobjects(pages.size(), nullptr);
  size_t entries_left = kMaxWeighedEntries;
  for (size_t i = 0; i < pages.size(); ++i) {
    const model::Dictionary* page = pages[i].as_dict();
    if (!page) continue;
    for_each_content_part(doc, *page, [&](const Object& part) {
      if (const model::Reference* ref = part.as_reference()) {
        if (++content_uses[ref->id()] == 2) limits.shared_contents.insert(ref->id());
      }
    });
    page_streams[i] = document::own_streams(doc, *page, entries_left);
    for (ObjectId id : page_streams[i]) ++uses[id];
    const Object* xobjects = document::xobject_dictionary(doc, doc.get_dict(*page, "Resources"));
    if (!xobjects) continue;
    page_xobjects[i] = xobjects;
    auto [group, added] = groups.try_emplace(xobjects);
    if (added) group->second.forms = document::forms_reached(doc, xobjects, entries_left);
    ++group->second.pages;
  }
  for (const auto& [xobjects, group] : groups) {
    for (ObjectId id : group.forms) uses[id] += group.pages;
  }

  // A stream weighs its stored size (plus a fixed part), split among its
  // readers.
  auto share = [&](ObjectId id) {
    const model::Stream* stream = nullptr;
    if (const Object* object = doc.find(id)) stream = object->as_stream();
    const uint64_t weight = (stream ? stream->data.size() : 0) + parser::kStreamShareBase;
    return static_cast<double>(weight) / static_cast<double>(uses[id]);
  };
  for (auto& [xobjects, group] : groups) {
    for (ObjectId id : group.forms) group.weight += share(id);
  }
  std::vector<double> weights(pages.size(), 0.0);
  for (size_t i = 0; i < pages.size(); ++i) {
    for (ObjectId id : page_streams[i]) weights[i] += share(id);
    if (page_xobjects[i]) weights[i] += groups.at(page_xobjects[i]).weight;
  }
  limits.budgets = content::page_budgets(content::document_budget(doc.source.file_bytes), weights);
  limits.same_as = same_pages(doc, pages);
  for (size_t i = 0; i < pages.size(); ++i) {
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
