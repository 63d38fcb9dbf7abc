// Union by rank with path compression, and a hostile chain.
#include "index/disjoint_set.h"

#include <gtest/gtest.h>

namespace tressa::index {
namespace {

TEST(DisjointSet, UnionByRankWithSecondUnderFirstOnTies) {
  DisjointSet sets(5);
  sets.unite(0, 1);  // equal ranks: 1 goes under 0
  EXPECT_EQ(sets.find(1), 0u);
  sets.unite(2, 0);  // rank(2) < rank(0): 2 goes under 0
  EXPECT_EQ(sets.find(2), 0u);
  sets.unite(3, 4);
  sets.unite(4, 1);  // equal ranks: 0 goes under 3
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(sets.find(i), 3u) << i;
}

TEST(DisjointSet, LongChainsAreFoundWithoutRecursion) {
  // Joined one at a time on equal ranks, a million positions make a deep
  // tree in a naive union-find; find walks it iteratively and compresses it.
  const size_t n = 1000000;
  DisjointSet sets(n);
  for (size_t i = 1; i < n; ++i) sets.unite(i, i - 1);
  for (size_t i = 0; i < n; i += 99991) EXPECT_EQ(sets.find(i), sets.find(0)) << i;
}

}  // namespace
}  // namespace tressa::index
