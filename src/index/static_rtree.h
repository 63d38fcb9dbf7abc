// The packed R-tree whose walk defines the order of rectangle search results:
// bulk-loaded by sorting on the left edge and packing runs of 16. The index
// keeps only each block's position in the tree's full walk (its rank) and
// answers searches from a spatially packed tree (search_tree.h); the packed
// tree itself and its walk stay available as the reference.
#ifndef TRESSA_INDEX_STATIC_RTREE_H_
#define TRESSA_INDEX_STATIC_RTREE_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "index/rect_query.h"

namespace tressa::index {

inline constexpr size_t kRTreeFanOut = 16;

enum class NodeKind : uint8_t { kLeaf, kInternal };

// A node's children are the slice [first, first + count) of RTree::children:
// block indices for a leaf, node indices for an internal node.
struct RTreeNode {
  NodeKind kind = NodeKind::kLeaf;
  Box box;
  size_t first = 0;
  size_t count = 0;
};

struct RTree {
  std::vector<RTreeNode> nodes;
  std::vector<size_t> children;
  // The box of each entry of `children` (a block's entry or a node's box),
  // so that a walk reads the boxes of one node's children sequentially.
  std::vector<Box> child_boxes;
  size_t root = 0;

  std::span<const size_t> children_of(const RTreeNode& node) const {
    return std::span<const size_t>(children).subspan(node.first, node.count);
  }
};

// Packs `entries` (one per block) into a tree: leaves over the blocks sorted
// by min x (stable), then levels of internal nodes sorted by box min x, until
// one node, the root, remains. Nodes are appended as made, so the root is
// last. Without entries the tree is one empty leaf with box (0, 0, 0, 0).
RTree bulk_load(std::span<const Box> entries);

// The position of each block in the full walk of bulk_load(entries), which
// visits the children of an internal node from last to first and the blocks
// of a leaf from first to last. Computed without building the tree's boxes.
std::vector<uint32_t> traversal_ranks(std::span<const Box> entries);

// The blocks of `tree` that match `query`, in walk order: the search that
// the index answers faster with its search tree.
std::vector<size_t> walk_search(const RTree& tree, const RectQuery& query);

}  // namespace tressa::index

#endif  // TRESSA_INDEX_STATIC_RTREE_H_
