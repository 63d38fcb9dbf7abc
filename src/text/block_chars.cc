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
constexpr size_t kMaxValuesPerChar = 6;
// How many values a character with `layout & kEdges` writes before its style:
// one per edge field, and the right edge.
constexpr auto kValuesBeforeStyle = [] {
  std::array<uint8_t, kEdges + 1> counts{};
  for (size_t i = 0; i < counts.size(); ++i) counts[i] = static_cast<uint8_t>(std::popcount(i) + 1);
  return counts;
}();
// A part's offsets are 32-bit: a part that would pass this starts a new one.
constexpr size_t kPartLimit = std::numeric_limits<uint32_t>::max();

uint64_t bits(double v) { return std::bit_cast<uint64_t>(v); }
double from_bits(uint64_t v) { return std::bit_cast<double>(v); }

}  // namespace

void BlockChars::Part::truncate(size_t blocks) {
  char_starts.resize(blocks + 1);
  value_starts.resize(blocks + 1);
  layout.resize(char_starts.back());
  chars.resize(char_starts.back());
  values.resize(value_starts.back());
}

BlockChars::BlockChars(size_t blocks) { resize(blocks); }

BlockChars::BlockChars(std::initializer_list<std::vector<CharBBox>> lists) {
  for (const std::vector<CharBBox>& list : lists) push_back(list);
}

BlockChars::Part& BlockChars::open_part() {
  if (parts_.empty()) {
    parts_.emplace_back();
    part_ends_.push_back(0);
  }
  return parts_.back();
}

size_t BlockChars::char_count(size_t block) const {
  const auto [part, k] = locate(block);
  return part ? part->char_starts[k + 1] - part->char_starts[k] : 0;
}

std::pair<const BlockChars::Part*, size_t> BlockChars::locate(size_t block) const {
  const auto end = std::upper_bound(part_ends_.begin(), part_ends_.end(), block);
  if (end == part_ends_.end()) return {nullptr, 0};
  const size_t p = static_cast<size_t>(end - part_ends_.begin());
  return {&parts_[p], block - (p == 0 ? 0 : part_ends_[p - 1])};
}

void BlockChars::push_back(std::span<const CharBBox> chars) {
  if (chars.size() > kPartLimit / kMaxValuesPerChar) {
    throw std::length_error("too many characters in one block");
  }
  Part* part = &open_part();
  if (part->values.size() + kMaxValuesPerChar * chars.size() > kPartLimit) {
    parts_.emplace_back();
    part_ends_.push_back(part_ends_.back());
    part = &parts_.back();
  }
  if (part->chars.empty() && !chars.empty()) part->page = chars.front().page_index;
  const CharBBox* before = nullptr;
  for (const CharBBox& c : chars) {
    uint8_t layout = 0;
    if (c.page_index != (before ? before->page_index : part->page)) {
      layout |= kPage;
      part->values.push_back(c.page_index);
    }
    if (!before || bits(c.top) != bits(before->top)) {
      layout |= kTop;
      part->values.push_back(bits(c.top));
    }
    if (!before || bits(c.bottom) != bits(before->bottom)) {
      layout |= kBottom;
      part->values.push_back(bits(c.bottom));
    }
    if (!before || bits(c.left) != bits(before->right)) {
      layout |= kLeft;
      part->values.push_back(bits(c.left));
    }
    part->values.push_back(bits(c.right));
    if (!before || c.style != before->style) {
      layout |= kStyle;
      part->values.push_back(c.style);
    }
    part->layout.push_back(layout);
    part->chars.push_back(c.ch);
    before = &c;
  }
  part->char_starts.push_back(static_cast<uint32_t>(part->chars.size()));
  part->value_starts.push_back(static_cast<uint32_t>(part->values.size()));
  ++part_ends_.back();
  char_count_ += chars.size();
}

void BlockChars::append(BlockChars&& other) {
  const size_t base = size();
  for (size_t p = 0; p < other.parts_.size(); ++p) {
    if (other.parts_[p].size() == 0) continue;
    parts_.push_back(std::move(other.parts_[p]));
    part_ends_.push_back(base + other.part_ends_[p]);
  }
  char_count_ += other.char_count_;
  other = BlockChars{};
}

void BlockChars::resize(size_t blocks) {
  const size_t n = size();
  if (blocks >= n) {
    Part& part = open_part();
    part.char_starts.resize(part.char_starts.size() + (blocks - n), part.char_starts.back());
    part.value_starts.resize(part.value_starts.size() + (blocks - n), part.value_starts.back());
    part_ends_.back() += blocks - n;
    return;
  }
  while (!parts_.empty()) {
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

void BlockChars::keep_masked(const std::vector<bool>& keep) {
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
    part.truncate(out);
    char_count_ += part.chars.size();
    kept_before += out;
    part_ends_[p] = kept_before;
  }
}

void BlockChars::remap_styles(std::span<const uint32_t> mapping) {
  for (Part& part : parts_) {
    size_t v = 0;
    for (const uint8_t layout : part.layout) {
      v += kValuesBeforeStyle[layout & kEdges];
      if (layout & kStyle) {
        part.values[v] = remap_style(mapping, static_cast<uint32_t>(part.values[v]));
        ++v;
      }
    }
  }
}

void BlockChars::shrink_to_fit() {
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

void BlockChars::read(size_t block, std::vector<CharBBox>& out) const {
  out.clear();
  const auto [part, k] = locate(block);
  if (part) read_part(*part, k, out);
}

void BlockChars::read_part(const Part& part, size_t k, std::vector<CharBBox>& out) {
  out.clear();
  const size_t begin = part.char_starts[k];
  const size_t end = part.char_starts[k + 1];
  out.reserve(end - begin);
  size_t v = part.value_starts[k];
  CharBBox c;
  c.page_index = part.page;
  for (size_t j = begin; j < end; ++j) {
    const uint8_t layout = part.layout[j];
    if (layout & kPage) c.page_index = part.values[v++];
    if (layout & kTop) c.top = from_bits(part.values[v++]);
    if (layout & kBottom) c.bottom = from_bits(part.values[v++]);
    c.left = (layout & kLeft) ? from_bits(part.values[v++]) : c.right;
    c.right = from_bits(part.values[v++]);
    if (layout & kStyle) c.style = static_cast<uint32_t>(part.values[v++]);
    c.ch = part.chars[j];
    out.push_back(c);
  }
}

std::vector<CharBBox> BlockChars::block(size_t block) const {
  std::vector<CharBBox> out;
  read(block, out);
  return out;
}

}  // namespace tressa::text
