// Text as it is shown on a page, before it enters document coordinates: each
// character with its box in the user space of its page (y upwards, before
// the page's rotation), and the blocks the block accumulator forms of them.
// Extraction turns them into TextBlock and CharBBox (text_block.h), whose
// boxes are in document coordinates (y downwards); no record holds both.
#ifndef TRESSA_TEXT_PAGE_TEXT_H_
#define TRESSA_TEXT_PAGE_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "geometry/geometry.h"
#include "text/char_style.h"
#include "text/text_direction.h"

namespace tressa::text {

// One shown character.
struct PageChar {
  uint64_t page_index = 0;
  geometry::Rect box;  // page space
  char32_t ch = 0;     // one Unicode scalar value
  uint32_t style = kNoStyle;
};

// One word-level block.
struct PageBlock {
  std::string text;  // UTF-8
  uint64_t page_index = 0;
  geometry::Rect box;  // page space
  // How the characters advance on the unrotated page.
  TextDirection direction = TextDirection::kLeftToRight;
  uint32_t style = kNoStyle;  // that of its first character
};

// The blocks of a page (or of several pages shown one after the other), the
// characters of each when they are collected, and the styles they name.
struct PageText {
  std::vector<PageBlock> blocks;
  // The characters of all blocks in block order; block i's end at
  // char_ends[i]. Both empty when characters are not collected.
  std::vector<PageChar> chars;
  std::vector<size_t> char_ends;
  // The styles the blocks and characters name (and possibly more).
  StyleTable styles;

  // Block `block`'s characters (none when they are not collected).
  std::span<const PageChar> chars_of(size_t block) const {
    if (block >= char_ends.size()) return {};
    const size_t begin = block == 0 ? 0 : char_ends[block - 1];
    return std::span<const PageChar>(chars).subspan(begin, char_ends[block] - begin);
  }
};

}  // namespace tressa::text

#endif  // TRESSA_TEXT_PAGE_TEXT_H_
