/*
 * Union-find where each position starts as its own parent, that is, its own one-element set.
 */
#include "index/disjoint_set.h"

#include <numeric>

namespace tressa::index {

DisjointSet::DisjointSet(size_t n) : parent_(n), rank_(n, 0) {
  std::iota(parent_.begin(), parent_.end(), size_t{0});
}

size_t DisjointSet::find(size_t i) {
  size_t root = i;
  while (parent_[root] != root) root = parent_[root];
  // The second pass points every node on the path straight at the root, so later finds from them
  // take one step.
  while (parent_[i] != root) {
    const size_t next = parent_[i];
    parent_[i] = root;
    i = next;
  }
  return root;
}

void DisjointSet::unite(size_t a, size_t b) {
  const size_t ra = find(a);
  const size_t rb = find(b);
  if (ra == rb) return;
  // The lower-ranked root goes under the higher; only a tie raises the new root's rank, kept
  // within uint8_t.
  if (rank_[ra] < rank_[rb]) {
    parent_[ra] = rb;
  } else if (rank_[rb] < rank_[ra]) {
    parent_[rb] = ra;
  } else {
    parent_[rb] = ra;
    if (rank_[ra] < 255) ++rank_[ra];
  }
}

}  // namespace tressa::index
