// The order of rectangle search results: the walk of a packed R-tree
// bulk-loaded by sorting on the left edge and packing runs of 16. The index
// keeps only each block's position in that walk (its rank) and answers
// searches from a spatially packed tree (search_tree.h); the left-edge tree
// itself is built only by the tests and benchmarks, as the reference
// (tests/cpp/testing/reference_rtree.h).
#ifndef TRESSA_INDEX_TRAVERSAL_RANKS_H_
#define TRESSA_INDEX_TRAVERSAL_RANKS_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "index/rect_query.h"

namespace tressa::index {

// Children per node of the left-edge tree and of the search tree.
inline constexpr size_t kRTreeFanOut = 16;

// The position of each block in the full walk of the left-edge tree over
// blocks with the left edges (min x) `min_x`: leaves over the blocks sorted by min x
// (stable), levels of internal nodes sorted by box min x up to one root; the
// walk visits the children of an internal node from last to first and the
// blocks of a leaf from first to last. Computed without building the tree;
// `parallel` sorts on the thread pool, with the same result.
std::vector<uint32_t> traversal_ranks(std::vector<double> min_x, bool parallel = false);

}  // namespace tressa::index

#endif  // TRESSA_INDEX_TRAVERSAL_RANKS_H_
