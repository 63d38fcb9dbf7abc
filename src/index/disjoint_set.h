// Union-find over the positions 0..n-1, which scoped merging joins
// mergeable neighbours with.
#ifndef TRESSA_INDEX_DISJOINT_SET_H_
#define TRESSA_INDEX_DISJOINT_SET_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tressa::index {

// Union by rank with path compression; ranks saturate at 255.
class DisjointSet {
 public:
  explicit DisjointSet(size_t n);
  size_t find(size_t i);
  // Joins the sets of `a` and `b`; on equal ranks `b`'s root goes under `a`'s.
  void unite(size_t a, size_t b);

 private:
  std::vector<size_t> parent_;
  std::vector<uint8_t> rank_;
};

}  // namespace tressa::index

#endif  // TRESSA_INDEX_DISJOINT_SET_H_
