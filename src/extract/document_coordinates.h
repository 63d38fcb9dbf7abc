// From page space into document coordinates: a page's blocks and characters
// leave the user space of their page (page_text.h: y upwards, before the
// page's rotation) for the document's (text_block.h: pages stacked
// downwards, y downwards, as displayed).
#ifndef TRESSA_EXTRACT_DOCUMENT_COORDINATES_H_
#define TRESSA_EXTRACT_DOCUMENT_COORDINATES_H_

#include <span>
#include <vector>

#include "document/page_tree.h"
#include "text/block_accumulator.h"
#include "text/block_chars.h"
#include "text/page_text.h"
#include "text/text_block.h"

namespace tressa::extract {

// Blocks and their characters in document coordinates.
struct DocumentBlocks {
  std::vector<text::TextBlock> blocks;
  text::BlockChars chars;  // one list per block when characters are collected, else empty
};

// Converts the blocks of `text` (and, with `with_chars`, their characters)
// into document coordinates, dropping every box that ends up without area;
// a dropped block takes its characters with it. A block's direction is
// turned with its page's rotation. The blocks' texts are moved out of `text`.
DocumentBlocks to_document_coordinates(text::PageText& text, bool with_chars,
                                       std::span<const document::PageGeometry> pages);

}  // namespace tressa::extract

#endif  // TRESSA_EXTRACT_DOCUMENT_COORDINATES_H_
