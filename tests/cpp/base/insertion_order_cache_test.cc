// The bounded result cache: eviction in insertion order.
#include "base/insertion_order_cache.h"

#include <gtest/gtest.h>

#include <string>

namespace tressa::base {
namespace {

TEST(InsertionOrderCache, EvictsInInsertionOrderAndHitsDoNotRefresh) {
  InsertionOrderCache<int, std::string> cache(2);
  cache.insert(1, "one");
  cache.insert(2, "two");
  ASSERT_NE(cache.find(1), nullptr);  // a hit does not protect key 1
  cache.insert(1, "uno");             // nor does re-inserting it
  EXPECT_EQ(*cache.find(1), "uno");
  cache.insert(3, "three");
  EXPECT_EQ(cache.find(1), nullptr);
  EXPECT_EQ(*cache.find(2), "two");
  EXPECT_EQ(*cache.find(3), "three");
  EXPECT_EQ(cache.size(), 2u);
}

}  // namespace
}  // namespace tressa::base
