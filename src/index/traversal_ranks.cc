#include "index/traversal_ranks.h"

#include <oneapi/tbb/parallel_sort.h>

#include <algorithm>
#include <numeric>

#include "base/float_order.h"

namespace tressa::index {
namespace {

// Sorts `ids` by the total order of their left edges, equal edges by id: the
// order a stable sort of the ids in increasing order gives. The keys are
// sorted by value, which walks memory in order.
void sort_by_left_edge(std::vector<uint32_t>& ids, const std::vector<double>& min_x,
                       bool parallel) {
  struct Key {
    int64_t edge;
    uint32_t id;
    bool operator<(const Key& other) const {
      return edge < other.edge || (edge == other.edge && id < other.id);
    }
  };
  std::vector<Key> keys(ids.size());
  for (size_t i = 0; i < keys.size(); ++i)
    keys[i] = Key{base::total_order_key(min_x[ids[i]]), ids[i]};
  if (parallel) {
    tbb::parallel_sort(keys.begin(), keys.end());
  } else {
    std::sort(keys.begin(), keys.end());
  }
  for (size_t i = 0; i < keys.size(); ++i) ids[i] = keys[i].id;
}

}  // namespace

std::vector<uint32_t> traversal_ranks(std::vector<double> min_x, bool parallel) {
  const size_t n = min_x.size();
  std::vector<uint32_t> ranks(n);
  if (n == 0) return ranks;
  // runs[l] lists the members of the level-l nodes in packed order: block
  // indices for l = 0, node indices of level l - 1 above that. Node j of
  // level l holds runs[l][16 j, 16 j + 16). Only min x decides the packing.
  std::vector<std::vector<uint32_t>> runs;
  do {
    std::vector<uint32_t> ids(min_x.size());
    std::iota(ids.begin(), ids.end(), uint32_t{0});
    sort_by_left_edge(ids, min_x, parallel);
    std::vector<double> node_min_x;
    node_min_x.reserve((ids.size() + kRTreeFanOut - 1) / kRTreeFanOut);
    for (size_t start = 0; start < ids.size(); start += kRTreeFanOut) {
      const size_t end = std::min(start + kRTreeFanOut, ids.size());
      double m = min_x[ids[start]];
      for (size_t k = start; k < end; ++k) m = base::min_num(m, min_x[ids[k]]);
      node_min_x.push_back(m);
    }
    runs.push_back(std::move(ids));
    min_x = std::move(node_min_x);
  } while (min_x.size() > 1);

  // Expand the root level by level; each node's children in reverse order.
  std::vector<uint32_t> order = {0};
  for (size_t level = runs.size() - 1; level > 0; --level) {
    const std::vector<uint32_t>& members = runs[level];
    std::vector<uint32_t> next;
    next.reserve(runs[level - 1].size() / kRTreeFanOut + 1);
    for (uint32_t node : order) {
      const size_t start = size_t{node} * kRTreeFanOut;
      const size_t end = std::min(start + kRTreeFanOut, members.size());
      for (size_t k = end; k > start; --k) next.push_back(members[k - 1]);
    }
    order = std::move(next);
  }
  uint32_t rank = 0;
  for (uint32_t leaf : order) {
    const size_t start = size_t{leaf} * kRTreeFanOut;
    const size_t end = std::min(start + kRTreeFanOut, n);
    for (size_t k = start; k < end; ++k) ranks[runs[0][k]] = rank++;
  }
  return ranks;
}

}  // namespace tressa::index
