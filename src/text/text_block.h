// The block and character records produced by extraction and held by the
// index: TextBlock (a word-level block) and CharBBox (one character's box),
// in document coordinates (pages stacked downwards, y downwards). Text on its
// way there, in page space, has records of its own (page_text.h).
#ifndef TRESSA_TEXT_TEXT_BLOCK_H_
#define TRESSA_TEXT_TEXT_BLOCK_H_

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/geometry.h"
#include "text/char_style.h"
#include "text/text_direction.h"

namespace tressa::text {

struct CharBBox {
  uint64_t page_index = 0;
  // The box; y grows downwards, so `top` is its smaller y.
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
  char32_t ch = 0;  // one Unicode scalar value
  // Index into the document's StyleTable; fits the record's padding.
  uint32_t style = kNoStyle;
};

struct TextBlock {
  std::string text;  // UTF-8
  uint64_t page_index = 0;
  geometry::Rectangle rect;
  // How the characters advance on the displayed page.
  TextDirection direction = TextDirection::kLeftToRight;
  uint32_t style = kNoStyle;  // that of its first character
};

}  // namespace tressa::text

#endif  // TRESSA_TEXT_TEXT_BLOCK_H_
