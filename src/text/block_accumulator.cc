#include "text/block_accumulator.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

#include "base/unicode_properties.h"
#include "base/unicode_text.h"
#include "base/utf8.h"

namespace tressa::text {
namespace {

bool is_lowercase(char32_t c) {
  if (c < 0x80) return c >= 'a' && c <= 'z';
  return base::char_properties(c).lowercase;
}

bool is_uppercase(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z';
  return base::char_properties(c).uppercase;
}

// True for runs such as "___" or "-_-" that only draw a line.
bool is_rule_run(std::string_view text) {
  if (text.size() <= 2) return false;
  for (char c : text) {
    if (c != '_' && c != '-') return false;
  }
  return true;
}

bool size_differs(const std::optional<double>& last_size, double size) {
  // The tolerance uses the magnitude, so that mirrored text set with a
  // negative size still forms words.
  return last_size && std::fabs(*last_size - size) > 0.05 * std::fabs(*last_size);
}

}  // namespace

bool BlockAccumulator::ends_block_before(double font_size, const PageChar& ch,
                                         const geometry::Rect& box, TextDirection direction) const {
  if (last_glyph_) {
    if (!current_box_ || ch.page_index != current_page_) return true;
    if (direction != last_direction_) return true;
    const geometry::Rect& last = *last_glyph_;
    const double h = last.max_y - last.min_y;
    const double abs_h = std::fabs(h);
    const double gap = box.min_x - last.max_x;
    if (std::fabs(box.min_y - last.min_y) > 0.5 * abs_h) return true;  // another line
    if (gap < -2 * abs_h) return true;                                 // jumped back
    if (gap > std::fmax(0.1 * abs_h, 0.5)) return true;                // a gap
    // "wordWord" set without a space but with a small gap.
    if (gap > 0.5 && last_char_ && is_lowercase(*last_char_) && is_uppercase(ch.ch)) return true;
    if (h != 0) {
      const double ratio = std::fabs((box.max_y - box.min_y) / h);
      if (ratio < 0.75 || ratio > 1.35) return true;  // superscripts, drop caps
    }
  }
  return size_differs(last_size_, font_size);
}

void BlockAccumulator::forget_previous() {
  last_glyph_.reset();
  last_size_.reset();
  last_char_.reset();
}

void BlockAccumulator::add_char(double font_size, const PageChar& ch, TextDirection direction) {
  if (base::is_white_space(ch.ch)) {
    flush_current_text_block();
    forget_previous();
    last_drawn_.reset();
    return;
  }
  // Other control characters (a bell from ActualText, a stray code from a
  // ToUnicode map or a field value) show nothing: they are left out without
  // touching the open block.
  if (base::is_control_char(ch.ch)) return;
  // A glyph drawn again straight after itself (bold faked glyph by glyph)
  // is the one a reader sees already. Each copy is compared with the one
  // drawn just before it, so a run of copies goes whole.
  const bool repeat = last_drawn_ && last_drawn_->page_index == ch.page_index &&
                      last_drawn_->ch == ch.ch && is_repeated_char_box(last_drawn_->box, ch.box);
  last_drawn_ = ch;
  if (repeat) return;
  const geometry::Rect& box = ch.box;
  const geometry::Rect frame_box =
      direction == TextDirection::kLeftToRight ? box : box_in_reading_frame(box, direction);
  if (!current_text_.empty() && ends_block_before(font_size, ch, frame_box, direction)) {
    flush_current_text_block();
  }
  if (!current_text_.empty() && current_box_ && current_page_ == ch.page_index) {
    base::append_utf8(current_text_, ch.ch);
    geometry::Rect& cur = *current_box_;
    cur.min_x = std::fmin(cur.min_x, box.min_x);
    cur.min_y = std::fmin(cur.min_y, box.min_y);
    cur.max_x = std::fmax(cur.max_x, box.max_x);
    cur.max_y = std::fmax(cur.max_y, box.max_y);
  } else {
    if (!current_text_.empty()) flush_current_text_block();
    current_text_.clear();
    base::append_utf8(current_text_, ch.ch);
    current_page_ = ch.page_index;
    current_direction_ = direction;
    current_style_ = ch.style;
    current_box_ = box;
  }
  current_chars_.push_back(ch);
  last_glyph_ = frame_box;
  last_direction_ = direction;
  last_size_ = font_size;
  last_char_ = ch.ch;
}

void BlockAccumulator::drop_repeated_half() {
  // A word shown twice in one go, the copy a point or so off, continues the
  // open block ("NameName"): while the block is two equal halves whose
  // boxes repeat each other as words do, the second half goes. The halves
  // of a real word ("couscous") lie side by side and do not overlap.
  size_t n = current_chars_.size();
  while (n >= 2 && n % 2 == 0) {
    const size_t k = n / 2;
    bool same = true;
    for (size_t i = 0; i < k && same; ++i) same = current_chars_[i].ch == current_chars_[k + i].ch;
    if (!same) return;
    auto box_of = [&](size_t from, size_t to) {
      geometry::Rect r = current_chars_[from].box;
      for (size_t i = from + 1; i < to; ++i) {
        const geometry::Rect& b = current_chars_[i].box;
        r.min_x = std::fmin(r.min_x, b.min_x);
        r.min_y = std::fmin(r.min_y, b.min_y);
        r.max_x = std::fmax(r.max_x, b.max_x);
        r.max_y = std::fmax(r.max_y, b.max_y);
      }
      return r;
    };
    const geometry::Rect first = box_of(0, k);
    if (!is_repeated_word_box(first, box_of(k, n), k, current_direction_)) return;
    current_chars_.resize(k);
    current_text_.clear();
    for (const PageChar& c : current_chars_) base::append_utf8(current_text_, c.ch);
    current_box_ = first;
    n = k;
  }
}

void BlockAccumulator::flush_current_text_block() {
  if (current_text_.empty()) {
    current_chars_.clear();
    return;
  }
  if (current_chars_.size() >= 2) drop_repeated_half();
  // A word drawn again over an earlier one with the same text (a label under
  // a field's value, a shadow, text filled then stroked) is left out.
  if (!is_rule_run(current_text_) && current_box_ &&
      !repeated_words_.repeats(current_page_, current_text_, *current_box_, current_direction_)) {
    // A copy of exact size goes out; the working buffers stay for reuse.
    text_.blocks.push_back(
        PageBlock{current_text_, current_page_, *current_box_, current_direction_, current_style_});
    if (collect_chars_) text_.chars.push_back(current_chars_);
  }
  current_text_.clear();
  current_chars_.clear();
  current_box_.reset();
}

PageText BlockAccumulator::finish() {
  flush_current_text_block();
  PageText out = std::move(text_);
  text_ = {};
  repeated_words_ = {};
  last_drawn_.reset();
  current_text_ = std::string();
  current_chars_ = std::vector<PageChar>();
  return out;
}

namespace {

// Page and normalised box of a block, compared by bit pattern (with -0.0
// already folded into 0.0, and NaN never present in kept blocks).
struct PageBoxKey {
  uint64_t page;
  uint64_t edges[4];
  friend bool operator==(const PageBoxKey&, const PageBoxKey&) = default;
};

// Combines `v` into `h`; the finaliser spreads the high bits of a double
// (where integer-valued coordinates differ) over the whole word.
uint64_t mix(uint64_t h, uint64_t v) {
  h = (h ^ v) * 0x9E3779B97F4A7C15ULL;
  h ^= h >> 32;
  h *= 0xD6E8FEB86659FD93ULL;
  return h ^ (h >> 29);
}

uint64_t hash_of(const PageBoxKey& k) {
  uint64_t h = mix(0, k.page);
  for (uint64_t e : k.edges) h = mix(h, e);
  return h;
}

uint64_t edge_bits(double v) { return std::bit_cast<uint64_t>(v == 0 ? 0.0 : v); }

PageBoxKey page_box_key(const TextBlock& block) {
  const geometry::Rectangle& r = block.rect;
  return PageBoxKey{block.page_index,
                    {edge_bits(std::fmin(r.left, r.right)), edge_bits(std::fmin(r.top, r.bottom)),
                     edge_bits(std::fmax(r.left, r.right)), edge_bits(std::fmax(r.top, r.bottom))}};
}

// A set of item positions with open addressing: one flat table, no node per
// entry, which keeps the duplicate pass cheap on documents with a million
// blocks.
class PositionSet {
 public:
  explicit PositionSet(size_t capacity)
      : mask_(std::bit_ceil(2 * capacity + 1) - 1), slots_(mask_ + 1, kEmpty) {}

  // Inserts `pos` unless `same(existing)` holds for a stored position with
  // the same hash chain; returns whether it was inserted.
  template <typename Same>
  bool insert(uint64_t hash, size_t pos, Same same) {
    for (size_t s = hash & mask_;; s = (s + 1) & mask_) {
      if (slots_[s] == kEmpty) {
        slots_[s] = pos;
        return true;
      }
      if (same(slots_[s])) return false;
    }
  }

 private:
  static constexpr size_t kEmpty = SIZE_MAX;
  size_t mask_;
  std::vector<size_t> slots_;
};

// Which blocks to keep, or nullopt when there is no duplicate at all. The
// cheap (page, box) pass runs first; the text is compared only after it
// found a collision.
std::optional<std::vector<bool>> duplicate_free_mask(const std::vector<TextBlock>& blocks) {
  const size_t n = blocks.size();
  if (n < 2) return std::nullopt;
  std::vector<PageBoxKey> keys(n);
  std::vector<uint64_t> hashes(n);
  bool collision = false;
  {
    PositionSet seen(n);
    for (size_t i = 0; i < n; ++i) {
      keys[i] = page_box_key(blocks[i]);
      hashes[i] = hash_of(keys[i]);
      if (!seen.insert(hashes[i], i, [&](size_t j) { return keys[j] == keys[i]; })) {
        collision = true;
      }
    }
  }
  if (!collision) return std::nullopt;
  std::vector<bool> keep(n);
  PositionSet seen(n);
  for (size_t i = 0; i < n; ++i) {
    const uint64_t h = mix(hashes[i], std::hash<std::string_view>()(blocks[i].text));
    keep[i] = seen.insert(
        h, i, [&](size_t j) { return keys[j] == keys[i] && blocks[j].text == blocks[i].text; });
  }
  return keep;
}

template <typename T>
void keep_masked(std::vector<T>& items, const std::vector<bool>& keep) {
  size_t out = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i < keep.size() && !keep[i]) continue;
    if (out != i) items[out] = std::move(items[i]);
    ++out;
  }
  items.resize(out);
}

}  // namespace

void dedupe_exact_blocks_with_chars(std::vector<TextBlock>& blocks, BlockChars& chars) {
  auto keep = duplicate_free_mask(blocks);
  if (!keep) return;
  keep_masked(blocks, *keep);
  chars.keep_masked(*keep);
}

void remap_block_styles(std::span<const uint32_t> mapping, std::vector<TextBlock>& blocks,
                        BlockChars& chars) {
  // Pages whose styles came first in their order need nothing rewritten.
  bool identity = true;
  for (size_t k = 0; k < mapping.size() && identity; ++k) identity = mapping[k] == k;
  if (identity) return;
  for (TextBlock& b : blocks) b.style = remap_style(mapping, b.style);
  chars.remap_styles(mapping);
}

}  // namespace tressa::text
