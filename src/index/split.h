// Split helpers: cutting one block into pieces around a byte span, with the
// character boxes giving each piece its own rectangle.
#ifndef TRESSA_INDEX_SPLIT_H_
#define TRESSA_INDEX_SPLIT_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "index/scoped.h"
#include "text/text_block.h"

namespace tressa::index {

// Appends the piece `text` with boxes [from, to) of `boxes` when the text is
// not empty and the range is non-empty and within `boxes`; its rectangle
// bounds those boxes.
void push_split_segment(std::vector<ScopedBlock>& out, uint64_t page_index, std::string_view text,
                        std::span<const text::CharBBox> boxes, size_t from, size_t to);

// For each character boundary k of `text` (0 … character count), the number
// of boxes the first k characters consume. White space consumes none; any
// other character consumes boxes up to the next one showing it. Absent when
// a character has no box.
std::optional<std::vector<size_t>> char_to_box_map(std::string_view text,
                                                   std::span<const text::CharBBox> boxes);

// The pieces of `block` cut around bytes [begin, end) of its text: before,
// the span, after. Absent when the block stays whole.
std::optional<std::vector<ScopedBlock>> split_block_at(const text::TextBlock& block,
                                                       std::span<const text::CharBBox> boxes,
                                                       size_t begin, size_t end);

}  // namespace tressa::index

#endif  // TRESSA_INDEX_SPLIT_H_
