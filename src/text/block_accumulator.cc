#include "text/block_accumulator.h"

#include <unicode/uchar.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace tressa::text {
namespace {

bool is_lowercase(char32_t c) {
  if (c < 0x80) return c >= 'a' && c <= 'z';
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_LOWERCASE);
}

bool is_uppercase(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z';
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE);
}

// Appends the UTF-8 form of `c`; a value that is not a Unicode scalar value
// (a surrogate or beyond U+10FFFF) is written as U+FFFD so that the text
// always stays valid UTF-8.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
    return;
  }
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
  char buf[4];
  size_t n;
  if (c < 0x800) {
    buf[0] = static_cast<char>(0xC0 | (c >> 6));
    n = 2;
  } else if (c < 0x10000) {
    buf[0] = static_cast<char>(0xE0 | (c >> 12));
    buf[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    n = 3;
  } else {
    buf[0] = static_cast<char>(0xF0 | (c >> 18));
    buf[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    buf[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    n = 4;
  }
  buf[n - 1] = static_cast<char>(0x80 | (c & 0x3F));
  out.append(buf, n);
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

Rect box_of(const CharBBox& ch) { return Rect{ch.left, ch.top, ch.right, ch.bottom}; }

}  // namespace

bool is_unicode_whitespace(char32_t c) {
  if (c < 0x80) return (c >= 0x09 && c <= 0x0D) || c == 0x20;
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

bool BlockAccumulator::ends_block_before(double font_size, const CharBBox& ch,
                                         const Rect& box) const {
  if (last_glyph_) {
    if (!current_box_ || ch.page_index != current_page_) return true;
    const Rect& last = *last_glyph_;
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

void show_text_for_block_accumulator(double font_size, const CharBBox& ch, BlockAccumulator& acc) {
  if (is_unicode_whitespace(ch.ch)) {
    acc.flush_current_text_block();
    acc.forget_previous();
    return;
  }
  const Rect box = box_of(ch);
  if (!acc.current_text_.empty() && acc.ends_block_before(font_size, ch, box)) {
    acc.flush_current_text_block();
  }
  if (!acc.current_text_.empty() && acc.current_box_ && acc.current_page_ == ch.page_index) {
    append_utf8(acc.current_text_, ch.ch);
    Rect& cur = *acc.current_box_;
    cur.min_x = std::fmin(cur.min_x, box.min_x);
    cur.min_y = std::fmin(cur.min_y, box.min_y);
    cur.max_x = std::fmax(cur.max_x, box.max_x);
    cur.max_y = std::fmax(cur.max_y, box.max_y);
  } else {
    if (!acc.current_text_.empty()) acc.flush_current_text_block();
    acc.current_text_.clear();
    append_utf8(acc.current_text_, ch.ch);
    acc.current_page_ = ch.page_index;
    acc.current_box_ = box;
  }
  if (acc.collect_chars_) acc.current_chars_.push_back(ch);
  acc.last_glyph_ = box;
  acc.last_size_ = font_size;
  acc.last_char_ = ch.ch;
}

void BlockAccumulator::flush_current_text_block() {
  if (current_text_.empty()) {
    current_chars_.clear();
    return;
  }
  if (!is_rule_run(current_text_) && current_box_) {
    const Rect& b = *current_box_;
    // Copies of exact size go out; the working buffers stay for reuse.
    blocks_.push_back(
        TextBlock{current_text_, current_page_, Rectangle{b.min_y, b.min_x, b.max_y, b.max_x}});
    if (collect_chars_) block_chars_.emplace_back(current_chars_.begin(), current_chars_.end());
  }
  current_text_.clear();
  current_chars_.clear();
  current_box_.reset();
}

FinishedBlocks BlockAccumulator::finish_with_chars() {
  flush_current_text_block();
  FinishedBlocks out{std::move(blocks_), std::move(block_chars_)};
  blocks_ = {};
  block_chars_ = {};
  current_text_ = std::string();
  current_chars_ = std::vector<CharBBox>();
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

struct TextPageBoxKey {
  std::string_view text;
  PageBoxKey box;
  friend bool operator==(const TextPageBoxKey&, const TextPageBoxKey&) = default;
};

uint64_t mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2);
  return h;
}

struct PageBoxKeyHash {
  size_t operator()(const PageBoxKey& k) const noexcept {
    uint64_t h = k.page;
    for (uint64_t e : k.edges) h = mix(h, e);
    return static_cast<size_t>(h);
  }
};

struct TextPageBoxKeyHash {
  size_t operator()(const TextPageBoxKey& k) const noexcept {
    return static_cast<size_t>(mix(PageBoxKeyHash()(k.box), std::hash<std::string_view>()(k.text)));
  }
};

uint64_t edge_bits(double v) { return std::bit_cast<uint64_t>(v == 0 ? 0.0 : v); }

PageBoxKey page_box_key(const TextBlock& block) {
  const Rectangle& r = block.rect;
  return PageBoxKey{block.page_index,
                    {edge_bits(std::fmin(r.left, r.right)), edge_bits(std::fmin(r.top, r.bottom)),
                     edge_bits(std::fmax(r.left, r.right)), edge_bits(std::fmax(r.top, r.bottom))}};
}

// Which blocks to keep, or nullopt when there is no duplicate at all. The
// cheap (page, box) pass runs first; the text is compared only after it
// found a collision.
std::optional<std::vector<bool>> duplicate_free_mask(const std::vector<TextBlock>& blocks) {
  if (blocks.size() < 2) return std::nullopt;
  std::vector<PageBoxKey> keys;
  keys.reserve(blocks.size());
  bool collision = false;
  {
    std::unordered_set<PageBoxKey, PageBoxKeyHash> seen;
    seen.reserve(blocks.size());
    for (const TextBlock& b : blocks) {
      keys.push_back(page_box_key(b));
      if (!seen.insert(keys.back()).second) collision = true;
    }
  }
  if (!collision) return std::nullopt;
  std::vector<bool> keep(blocks.size());
  std::unordered_set<TextPageBoxKey, TextPageBoxKeyHash> seen;
  seen.reserve(blocks.size());
  for (size_t i = 0; i < blocks.size(); ++i) {
    keep[i] = seen.insert(TextPageBoxKey{blocks[i].text, keys[i]}).second;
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

std::vector<TextBlock> dedupe_exact_blocks(std::vector<TextBlock> blocks) {
  if (auto keep = duplicate_free_mask(blocks)) keep_masked(blocks, *keep);
  return blocks;
}

void dedupe_exact_blocks_with_chars(std::vector<TextBlock>& blocks, BlockChars& chars) {
  auto keep = duplicate_free_mask(blocks);
  if (!keep) return;
  keep_masked(blocks, *keep);
  keep_masked(chars, *keep);
}

}  // namespace tressa::text
