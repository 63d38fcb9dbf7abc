// The static R-tree over block rectangles: bulk-loaded once by sorting on
// the left edge and packing runs of 16, never updated afterwards.
#ifndef TRESSA_RTREE_STATIC_RTREE_H_
#define TRESSA_RTREE_STATIC_RTREE_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tressa::rtree {

inline constexpr size_t kRTreeFanOut = 16;

// min x, min y, max x, max y; for a block: left, top, right, bottom as stored.
struct Box {
  double min_x = 0;
  double min_y = 0;
  double max_x = 0;
  double max_y = 0;
};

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

}  // namespace tressa::rtree

#endif  // TRESSA_RTREE_STATIC_RTREE_H_
