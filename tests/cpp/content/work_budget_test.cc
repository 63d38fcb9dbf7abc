// The page's share of the document's work bounds and the charging of
// nested runs.
#include "content/work_budget.h"

#include <gtest/gtest.h>

namespace tressa::content {
namespace {

TEST(WorkBudget, DocumentBoundsAreSharedEquallyByPages) {
  EXPECT_EQ(page_budget(0).content_bytes, kMaxContentBytesPerPage);
  EXPECT_EQ(page_budget(1).chars, kMaxCharsPerPage);
  EXPECT_EQ(page_budget(1000).content_bytes, kMaxContentBytesPerDocument / 1000);
  EXPECT_EQ(page_budget(1000).chars, kMaxCharsPerDocument / 1000);
}

TEST(WorkBudget, NestedRunsPaySizeAndAFixedCostUntilTheBudgetRunsOut) {
  ContentGuards guards(PageBudget{3 * kContentRunCost, 10});
  EXPECT_TRUE(guards.charge_nested_run(kContentRunCost));
  EXPECT_EQ(guards.content_bytes_left, kContentRunCost);
  EXPECT_TRUE(guards.charge_nested_run(0));
  EXPECT_EQ(guards.content_bytes_left, 0u);
  // A run the budget cannot pay leaves nothing for later ones.
  ContentGuards short_of(PageBudget{kContentRunCost + 10, 10});
  EXPECT_FALSE(short_of.charge_nested_run(11));
  EXPECT_EQ(short_of.content_bytes_left, 0u);
  EXPECT_FALSE(short_of.charge_nested_run(0));
  EXPECT_EQ(short_of.chars_left, 10u);
}

}  // namespace
}  // namespace tressa::content
