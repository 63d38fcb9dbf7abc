// Regular-expression search over the page layout, the regex match cache and
// the document text.
#include <algorithm>
#include <string>

#include "index/match_scanner.h"
#include "index/text_block_index.h"

namespace tressa::index {
namespace {

// The blocks whose spans intersect [range.begin, range.end), in span order.
RegexMatch blocks_touched(const std::vector<TextSpan>& spans, ByteRange range) {
  RegexMatch blocks;
  auto it = std::partition_point(spans.begin(), spans.end(),
                                 [&](const TextSpan& s) { return s.end <= range.begin; });
  for (; it != spans.end() && it->start < range.end; ++it) {
    if (it->end > range.begin) blocks.push_back(it->block);
  }
  return blocks;
}

void collect_page_matches(const RE2& re, const RegexPageIndex& page, std::vector<RegexMatch>& out) {
  MatchScanner scanner(re, page.text);
  while (scanner.next()) {
    const ByteRange m = scanner.match();
    if (m.empty()) continue;
    RegexMatch blocks = blocks_touched(page.spans, m);
    if (!blocks.empty()) out.push_back(std::move(blocks));
  }
}

}  // namespace

std::variant<std::vector<RegexMatch>, RegexError> TextBlockIndex::search_regex_indices(
    std::string_view pattern) {
  const std::string key(pattern);
  if (const std::vector<RegexMatch>* hit = regex_match_cache_.find(key)) return *hit;
  const RegexSearchIndex& index = regex_index();
  auto compiled = compiled_regex(pattern);
  if (RegexError* error = std::get_if<RegexError>(&compiled)) return std::move(*error);
  const RE2& re = *std::get<CompiledRegex>(compiled);
  std::vector<RegexMatch> matches;
  for (const RegexPageIndex& page : index.pages) collect_page_matches(re, page, matches);
  regex_match_cache_.insert(key, matches);
  return matches;
}

std::variant<bool, RegexError> TextBlockIndex::search_regex_exists(std::string_view pattern) {
  const std::string key(pattern);
  if (const std::vector<RegexMatch>* hit = regex_match_cache_.find(key)) return !hit->empty();
  const RegexSearchIndex& index = regex_index();
  auto compiled = compiled_regex(pattern);
  if (RegexError* error = std::get_if<RegexError>(&compiled)) return std::move(*error);
  const RE2& re = *std::get<CompiledRegex>(compiled);
  for (const RegexPageIndex& page : index.pages) {
    if (re.Match(re2::StringPiece(page.text.data(), page.text.size()), 0, page.text.size(),
                 RE2::UNANCHORED, nullptr, 0)) {
      return true;
    }
  }
  regex_match_cache_.insert(key, {});
  return false;
}

std::string TextBlockIndex::text() {
  const RegexSearchIndex& index = regex_index();
  size_t size = 0;
  for (const RegexPageIndex& page : index.pages) size += page.text.size() + 1;
  std::string out;
  out.reserve(size);
  for (const RegexPageIndex& page : index.pages) {
    out.append(page.text);
    out.push_back('\n');
  }
  return out;
}

}  // namespace tressa::index
