/*
 * Builds a new index from the blocks a rectangle selects. scoped picks the matching blocks in
 * block order, copies each with its own character boxes, optionally normalises lines, and merges
 * them by the given rules. index_from_scoped_blocks then turns these working records back into
 * text blocks, with a fresh shared box store.
 */
#include "index/scoped.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "index/block_merge.h"

namespace tressa::index {

TextBlockIndex index_from_scoped_blocks(std::vector<ScopedBlock> blocks, bool with_chars,
                                        std::vector<geometry::Rectangle> page_rects,
                                        SharedStyles styles) {
  std::vector<text::TextBlock> text_blocks;
  text_blocks.reserve(blocks.size());
  text::BlockChars chars;
  for (ScopedBlock& b : blocks) {
    text_blocks.push_back(
        text::TextBlock{std::move(b.text), b.page_index, b.rect, b.direction, b.style});
    if (with_chars) chars.push_back(b.chars);
    // Clearing each record's boxes as it is consumed frees them block by block rather than all at
    // the end.
    b.chars = {};
  }
  chars.shrink_to_fit();
  SharedBlockChars shared;
  // Without boxes the handle stays empty, so the new index has no box store.
  if (with_chars) shared = std::make_shared<const text::BlockChars>(std::move(chars));
  return TextBlockIndex::from_parts(std::move(text_blocks), std::move(shared),
                                    std::move(page_rects), std::move(styles));
}

TextBlockIndex TextBlockIndex::scoped(const geometry::Rectangle& rect,
                                      const ScopedOptions& options) const {
  std::vector<size_t> selected = matching_block_indices(rect, options.overlap);
  // The search returns blocks by rank key rather than by index; sorting restores block order,
  // which the new index keeps.
  std::sort(selected.begin(), selected.end());
  std::vector<ScopedBlock> blocks;
  blocks.reserve(selected.size());
  for (size_t i : selected) {
    ScopedBlock b{blocks_[i].text,      blocks_[i].page_index, blocks_[i].rect, {},
                  blocks_[i].direction, blocks_[i].style};
    // Blocks past the end of the box store get an empty list.
    if (chars_ && i < chars_->size()) chars_->read(i, b.chars);
    blocks.push_back(std::move(b));
  }
  if (options.normalize) normalize_lines(blocks);
  blocks = merge_blocks(std::move(blocks),
                        MergeRules{options.merge_threshold, options.no_numeric_pair_merge,
                                   options.no_date_pair_merge});
  return index_from_scoped_blocks(std::move(blocks), chars_ != nullptr, page_rects_, styles_);
}

}  // namespace tressa::index
