// From page space into document coordinates: a page's blocks and characters
// leave the user space of their page (y upwards, before the page's rotation)
// for the document's (pages stacked downwards, y downwards, as displayed).
#ifndef TRESSA_EXTRACT_DOCUMENT_COORDINATES_H_
#define TRESSA_EXTRACT_DOCUMENT_COORDINATES_H_

#include <span>
#include <vector>

#include "document/page_tree.h"
#include "text/block_chars.h"
#include "text/text_block.h"

namespace tressa::extract {

// Converts blocks (and, when given, their parallel character lists) from
// page space into document coordinates, dropping every box that ends up
// without area; a dropped block takes its characters with it. A block's
// direction is turned with its page's rotation.
void convert_to_document_coordinates(std::vector<text::TextBlock>& blocks, text::BlockChars* chars,
                                     std::span<const document::PageGeometry> pages);

}  // namespace tressa::extract

#endif  // TRESSA_EXTRACT_DOCUMENT_COORDINATES_H_
