// Regular-expression search over the page layout: the blocks each match
// touches (with the regex match cache), whether a pattern matches at all,
// exact matches with offsets, groups and boxes, and the document text.
#include <algorithm>
#include <span>
#include <string>

#include "base/unicode_text.h"
#include "index/match_scanner.h"
#include "index/split.h"
#include "index/text_block_index.h"

namespace tressa::index {
namespace {

// The spans that intersect [range.begin, range.end), in span order.
std::span<const TextSpan> touched_spans(const std::vector<TextSpan>& spans, ByteRange range) {
  auto first = std::partition_point(spans.begin(), spans.end(),
                                    [&](const TextSpan& s) { return s.end <= range.begin; });
  auto last = first;  // a match touches few spans: walk rather than bisect
  while (last != spans.end() && last->start < range.end) ++last;
  return std::span<const TextSpan>(first, last);
}

// The blocks whose spans intersect `range`, in span order.
RegexMatch blocks_touched(const std::vector<TextSpan>& spans, ByteRange range) {
  RegexMatch blocks;
  for (const TextSpan& s : touched_spans(spans, range)) {
    if (s.end > range.begin) blocks.push_back(s.block);
  }
  return blocks;
}

// The marked copy of page `i` when the pattern runs over marked text.
const MarkedText* marked_page(const std::vector<MarkedText>* marked, size_t i) {
  return marked == nullptr ? nullptr : &(*marked)[i];
}

void collect_page_matches(const CompiledPattern& re, const RegexPageIndex& page,
                          const MarkedText* marked, std::vector<RegexMatch>& out) {
  MatchScanner scanner(re, page.text, marked);
  while (scanner.next()) {
    const ByteRange m = scanner.match();
    if (m.empty()) continue;
    RegexMatch blocks = blocks_touched(page.spans, m);
    if (!blocks.empty()) out.push_back(std::move(blocks));
  }
}

// What building the exact matches of one page needs: the page, its place in
// the document text, the character offsets of its text (found on first use)
// and the box map of the block last looked at.
class PageMatchBuilder {
 public:
  PageMatchBuilder(const RegexPageIndex& page, size_t char_offset,
                   const std::vector<text::TextBlock>& blocks, const text::BlockChars* chars)
      : page_(page), char_offset_(char_offset), blocks_(blocks), chars_(chars) {}

  // The match at `m` with `groups`, absent when it touches no block.
  std::optional<TextMatch> build(ByteRange m, const std::vector<std::optional<ByteRange>>& groups);

 private:
  // The number of characters of the page text before byte `pos`.
  size_t char_index(size_t pos);
  CharRange char_range(ByteRange r) {
    return CharRange{char_offset_ + char_index(r.begin), char_offset_ + char_index(r.end)};
  }
  // Adds bytes [from, to) of the page text, inside the span of one block and
  // on one line, to the match.
  void add_segment(TextMatch& out, const TextSpan& span, size_t from, size_t to, size_t line);
  void extend_line(TextMatch& out, size_t line, const geometry::Rectangle& r);

  const RegexPageIndex& page_;
  size_t char_offset_;
  const std::vector<text::TextBlock>& blocks_;
  const text::BlockChars* chars_;
  std::optional<bool> ascii_;        // one byte a character: offsets are indices
  std::vector<size_t> char_starts_;  // otherwise the offset of each character
  size_t mapped_block_ = SIZE_MAX;
  std::vector<text::CharBBox> boxes_;  // of the block last looked at
  std::optional<std::vector<size_t>> box_map_;
  size_t last_line_ = 0;
};

size_t PageMatchBuilder::char_index(size_t pos) {
  if (!ascii_) {
    ascii_ = base::count_chars(page_.text) == page_.text.size();
    if (!*ascii_) {
      for (size_t p = 0; p < page_.text.size(); p = base::next_char_offset(page_.text, p)) {
        char_starts_.push_back(p);
      }
    }
  }
  if (*ascii_) return std::min(pos, page_.text.size());
  return static_cast<size_t>(std::lower_bound(char_starts_.begin(), char_starts_.end(), pos) -
                             char_starts_.begin());
}

void PageMatchBuilder::extend_line(TextMatch& out, size_t line, const geometry::Rectangle& r) {
  if (out.rects.empty() || line != last_line_) {
    out.rects.push_back(r);
    last_line_ = line;
  } else {
    out.rects.back() = geometry::span_of(out.rects.back(), r);
  }
}

void PageMatchBuilder::add_segment(TextMatch& out, const TextSpan& span, size_t from, size_t to,
                                   size_t line) {
  const text::TextBlock& block = blocks_[span.block];
  if (span.block != mapped_block_) {
    mapped_block_ = span.block;
    boxes_.clear();
    if (chars_ != nullptr && span.block < chars_->size()) chars_->read(span.block, boxes_);
    box_map_ = boxes_.empty() ? std::nullopt : char_to_box_map(block.text, boxes_);
  }
  const std::vector<text::CharBBox>& boxes = boxes_;
  if (!box_map_) {
    extend_line(out, line, block.rect);
    return;
  }
  const size_t first_char = char_index(span.start);
  const size_t first = (*box_map_)[char_index(from) - first_char];
  const size_t last = (*box_map_)[char_index(to) - first_char];
  for (size_t k = first; k < last; ++k) {
    const text::CharBBox& c = boxes[k];
    out.chars.push_back(c);
    extend_line(out, line, geometry::Rectangle{c.top, c.left, c.bottom, c.right});
  }
}

std::optional<TextMatch> PageMatchBuilder::build(
    ByteRange m, const std::vector<std::optional<ByteRange>>& groups) {
  TextMatch out;
  const std::string_view text = page_.text;
  size_t line = 0;
  size_t cursor = m.begin;
  for (const TextSpan& span : touched_spans(page_.spans, m)) {
    if (span.end <= m.begin || span.block >= blocks_.size()) continue;
    out.blocks.push_back(span.block);
    size_t from = std::max(m.begin, span.start);
    const size_t end = std::min(m.end, span.end);
    line += static_cast<size_t>(std::count(text.begin() + cursor, text.begin() + from, '\n'));
    while (true) {  // a block's text may itself hold a line feed
      const size_t to = std::min(text.find('\n', from), end);
      add_segment(out, span, from, to, line);
      if (to >= end) break;
      ++line;
      from = to + 1;
    }
    cursor = end;
  }
  if (out.blocks.empty()) return std::nullopt;
  out.text = std::string(text.substr(m.begin, m.end - m.begin));
  out.page_index = page_.page_index;
  out.range = char_range(m);
  out.groups.reserve(groups.size());
  for (const std::optional<ByteRange>& g : groups) {
    out.groups.push_back(g ? std::optional<CharRange>(char_range(*g)) : std::nullopt);
  }
  return out;
}

}  // namespace

std::variant<std::vector<RegexMatch>, RegexError> TextBlockIndex::search_regex_indices(
    std::string_view pattern) {
  const std::string key(pattern);
  if (const std::vector<RegexMatch>* hit = regex_match_cache_.find(key)) return *hit;
  const RegexSearchIndex& index = regex_index();
  auto compiled = compiled_regex(pattern);
  if (RegexError* error = std::get_if<RegexError>(&compiled)) return std::move(*error);
  const CompiledPattern& re = *std::get<CompiledRegex>(compiled);
  const std::vector<MarkedText>* marked = re.form == TextForm::kMarked ? &marked_pages() : nullptr;
  std::vector<RegexMatch> matches;
  for (size_t i = 0; i < index.pages.size(); ++i) {
    collect_page_matches(re, index.pages[i], marked_page(marked, i), matches);
  }
  regex_match_cache_.insert(key, matches);
  return matches;
}

std::variant<bool, RegexError> TextBlockIndex::search_regex_exists(std::string_view pattern) {
  const std::string key(pattern);
  if (const std::vector<RegexMatch>* hit = regex_match_cache_.find(key)) return !hit->empty();
  const RegexSearchIndex& index = regex_index();
  auto compiled = compiled_regex(pattern);
  if (RegexError* error = std::get_if<RegexError>(&compiled)) return std::move(*error);
  const CompiledPattern& re = *std::get<CompiledRegex>(compiled);
  const std::vector<MarkedText>* marked = re.form == TextForm::kMarked ? &marked_pages() : nullptr;
  for (size_t i = 0; i < index.pages.size(); ++i) {
    if (contains_match(re, index.pages[i].text, marked_page(marked, i))) return true;
  }
  regex_match_cache_.insert(key, {});
  return false;
}

std::variant<TextMatches, RegexError> TextBlockIndex::regex_text_matches(std::string_view pattern,
                                                                         bool case_sensitive) {
  const RegexSearchIndex& index = regex_index();
  auto compiled =
      case_sensitive ? compiled_regex("(?-i)" + std::string(pattern)) : compiled_regex(pattern);
  if (RegexError* error = std::get_if<RegexError>(&compiled)) {
    // Report the error of the caller's own pattern.
    if (case_sensitive) {
      auto plain = compiled_regex(pattern);
      if (RegexError* own = std::get_if<RegexError>(&plain)) return std::move(*own);
    }
    return std::move(*error);
  }
  const CompiledPattern& re = *std::get<CompiledRegex>(compiled);
  const std::vector<MarkedText>* marked = re.form == TextForm::kMarked ? &marked_pages() : nullptr;
  const std::vector<size_t>& offsets = page_char_offsets();

  TextMatches result;
  result.group_count = static_cast<size_t>(re.re.NumberOfCapturingGroups());
  for (const auto& [name, number] : re.re.NamedCapturingGroups()) {
    result.group_names.emplace_back(name, static_cast<size_t>(number));
  }
  const int group_count = re.re.NumberOfCapturingGroups();
  std::vector<std::optional<ByteRange>> groups(result.group_count);
  for (size_t i = 0; i < index.pages.size(); ++i) {
    const RegexPageIndex& page = index.pages[i];
    PageMatchBuilder builder(page, offsets[i], blocks_, chars_.get());
    MatchScanner scanner(re, page.text, marked_page(marked, i), group_count);
    while (scanner.next()) {
      const ByteRange m = scanner.match();
      if (m.empty()) continue;
      for (int g = 1; g <= group_count; ++g) groups[static_cast<size_t>(g - 1)] = scanner.group(g);
      if (std::optional<TextMatch> match = builder.build(m, groups)) {
        result.matches.push_back(std::move(*match));
      }
    }
  }
  return result;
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
