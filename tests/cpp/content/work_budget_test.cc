// The page's share of the document's work bounds and the charging of
// nested runs.
#include "content/work_budget.h"

#include <gtest/gtest.h>

#include <vector>

namespace tressa::content {
namespace {

// Below the caps each bound is the file size times a per-byte rate plus a fixed slack, so one byte
// gives rate plus slack. A size of 0 gets the caps, the same as a 1 TiB file whose linear bound
// would pass them.
TEST(WorkBudget, DocumentBoundsGrowWithTheFileUpToTheCaps) {
  struct Case {
    uint64_t file_bytes;
    PageBudget budget;
  };
  const Case cases[] = {
      {0, {kMaxContentBytesPerDocument, kMaxCharsPerDocument}},
      {1, {kContentBytesPerFileByte + kContentBytesSlack, kCharsPerFileByte + kCharsSlack}},
      {1 << 20,
       {kContentBytesPerFileByte * (1 << 20) + kContentBytesSlack,
        kCharsPerFileByte * (1 << 20) + kCharsSlack}},
      {uint64_t{1} << 40, {kMaxContentBytesPerDocument, kMaxCharsPerDocument}},
  };
  for (const Case& c : cases) {
    const PageBudget budget = document_budget(c.file_bytes);
    EXPECT_EQ(budget.content_bytes, c.budget.content_bytes) << c.file_bytes;
    EXPECT_EQ(budget.chars, c.budget.chars) << c.file_bytes;
  }
}

TEST(WorkBudget, PagesShareHalfEquallyAndHalfByWeight) {
  // Worked split of 1,000,000 bytes over weights {0,1,3,0}: half, 500,000, goes equally to four
  // pages as 125,000 each. The other half goes by weight out of a total of 4, so page 1 adds
  // 125,000 and page 2 adds 375,000; the 10,000 chars split the same way into 1,250 each plus
  // 3,750.
  const PageBudget document{1000000, 10000};
  const std::vector<double> weights = {0, 1, 3, 0};
  const std::vector<PageBudget> shares = page_budgets(document, weights);
  ASSERT_EQ(shares.size(), 4u);
  EXPECT_EQ(shares[0].content_bytes, 125000u);
  EXPECT_EQ(shares[1].content_bytes, 125000u + 125000u);
  EXPECT_EQ(shares[2].content_bytes, 125000u + 375000u);
  EXPECT_EQ(shares[2].chars, 1250u + 3750u);
  uint64_t total = 0;
  for (const PageBudget& share : shares) total += share.content_bytes;
  // Taken together, the shares stay within the document's bound.
  EXPECT_LE(total, document.content_bytes);
  // Pages that weigh nothing share it all equally; each share stays within
  // the per-page caps.
  EXPECT_EQ(page_budgets(document, std::vector<double>{0, 0})[1].chars, 5000u);
  const PageBudget large{uint64_t{1} << 40, uint64_t{1} << 40};
  // A single page could take the whole document bound, but a bound of 2^40 is cut to the per-page
  // caps.
  EXPECT_EQ(page_budgets(large, std::vector<double>{1})[0].content_bytes, kMaxContentBytesPerPage);
  EXPECT_EQ(page_budgets(large, std::vector<double>{1})[0].chars, kMaxCharsPerPage);
  EXPECT_TRUE(page_budgets(document, {}).empty());
}

TEST(WorkBudget, NestedRunsPaySizeAndAFixedCostUntilTheBudgetRunsOut) {
  ContentGuards guards(PageBudget{3 * kContentRunCost, 10});
  // Each run costs its size plus kContentRunCost: this one takes two of the three costs, and the
  // run of size 0 then takes exactly the last one and still succeeds.
  EXPECT_TRUE(guards.charge_nested_run(kContentRunCost));
  EXPECT_EQ(guards.content_bytes_left, kContentRunCost);
  EXPECT_TRUE(guards.charge_nested_run(0));
  EXPECT_EQ(guards.content_bytes_left, 0u);
  // A run the budget cannot pay leaves nothing for later ones.
  ContentGuards short_of(PageBudget{kContentRunCost + 10, 10});
  // Size 11 plus the fixed cost is one byte more than the kContentRunCost + 10 left, so the charge
  // fails and the byte budget drops to zero.
  EXPECT_FALSE(short_of.charge_nested_run(11));
  EXPECT_EQ(short_of.content_bytes_left, 0u);
  EXPECT_FALSE(short_of.charge_nested_run(0));
  // The failed byte charges leave the char budget untouched.
  EXPECT_EQ(short_of.chars_left, 10u);
}

}  // namespace
}  // namespace tressa::content
