// Text as it is shown on a page, before it enters document coordinates: each
// character with its box in the user space of its page (y upwards, before
// the page's rotation), and the blocks the block accumulator forms of them
// (block_accumulator.h). Extraction turns them into TextBlock and CharBBox
// (text_block.h), whose boxes are in document coordinates (y downwards); no
// record holds both.
#ifndef TRESSA_TEXT_PAGE_TEXT_H_
#define TRESSA_TEXT_PAGE_TEXT_H_

#include <cstdint>
#include <string>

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

}  // namespace tressa::text

#endif  // TRESSA_TEXT_PAGE_TEXT_H_
