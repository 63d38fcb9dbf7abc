// Builders of text blocks, character boxes and indexes for the index tests.
#ifndef TRESSA_TESTING_TEXT_BLOCKS_H_
#define TRESSA_TESTING_TEXT_BLOCKS_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/unicode_text.h"
#include "index/text_block_index.h"
#include "text/text_block.h"

namespace tressa::testing {

inline text::TextBlock make_block(std::string text, double top, double left, double bottom,
                                  double right, uint64_t page = 0) {
  return text::TextBlock{std::move(text), page, geometry::Rectangle{top, left, bottom, right}};
}

// One box per non-white-space character, the block width shared evenly by
// all characters (white space included), full block height.
inline std::vector<text::CharBBox> even_boxes(const text::TextBlock& b) {
  std::vector<char32_t> chars;
  for (size_t pos = 0; pos < b.text.size();) {
    const base::DecodedChar d = base::decode_utf8_at(b.text, pos);
    chars.push_back(d.ch);
    pos = d.next;
  }
  std::vector<text::CharBBox> boxes;
  const double w = chars.empty() ? 0 : (b.rect.right - b.rect.left) / chars.size();
  for (size_t k = 0; k < chars.size(); ++k) {
    if (base::is_white_space(chars[k])) continue;
    boxes.push_back(text::CharBBox{b.page_index, b.rect.top, b.rect.left + w * k, b.rect.bottom,
                                   b.rect.left + w * (k + 1), chars[k]});
  }
  return boxes;
}

// An index whose blocks carry even_boxes.
inline index::TextBlockIndex index_with_boxes(std::vector<text::TextBlock> blocks,
                                              std::vector<geometry::Rectangle> page_rects = {}) {
  text::BlockChars chars;
  for (const text::TextBlock& b : blocks) chars.push_back(even_boxes(b));
  return index::TextBlockIndex::new_with_chars_and_page_rects(std::move(blocks), std::move(chars),
                                                              std::move(page_rects));
}

// An index without character boxes.
inline index::TextBlockIndex index_without_boxes(std::vector<text::TextBlock> blocks,
                                                 std::vector<geometry::Rectangle> page_rects = {}) {
  return index::TextBlockIndex::from_parts(std::move(blocks), nullptr, std::move(page_rects));
}

inline std::vector<std::string> texts_of(const index::TextBlockIndex& index) {
  std::vector<std::string> out;
  for (const text::TextBlock& b : index.blocks()) out.push_back(b.text);
  return out;
}

}  // namespace tressa::testing

#endif  // TRESSA_TESTING_TEXT_BLOCKS_H_
