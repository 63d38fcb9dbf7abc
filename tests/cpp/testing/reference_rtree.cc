/*
 * Builds the reference R-tree from the bottom up and searches it. bulk_load sorts the block boxes
 * by left edge and packs runs of kRTreeFanOut into leaves with pack_level. It then repeats
 * sort-and-pack over the new node indices until one node is left, and walk_search walks that tree
 * with an explicit stack. Children and their boxes live in two parallel flat vectors that each
 * node slices by first and count.
 */
#include "testing/reference_rtree.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "base/float_order.h"
#include "index/traversal_ranks.h"

namespace tressa::testing {

using index::block_matches;
using index::Box;
using index::box_intersects;
using index::kRTreeFanOut;
using index::RectQuery;

namespace {

// The smallest box that covers both a and b, taken edge by edge with base::min_num and
// base::max_num.
Box union_box(const Box& a, const Box& b) {
  return Box{base::min_num(a.min_x, b.min_x), base::min_num(a.min_y, b.min_y),
             base::max_num(a.max_x, b.max_x), base::max_num(a.max_y, b.max_y)};
}

// Sorts `ids` by the min x of box_of(id), ascending in total order; ties keep
// their order.
template <class BoxOf>
void stable_sort_by_min_x(std::vector<size_t>& ids, BoxOf box_of) {
  // stable_sort keeps ids with equal min x in input order, so a given entry list always packs into
  // the same tree; total_less gives the comparator an order even for NaN edges.
  std::stable_sort(ids.begin(), ids.end(), [&](size_t a, size_t b) {
    return base::total_less(box_of(a).min_x, box_of(b).min_x);
  });
}

// Appends one node per run of kRTreeFanOut ids and returns the new nodes'
// indices in order.
template <class BoxOf>
std::vector<size_t> pack_level(RTree& tree, NodeKind kind, const std::vector<size_t>& ids,
                               BoxOf box_of) {
  std::vector<size_t> level;
  // Rounds up: if the fan-out were 16, 33 ids would give (33 + 15) / 16 = 3 nodes, the last
  // holding one id.
  level.reserve((ids.size() + kRTreeFanOut - 1) / kRTreeFanOut);
  for (size_t start = 0; start < ids.size(); start += kRTreeFanOut) {
    // Only the last run can be shorter; count is at least 1 because start < ids.size().
    const size_t count = std::min(kRTreeFanOut, ids.size() - start);
    // Seeding the box with the first child's box means no empty-box start value is needed; first
    // is the current end of children, where this node's slice is about to be appended.
    RTreeNode node{kind, box_of(ids[start]), tree.children.size(), count};
    for (size_t k = start; k < start + count; ++k) {
      node.box = union_box(node.box, box_of(ids[k]));
      tree.children.push_back(ids[k]);
      tree.child_boxes.push_back(box_of(ids[k]));
    }
    level.push_back(tree.nodes.size());
    tree.nodes.push_back(node);
  }
  return level;
}

}  // namespace

RTree bulk_load(std::span<const Box> entries) {
  RTree tree;
  // An empty input still yields one node, so root 0 indexes a valid empty leaf that walk_search
  // can read.
  if (entries.empty()) {
    tree.nodes.push_back(RTreeNode{});
    return tree;
  }
  const size_t n = entries.size();
  // Only a capacity hint: the levels above the leaves add roughly n/F + n/F^2 + ... < n/(F-1)
  // entries, and the vectors grow past it if rounding up adds more.
  tree.children.reserve(n + n / (kRTreeFanOut - 1) + 1);
  tree.child_boxes.reserve(tree.children.capacity());
  tree.nodes.reserve(n / (kRTreeFanOut - 1) + 2);

  auto entry_box = [&](size_t i) -> const Box& { return entries[i]; };
  std::vector<size_t> ids(n);
  std::iota(ids.begin(), ids.end(), size_t{0});
  stable_sort_by_min_x(ids, entry_box);
  std::vector<size_t> level = pack_level(tree, NodeKind::kLeaf, ids, entry_box);

  auto node_box = [&](size_t i) -> const Box& { return tree.nodes[i].box; };
  // Each pass packs the previous level's nodes into parents; it stops when one node remains, the
  // last one appended.
  while (level.size() > 1) {
    stable_sort_by_min_x(level, node_box);
    level = pack_level(tree, NodeKind::kInternal, level, node_box);
  }
  tree.root = level.front();
  return tree;
}

std::vector<size_t> walk_search(const RTree& tree, const RectQuery& q) {
  std::vector<size_t> result;
  // With a NaN threshold the search returns no blocks and does not walk.
  if (std::isnan(q.threshold)) return result;
  // A child that fails the box test is dropped before it is pushed rather
  // than after it is popped; the visiting order is the same.
  if (!box_intersects(tree.nodes[tree.root].box, q)) return result;
  std::vector<size_t> stack;
  stack.reserve(64);
  stack.push_back(tree.root);
  while (!stack.empty()) {
    // Children are pushed first to last and the stack is popped from the back, so an internal
    // node's last child is visited first.
    const RTreeNode& node = tree.nodes[stack.back()];
    stack.pop_back();
    const size_t end = node.first + node.count;
    if (node.kind == NodeKind::kInternal) {
      for (size_t k = node.first; k < end; ++k) {
        if (box_intersects(tree.child_boxes[k], q)) stack.push_back(tree.children[k]);
      }
      continue;
    }
    for (size_t k = node.first; k < end; ++k) {
      // A leaf's blocks are appended first to last, which makes the result order the walk order.
      if (block_matches(tree.child_boxes[k], q)) result.push_back(tree.children[k]);
    }
  }
  return result;
}

}  // namespace tressa::testing
