// Scoped extraction: the working block record that scoped and split rework
// blocks in, and the new index built from such blocks. The selection is
// normalised and merged by block_merge.h.
#ifndef TRESSA_INDEX_SCOPED_H_
#define TRESSA_INDEX_SCOPED_H_

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/geometry.h"
#include "index/text_block_index.h"
#include "text/text_block.h"

namespace tressa::index {

// A block being reworked by scoped or split, with its own copy of its boxes.
struct ScopedBlock {
  std::string text;
  uint64_t page_index = 0;
  geometry::Rectangle rect;
  std::vector<text::CharBBox> chars;
  text::TextDirection direction = text::TextDirection::kLeftToRight;
  uint32_t style = text::kNoStyle;  // of the first character
};

// A new index over `blocks` in list order, with a new character-box handle
// over their own lists when `with_chars`; its style indices name `styles`.
TextBlockIndex index_from_scoped_blocks(std::vector<ScopedBlock> blocks, bool with_chars,
                                        std::vector<geometry::Rectangle> page_rects,
                                        SharedStyles styles);

}  // namespace tressa::index

#endif  // TRESSA_INDEX_SCOPED_H_
