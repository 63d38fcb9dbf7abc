/*
 * Stores the characters of each block in a compact column layout and reads them back, for both
 * character frames. push_back writes, per character, a layout byte, the character, and only those
 * page, edge and style values that differ from the character before; the right edge is always
 * written. read_part replays the same rules to decode. Blocks live in parts whose 32-bit start
 * offsets limit their size, and part_ends_ holds running block totals that locate searches.
 * resize, keep_masked and append edit starts and parts directly and keep char_count_ in step.
 */
#include "text/block_chars.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <stdexcept>

namespace tressa::text {
namespace {

// Which fields a character writes; the right edge is always written.
constexpr uint8_t kPage = 1;  // otherwise the page of the character before, or the part's
constexpr uint8_t kTop = 2;
constexpr uint8_t kBottom = 4;
constexpr uint8_t kLeft = 8;    // otherwise the right edge of the character before
constexpr uint8_t kStyle = 16;  // otherwise the style of the character before
constexpr uint8_t kEdges = kPage | kTop | kBottom | kLeft;
// Page, top, bottom, left, right and style: the most values one character can write, used to bound
// a block before encoding it.
constexpr size_t kMaxValuesPerChar = 6;
// How many values a character with `layout & kEdges` writes before its style:
// one per edge field, and the right edge.
constexpr auto kValuesBeforeStyle = [] {
  // Entry i is popcount(i) plus one for the right edge; for kPage|kTop|kBottom|kLeft (15) that
  // gives 5, so the style is the sixth value.
  std::array<uint8_t, kEdges + 1> counts{};
  for (size_t i = 0; i < counts.size(); ++i) counts[i] = static_cast<uint8_t>(std::popcount(i) + 1);
  return counts;
}();
// A part's offsets are 32-bit: a part that would pass this starts a new one.
constexpr size_t kPartLimit = std::numeric_limits<uint32_t>::max();

uint64_t bits(double v) { return std::bit_cast<uint64_t>(v); }
double from_bits(uint64_t v) { return std::bit_cast<double>(v); }

// The fields of a character as the store keeps them, whichever its frame:
// its page, its low and high edges across the line (y) and along it (x),
// the character and its style.
struct Fields {
  uint64_t page = 0;
  double low_y = 0;
  double high_y = 0;
  double low_x = 0;
  double high_x = 0;
  char32_t ch = 0;
  uint32_t style = 0;
};

Fields fields_of(const CharBBox& c) {
  return Fields{c.page_index, c.top, c.bottom, c.left, c.right, c.ch, c.style};
}
Fields fields_of(const PageChar& c) {
  return Fields{c.page_index, c.box.min_y, c.box.max_y, c.box.min_x, c.box.max_x, c.ch, c.style};
}

template <typename Char>
Char char_of(const Fields& f);
template <>
CharBBox char_of<CharBBox>(const Fields& f) {
  return CharBBox{f.page, f.low_y, f.low_x, f.high_y, f.high_x, f.ch, f.style};
}
template <>
PageChar char_of<PageChar>(const Fields& f) {
  return PageChar{f.page, geometry::Rect{f.low_x, f.low_y, f.high_x, f.high_y}, f.ch, f.style};
}

}  // namespace

template <typename Char>
void BasicBlockChars<Char>::Part::truncate(size_t blocks) {
  // Expects blocks to be at most size(); the data columns are cut at the end offsets of the last
  // block kept.
  char_starts.resize(blocks + 1);
  value_starts.resize(blocks + 1);
  layout.resize(char_starts.back());
  chars.resize(char_starts.back());
  values.resize(value_starts.back());
}

template <typename Char>
BasicBlockChars<Char>::BasicBlockChars(size_t blocks) {
  resize(blocks);
}

template <typename Char>
BasicBlockChars<Char>::BasicBlockChars(std::initializer_list<std::vector<Char>> lists) {
  for (const std::vector<Char>& list : lists) push_back(list);
}

template <typename Char>
typename BasicBlockChars<Char>::Part& BasicBlockChars<Char>::open_part() {
  // A store starts with no parts; the first one opened begins with a block total of 0.
  if (parts_.empty()) {
    parts_.emplace_back();
    part_ends_.push_back(0);
  }
  return parts_.back();
}

template <typename Char>
size_t BasicBlockChars<Char>::char_count(size_t block) const {
  const auto [part, k] = locate(block);
  return part ? part->char_starts[k + 1] - part->char_starts[k] : 0;
}

template <typename Char>
std::pair<const typename BasicBlockChars<Char>::Part*, size_t> BasicBlockChars<Char>::locate(
    size_t block) const {
  // Picks the first part whose running total exceeds block, which skips parts left empty by
  // keep_masked; with part_ends_ {3, 5}, block 3 is index 0 of part 1 and block 5 gives null.
  const auto end = std::upper_bound(part_ends_.begin(), part_ends_.end(), block);
  if (end == part_ends_.end()) return {nullptr, 0};
  const size_t p = static_cast<size_t>(end - part_ends_.begin());
  return {&parts_[p], block - (p == 0 ? 0 : part_ends_[p - 1])};
}

template <typename Char>
void BasicBlockChars<Char>::push_back(std::span<const Char> chars) {
  // A block is never split across parts, so one whose worst-case value count cannot fit in a part
  // is refused.
  if (chars.size() > kPartLimit / kMaxValuesPerChar) {
    throw std::length_error("too many characters in one block");
  }
  Part* part = &open_part();
  // Assumes six values per character, so a new part opens before any 32-bit offset could overflow;
  // it starts with zero blocks and the previous running total.
  if (part->values.size() + kMaxValuesPerChar * chars.size() > kPartLimit) {
    parts_.emplace_back();
    part_ends_.push_back(part_ends_.back());
    part = &parts_.back();
  }
  // Each block's first character is compared with the part's page, not with the block before, so
  // blocks decode on their own and can be dropped or moved.
  if (part->chars.empty() && !chars.empty()) part->page = chars.front().page_index;
  Fields before;
  bool first = true;
  for (const Char& record : chars) {
    const Fields c = fields_of(record);
    uint8_t layout = 0;
    if (c.page != (first ? part->page : before.page)) {
      layout |= kPage;
      part->values.push_back(c.page);
    }
    // The first character of a block writes every edge and its style, so decoding never depends on
    // an earlier block.
    if (first || bits(c.low_y) != bits(before.low_y)) {
      layout |= kTop;
      part->values.push_back(bits(c.low_y));
    }
    if (first || bits(c.high_y) != bits(before.high_y)) {
      layout |= kBottom;
      part->values.push_back(bits(c.high_y));
    }
    // The left edge is left out when it equals the previous right edge, as it does for touching
    // glyphs.
    if (first || bits(c.low_x) != bits(before.high_x)) {
      layout |= kLeft;
      part->values.push_back(bits(c.low_x));
    }
    part->values.push_back(bits(c.high_x));
    if (first || c.style != before.style) {
      layout |= kStyle;
      part->values.push_back(c.style);
    }
    part->layout.push_back(layout);
    part->chars.push_back(c.ch);
    before = c;
    first = false;
  }
  part->char_starts.push_back(static_cast<uint32_t>(part->chars.size()));
  part->value_starts.push_back(static_cast<uint32_t>(part->values.size()));
  ++part_ends_.back();
  char_count_ += chars.size();
}

template <typename Char>
void BasicBlockChars<Char>::append(BasicBlockChars&& other) {
  const size_t base = size();
  for (size_t p = 0; p < other.parts_.size(); ++p) {
    // Empty parts of other are skipped; each moved part's running total is shifted by the blocks
    // already here, so the characters are not copied.
    if (other.parts_[p].size() == 0) continue;
    parts_.push_back(std::move(other.parts_[p]));
    part_ends_.push_back(base + other.part_ends_[p]);
  }
  char_count_ += other.char_count_;
  other = BasicBlockChars{};
}

template <typename Char>
void BasicBlockChars<Char>::resize(size_t blocks) {
  const size_t n = size();
  if (blocks >= n) {
    Part& part = open_part();
    // Growing adds blocks without characters to the last part: each new start repeats the last end
    // offset.
    part.char_starts.resize(part.char_starts.size() + (blocks - n), part.char_starts.back());
    part.value_starts.resize(part.value_starts.size() + (blocks - n), part.value_starts.back());
    part_ends_.back() += blocks - n;
    return;
  }
  while (!parts_.empty()) {
    // Shrinking walks parts from the back, before being the block total ahead of the last part:
    // with part_ends_ {3, 5}, resize(4) truncates the last part to one block, while resize(2)
    // drops it and truncates the first part to two.
    const size_t before = part_ends_.size() > 1 ? part_ends_[part_ends_.size() - 2] : 0;
    if (before < blocks) {
      Part& part = parts_.back();
      char_count_ -= part.chars.size();
      part.truncate(blocks - before);
      char_count_ += part.chars.size();
      part_ends_.back() = blocks;
      return;
    }
    char_count_ -= parts_.back().chars.size();
    parts_.pop_back();
    part_ends_.pop_back();
  }
}

template <typename Char>
void BasicBlockChars<Char>::keep_masked(const std::vector<bool>& keep) {
  size_t first = 0;  // the document index of the part's first block
  size_t kept_before = 0;
  for (size_t p = 0; p < parts_.size(); ++p) {
    Part& part = parts_[p];
    const size_t blocks = part.size();
    size_t out = 0;  // blocks of the part kept so far
    for (size_t k = 0; k < blocks; ++k) {
      const size_t i = first + k;
      if (i < keep.size() && !keep[i]) continue;
      if (out != k) {
        // Runs only move towards the front, and the starts rewritten belong
        // to blocks already passed.
        const uint32_t c0 = part.char_starts[k], c1 = part.char_starts[k + 1];
        const uint32_t v0 = part.value_starts[k], v1 = part.value_starts[k + 1];
        // cd and vd were set when the previous kept block was moved; cd is at most c0, so the
        // forward copies never overwrite data not yet read.
        const uint32_t cd = part.char_starts[out], vd = part.value_starts[out];
        std::copy(part.layout.begin() + c0, part.layout.begin() + c1, part.layout.begin() + cd);
        std::copy(part.chars.begin() + c0, part.chars.begin() + c1, part.chars.begin() + cd);
        std::copy(part.values.begin() + v0, part.values.begin() + v1, part.values.begin() + vd);
        part.char_starts[out + 1] = cd + (c1 - c0);
        part.value_starts[out + 1] = vd + (v1 - v0);
      }
      ++out;
    }
    first += blocks;
    char_count_ -= part.chars.size();
    // A part may end up holding no blocks; it stays, with the same running total as the part
    // before it.
    part.truncate(out);
    char_count_ += part.chars.size();
    kept_before += out;
    part_ends_[p] = kept_before;
  }
}

template <typename Char>
void BasicBlockChars<Char>::remap_styles(std::span<const uint32_t> mapping) {
  for (Part& part : parts_) {
    size_t v = 0;
    // Only characters that write a style are rewritten; those that inherit one take the remapped
    // value of the character before.
    for (const uint8_t layout : part.layout) {
      v += kValuesBeforeStyle[layout & kEdges];
      if (layout & kStyle) {
        part.values[v] = remap_style(mapping, static_cast<uint32_t>(part.values[v]));
        ++v;
      }
    }
  }
}

template <typename Char>
void BasicBlockChars<Char>::shrink_to_fit() {
  for (Part& part : parts_) {
    part.char_starts.shrink_to_fit();
    part.value_starts.shrink_to_fit();
    part.layout.shrink_to_fit();
    part.chars.shrink_to_fit();
    part.values.shrink_to_fit();
  }
  parts_.shrink_to_fit();
  part_ends_.shrink_to_fit();
}

template <typename Char>
void BasicBlockChars<Char>::move_to_page(uint64_t page) {
  // A character whose page is written differs from the one before it or
  // from its part's first; the parts without one only change their page.
  for (Part& part : parts_) {
    // A part without any kPage flag has all its characters on part.page, so changing that field
    // moves the whole part.
    const bool one_page = std::none_of(part.layout.begin(), part.layout.end(),
                                       [](uint8_t layout) { return (layout & kPage) != 0; });
    if (one_page) {
      part.page = page;
      continue;
    }
    // Otherwise each block is decoded, given the new page and encoded again into a new store whose
    // first part replaces this one; char_count_ stays as it is because no character is added or
    // removed.
    BasicBlockChars moved;
    std::vector<Char> list;
    const size_t blocks = part.size();
    for (size_t k = 0; k < blocks; ++k) {
      read_part(part, k, list);
      for (Char& c : list) c.page_index = page;
      moved.push_back(list);
    }
    part = std::move(moved.parts_.front());
  }
}

template <typename Char>
void BasicBlockChars<Char>::read(size_t block, std::vector<Char>& out) const {
  out.clear();
  const auto [part, k] = locate(block);
  if (part) read_part(*part, k, out);
}

template <typename Char>
void BasicBlockChars<Char>::read_part(const Part& part, size_t k, std::vector<Char>& out) {
  out.clear();
  const size_t begin = part.char_starts[k];
  const size_t end = part.char_starts[k + 1];
  out.reserve(end - begin);
  size_t v = part.value_starts[k];
  Fields c;
  c.page = part.page;
  // c holds the fields of the character before from one step to the next, which is how the values
  // left out are filled in.
  for (size_t j = begin; j < end; ++j) {
    const uint8_t layout = part.layout[j];
    if (layout & kPage) c.page = part.values[v++];
    if (layout & kTop) c.low_y = from_bits(part.values[v++]);
    if (layout & kBottom) c.high_y = from_bits(part.values[v++]);
    // Without kLeft the left edge is the previous right edge; a block's first character always has
    // kLeft.
    c.low_x = (layout & kLeft) ? from_bits(part.values[v++]) : c.high_x;
    c.high_x = from_bits(part.values[v++]);
    if (layout & kStyle) c.style = static_cast<uint32_t>(part.values[v++]);
    c.ch = part.chars[j];
    out.push_back(char_of<Char>(c));
  }
}

template <typename Char>
std::vector<Char> BasicBlockChars<Char>::block(size_t block) const {
  std::vector<Char> out;
  read(block, out);
  return out;
}

// Both frames are instantiated here, matching the extern declarations in the header.
template class BasicBlockChars<CharBBox>;
template class BasicBlockChars<PageChar>;

}  // namespace tressa::text
