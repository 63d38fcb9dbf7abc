// The tree that answers rectangle searches: the blocks that some query can
// match, packed by sort-tile into leaves of 16 (rows of neighbouring blocks
// on stacked text pages) and levels of 16 above them, so that a node covers
// a compact area however far apart the pages lie. Each entry carries the
// block's rank in the walk of the left-edge tree (traversal_ranks.h), and a
// search returns its blocks sorted by rank, which is the order that walk
// gives.
#ifndef TRESSA_INDEX_SEARCH_TREE_H_
#define TRESSA_INDEX_SEARCH_TREE_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "index/rect_query.h"
#include "text/text_block.h"

namespace tressa::index {

struct SearchTree {
  // All blocks, kept or not; every rank lies below it.
  size_t block_count = 0;
  // (rank << 32) | block index of the blocks in packed order; leaf j holds
  // keys [16 j, 16 j + 16). The blocks' boxes are read from the blocks.
  std::vector<uint64_t> keys;
  // The node boxes, leaves first, level after level; level l is the slice
  // [level_starts[l], level_starts[l + 1]) and node j of level l > 0 has the
  // nodes [16 j, 16 j + 16) of level l - 1 as children. The root is last.
  // Empty when no block can match.
  std::vector<Box> node_boxes;
  std::vector<size_t> level_starts;
};

// `ranks[i]` is block i's position in the walk order. Blocks that no query
// can match (a NaN edge, no area) are left out. Throws std::length_error for
// 2^32 blocks or more. `parallel` sorts on the thread pool, with the same
// tree.
SearchTree build_search_tree(std::span<const text::TextBlock> blocks,
                             std::span<const uint32_t> ranks, bool parallel = false);
// The same with the ranks of traversal_ranks over the blocks' left edges;
// `parallel` also computes the ranks beside the packing.
SearchTree build_search_tree(std::span<const text::TextBlock> blocks, bool parallel = false);

// A block's rectangle as the tree sees it: left, top, right, bottom as stored.
inline Box block_box(const text::TextBlock& block) {
  return Box{block.rect.left, block.rect.top, block.rect.right, block.rect.bottom};
}

// The blocks matching `query`, in increasing rank; `blocks` are those the
// tree was built over.
std::vector<size_t> search_tree_matches(const SearchTree& tree,
                                        std::span<const text::TextBlock> blocks,
                                        const RectQuery& query);

}  // namespace tressa::index

#endif  // TRESSA_INDEX_SEARCH_TREE_H_
