#include "extract/document_coordinates.h"

#include <utility>

#include "text/text_direction.h"

namespace tressa::extract {
namespace {

geometry::Rectangle to_rectangle(const text::CharBBox& c) {
  return geometry::Rectangle{c.top, c.left, c.bottom, c.right};
}

bool has_area(const geometry::Rectangle& r) { return r.left < r.right && r.top < r.bottom; }

}  // namespace

void convert_to_document_coordinates(std::vector<text::TextBlock>& blocks, text::BlockChars* chars,
                                     std::span<const document::PageGeometry> pages) {
  text::BlockChars converted;
  std::vector<text::CharBBox> list;
  size_t kept = 0;
  for (size_t i = 0; i < blocks.size(); ++i) {
    text::TextBlock& block = blocks[i];
    const geometry::Rectangle rect =
        document::canonicalize_rect(block.rect, block.page_index, pages);
    if (!has_area(rect)) continue;
    block.rect = rect;
    if (block.page_index < pages.size()) {
      block.direction =
          text::turned_clockwise(block.direction, pages[block.page_index].rotation / 90);
    }
    if (chars) {
      chars->read(i, list);
      size_t kept_chars = 0;
      for (text::CharBBox& c : list) {
        const geometry::Rectangle r =
            document::canonicalize_rect(to_rectangle(c), c.page_index, pages);
        if (!has_area(r)) continue;
        c.top = r.top;
        c.left = r.left;
        c.bottom = r.bottom;
        c.right = r.right;
        list[kept_chars++] = c;
      }
      list.resize(kept_chars);
      converted.push_back(list);
    }
    if (kept != i) blocks[kept] = std::move(block);
    ++kept;
  }
  blocks.resize(kept);
  if (chars) *chars = std::move(converted);
}

}  // namespace tressa::extract
