/*
 * Walks the page's blocks in order and maps each block box into document coordinates with
 * document_rect; with `with_chars` it maps each of the block's character boxes too. It keeps only
 * boxes that still have area. A skipped block also skips its character read, so out.chars stays
 * one list per kept block.
 */
#include "extract/document_coordinates.h"

#include <utility>

#include "text/text_direction.h"

namespace tressa::extract {
namespace {

// Strict comparisons: a zero-width or zero-height box counts as without area.
bool has_area(const geometry::Rectangle& r) { return r.left < r.right && r.top < r.bottom; }

}  // namespace

DocumentBlocks to_document_coordinates(text::PageText& text, bool with_chars,
                                       std::span<const document::PageGeometry> pages) {
  DocumentBlocks out;
  out.blocks.reserve(text.blocks.size());
  std::vector<text::PageChar> page_chars;
  std::vector<text::CharBBox> list;
  for (size_t i = 0; i < text.blocks.size(); ++i) {
    text::PageBlock& block = text.blocks[i];
    const geometry::Rectangle rect = document::document_rect(block.box, block.page_index, pages);
    if (!has_area(rect)) continue;
    text::TextDirection direction = block.direction;
    if (block.page_index < pages.size()) {
      // Quarter turns from the page's rotation, e.g. 270 turns the direction three times
      // clockwise; an index past `pages` keeps the block's own direction.
      direction = text::turned_clockwise(direction, pages[block.page_index].rotation / 90);
    }
    if (with_chars) {
      text.chars.read(i, page_chars);
      list.clear();
      for (const text::PageChar& c : page_chars) {
        const geometry::Rectangle r = document::document_rect(c.box, c.page_index, pages);
        if (!has_area(r)) continue;
        list.push_back(
            text::CharBBox{c.page_index, r.top, r.left, r.bottom, r.right, c.ch, c.style});
      }
      out.chars.push_back(list);
    }
    out.blocks.push_back(
        text::TextBlock{std::move(block.text), block.page_index, rect, direction, block.style});
  }
  return out;
}

}  // namespace tressa::extract
