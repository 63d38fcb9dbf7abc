#include "index/traversal_ranks.h"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/parallel_sort.h>

#include <algorithm>

#include "base/float_order.h"

namespace tressa::index {
namespace {

// A left edge as its total order key, and the index of what it belongs to.
struct Key {
  int64_t edge;
  uint32_t id;
  bool operator<(const Key& other) const {
    return edge < other.edge || (edge == other.edge && id < other.id);
  }
  double value() const { return base::from_total_order_key(edge); }
};

// Runs `body(begin, end)` over [0, n): on the thread pool when `parallel`.
template <typename Body>
void for_range(size_t n, bool parallel, const Body& body) {
  if (!parallel) {
    body(size_t{0}, n);
    return;
  }
  tbb::parallel_for(tbb::blocked_range<size_t>(0, n),
                    [&](const tbb::blocked_range<size_t>& r) { body(r.begin(), r.end()); });
}

// The indices of `min_x` sorted by the total order of their left edges,
// equal edges by index: the order a stable sort gives.
std::vector<Key> sorted_by_left_edge(const std::vector<double>& min_x, bool parallel) {
  std::vector<Key> keys(min_x.size());
  for_range(keys.size(), parallel, [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      keys[i] = Key{base::total_order_key(min_x[i]), static_cast<uint32_t>(i)};
    }
  });
  if (parallel) {
    tbb::parallel_sort(keys.begin(), keys.end());
  } else {
    std::sort(keys.begin(), keys.end());
  }
  return keys;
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
    // What the level keeps is allocated before the sort's working list, so
    // that the list's room is the last taken and the first given back.
    std::vector<uint32_t> ids(min_x.size());
    std::vector<double> node_min_x((min_x.size() + kRTreeFanOut - 1) / kRTreeFanOut);
    const std::vector<Key> keys = sorted_by_left_edge(min_x, parallel);
    for_range(node_min_x.size(), parallel, [&](size_t begin, size_t end) {
      for (size_t node = begin; node < end; ++node) {
        const size_t start = node * kRTreeFanOut;
        const size_t stop = std::min(start + kRTreeFanOut, keys.size());
        double m = keys[start].value();
        for (size_t k = start; k < stop; ++k) {
          m = base::min_num(m, keys[k].value());
          ids[k] = keys[k].id;
        }
        node_min_x[node] = m;
      }
    });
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
  // Every leaf holds 16 blocks but the last one: a leaf's first rank is 16
  // times its place in the walk, less what the last leaf lacks when the
  // walk has passed it.
  const size_t last_leaf = (n - 1) / kRTreeFanOut;
  const size_t last_place =
      static_cast<size_t>(std::find(order.begin(), order.end(), last_leaf) - order.begin());
  const size_t lacking = (last_leaf + 1) * kRTreeFanOut - n;
  const std::vector<uint32_t>& leaves = runs[0];
  for_range(order.size(), parallel, [&](size_t begin, size_t end) {
    for (size_t place = begin; place < end; ++place) {
      uint32_t rank =
          static_cast<uint32_t>(place * kRTreeFanOut - (place > last_place ? lacking : 0));
      const size_t start = size_t{order[place]} * kRTreeFanOut;
      const size_t stop = std::min(start + kRTreeFanOut, n);
      for (size_t k = start; k < stop; ++k) ranks[leaves[k]] = rank++;
    }
  });
  return ranks;
}

}  // namespace tressa::index
