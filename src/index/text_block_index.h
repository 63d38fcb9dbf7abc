// TextBlockIndex: the in-memory index over one document's text blocks. It
// owns the blocks, their shared character boxes, the page rectangles and the
// document rectangle, the search tree over the block rectangles, and the
// caches and lazily built page layout that the queries use.
#ifndef TRESSA_INDEX_TEXT_BLOCK_INDEX_H_
#define TRESSA_INDEX_TEXT_BLOCK_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/insertion_order_cache.h"
#include "geometry/geometry.h"
#include "index/marked_text.h"
#include "index/page_layout.h"
#include "index/reading_order.h"
#include "index/rect_query.h"
#include "index/regex_cache.h"
#include "index/search_tree.h"
#include "index/text_match.h"
#include "text/block_chars.h"
#include "text/text_block.h"

namespace tressa::index {

inline constexpr size_t kSearchCacheCapacity = 1024;
inline constexpr size_t kRegexMatchCacheCapacity = 128;

// Per-block character boxes, shared read-only between an index, the indexes
// derived from it and the Python objects.
using SharedBlockChars = std::shared_ptr<const text::BlockChars>;
// The style table the blocks' and characters' style indices name, shared
// the same way.
using SharedStyles = std::shared_ptr<const text::StyleTable>;

// A rectangle search key: the bit patterns of left, top, right, bottom and
// the clamped overlap.
struct RectQueryKey {
  uint64_t bits[5] = {};
  friend bool operator==(const RectQueryKey&, const RectQueryKey&) = default;
};
struct RectQueryKeyHash {
  size_t operator()(const RectQueryKey& key) const;
};

// One regex match: the blocks its text touches, in page-text order.
using RegexMatch = std::vector<size_t>;

using SearchCache = base::InsertionOrderCache<RectQueryKey, std::vector<size_t>, RectQueryKeyHash>;
using RegexMatchCache = base::InsertionOrderCache<std::string, std::vector<RegexMatch>>;

// Each block's rectangle as (left, top, right, bottom), copied as stored.
std::vector<Box> tree_entries(std::span<const text::TextBlock> blocks);

struct ScopedOptions {
  double overlap = 0.0;
  double merge_threshold = 0.0;  // merging is off unless > 0
  bool normalize = false;
  bool no_numeric_pair_merge = false;
  bool no_date_pair_merge = false;
};

// split on an index built without character boxes.
struct MissingCharBoxes {
  friend bool operator==(const MissingCharBoxes&, const MissingCharBoxes&) = default;
};

class TextBlockIndex {
 public:
  // `block_chars` must hold exactly one list per block; anything else is a
  // programming error and throws std::logic_error. `parallel` builds on the
  // thread pool, with the same index.
  static TextBlockIndex new_with_chars_and_page_rects(std::vector<text::TextBlock> blocks,
                                                      text::BlockChars block_chars,
                                                      std::vector<geometry::Rectangle> page_rects,
                                                      text::StyleTable styles = {},
                                                      bool parallel = false);
  // `chars`, when present, is aligned with `blocks`. Without `styles` the
  // index has an empty table (every style index reads as unknown).
  static TextBlockIndex from_parts(std::vector<text::TextBlock> blocks, SharedBlockChars chars,
                                   std::vector<geometry::Rectangle> page_rects,
                                   SharedStyles styles = nullptr, bool parallel = false);

  TextBlockIndex(TextBlockIndex&&) noexcept = default;
  TextBlockIndex& operator=(TextBlockIndex&&) noexcept = default;
  TextBlockIndex(const TextBlockIndex&) = delete;
  TextBlockIndex& operator=(const TextBlockIndex&) = delete;

  size_t block_count() const { return blocks_.size(); }
  const std::vector<text::TextBlock>& blocks() const { return blocks_; }
  const text::TextBlock& block(size_t i) const { return blocks_[i]; }
  // Absent when the index was built without character boxes.
  const SharedBlockChars& block_chars() const { return chars_; }
  // Never null.
  const SharedStyles& styles() const { return styles_; }
  const std::vector<geometry::Rectangle>& page_rects() const { return page_rects_; }
  const geometry::Rectangle& doc_rect() const { return doc_rect_; }
  const SearchTree& search_tree() const { return search_tree_; }

  // Blocks covered by `rect` to at least `overlap` of their own area, in the
  // order of the walk of the left-edge tree over tree_entries(blocks())
  // (traversal_ranks.h);
  // answered from and stored in the search cache.
  std::vector<size_t> search_indices(const geometry::Rectangle& rect, double overlap);
  // The same search without the cache.
  std::vector<size_t> matching_block_indices(const geometry::Rectangle& rect, double overlap) const;

  // Every non-empty match of `pattern` over the page texts, as the blocks it
  // touches; answered from and stored in the regex match cache.
  std::variant<std::vector<RegexMatch>, RegexError> search_regex_indices(std::string_view pattern);
  // Whether any page text contains a match (an empty match counts).
  std::variant<bool, RegexError> search_regex_exists(std::string_view pattern);
  // The page texts in page order, each followed by "\n".
  std::string text();
  // Every non-empty match of `pattern` that touches a block, in page and
  // text order, with its offsets in text(), capture groups, boxes and
  // blocks. With `case_sensitive` the pattern starts case-sensitive (its
  // own flags still apply). Nothing is cached but the compiled expression.
  std::variant<TextMatches, RegexError> regex_text_matches(std::string_view pattern,
                                                           bool case_sensitive);

  // A new index over the blocks `rect` covers, optionally with line tops and
  // bottoms made equal and neighbouring blocks merged.
  TextBlockIndex scoped(const geometry::Rectangle& rect, const ScopedOptions& options) const;
  // A new index in which each eligible block is cut around the first
  // non-empty match of `pattern` (capture group 1 when it took part).
  std::variant<TextBlockIndex, RegexError, MissingCharBoxes> split(
      std::string_view pattern, const std::optional<geometry::Rectangle>& boundaries) const;

  // The page layout, built on first use.
  const RegexSearchIndex& regex_index();
  // The marked copies of the page texts (marked_text.h), one per page of
  // regex_index(), built on first use by a pattern with \b or \B.
  const std::vector<MarkedText>& marked_pages();
  // The offset in characters of each page of regex_index() in text(),
  // computed on first use.
  const std::vector<size_t>& page_char_offsets();

  // The blocks of each page (pages 0 .. page_rects().size() - 1), built on
  // first use.
  const PageDirectory& page_directory();
  // The blocks of page `page` in reading order (empty for a page without
  // blocks or past the last page).
  PageReading page_reading(uint64_t page);

  // The search cache key of a query, the overlap clamped to 0…1.
  static RectQueryKey search_key(const geometry::Rectangle& rect, double overlap);
  const SearchCache& search_cache() const { return search_cache_; }
  const RegexMatchCache& regex_match_cache() const { return regex_match_cache_; }

 private:
  TextBlockIndex() = default;

  std::vector<text::TextBlock> blocks_;
  SearchTree search_tree_;
  SearchCache search_cache_{kSearchCacheCapacity};
  RegexMatchCache regex_match_cache_{kRegexMatchCacheCapacity};
  std::vector<geometry::Rectangle> page_rects_;
  SharedBlockChars chars_;
  SharedStyles styles_;
  std::optional<RegexSearchIndex> regex_index_;
  std::optional<std::vector<MarkedText>> marked_pages_;
  std::optional<std::vector<size_t>> page_char_offsets_;
  std::optional<PageDirectory> page_directory_;
  geometry::Rectangle doc_rect_;
};

}  // namespace tressa::index

#endif  // TRESSA_INDEX_TEXT_BLOCK_INDEX_H_
