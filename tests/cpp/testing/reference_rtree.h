// The packed left-edge R-tree whose walk defines the order of rectangle
// search results, built as a real tree: bulk-loaded by sorting on the left
// edge and packing runs of 16. The index keeps only each block's rank in the
// tree's walk (index/traversal_ranks.h) and answers searches from its own
// search tree; this tree and its walk are the reference the tests and the
// benchmarks hold those answers to.
#ifndef TRESSA_TESTING_REFERENCE_RTREE_H_
#define TRESSA_TESTING_REFERENCE_RTREE_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "index/rect_query.h"

namespace tressa::testing {

enum class NodeKind : uint8_t { kLeaf, kInternal };

// A node's children are the slice [first, first + count) of RTree::children:
// block indices for a leaf, node indices for an internal node.
struct RTreeNode {
  NodeKind kind = NodeKind::kLeaf;
  index::Box box;
  size_t first = 0;
  size_t count = 0;
};

struct RTree {
  std::vector<RTreeNode> nodes;
  std::vector<size_t> children;
  // The box of each entry of `children` (a block's entry or a node's box),
  // so that a walk reads the boxes of one node's children sequentially.
  std::vector<index::Box> child_boxes;
  size_t root = 0;

  std::span<const size_t> children_of(const RTreeNode& node) const {
    return std::span<const size_t>(children).subspan(node.first, node.count);
  }
};

// Packs `entries` (one per block) into a tree: leaves over the blocks sorted
// by min x (stable), then levels of internal nodes sorted by box min x, until
// one node, the root, remains. Nodes are appended as made, so the root is
// last. Without entries the tree is one empty leaf with box (0, 0, 0, 0).
RTree bulk_load(std::span<const index::Box> entries);

// The blocks of `tree` that match `query`, in walk order (children of an
// internal node from last to first, the blocks of a leaf from first to
// last): the search that the index answers faster with its search tree.
std::vector<size_t> walk_search(const RTree& tree, const index::RectQuery& query);

}  // namespace tressa::testing

#endif  // TRESSA_TESTING_REFERENCE_RTREE_H_
