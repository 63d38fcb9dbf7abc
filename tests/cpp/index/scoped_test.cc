/*
 * Tests TextBlockIndex::scoped, which keeps the blocks within a rectangle and can align line tops
 * and bottoms, merge same-line neighbours within a gap threshold, and keep numeric or date pairs
 * apart. Each test builds a small index with make_block, with or without even character boxes and
 * page rectangles, scopes it and reads back texts, rectangles and boxes. The last test also checks
 * that merged and split indexes carry the style table and pick block styles from their first part.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "index/scoped.h"
#include "index/text_block_index.h"
#include "testing/text_blocks.h"

namespace tressa {
namespace {

using geometry::Rectangle;
using index::ScopedOptions;
using index::TextBlockIndex;
using testing::index_with_boxes;
using testing::index_without_boxes;
using testing::make_block;
using testing::texts_of;
using text::TextBlock;

// Large enough to contain every block in these tests.
const Rectangle kEverything{-1e6, -1e6, 1e6, 1e6};

// Sets only the merge threshold; normalising and the pair flags keep their defaults.
ScopedOptions merge_with(double threshold) {
  ScopedOptions o;
  o.merge_threshold = threshold;
  return o;
}

TEST(Scoped, WithoutNormalizeOrMergeKeepsSelectedBlocksInBlockOrder) {
  TextBlockIndex index =
      index_with_boxes({make_block("c", 0, 50, 10, 60), make_block("out", 500, 0, 510, 10),
                        make_block("a", 0, 0, 10, 10), make_block("b", 20, 0, 30, 10, 1)},
                       {Rectangle{0, 0, 400, 300}});
  // The block at top 500 lies outside; the rest keep block order, including "b" on page 1.
  TextBlockIndex scoped = index.scoped(Rectangle{0, 0, 100, 100}, ScopedOptions{});
  EXPECT_EQ(texts_of(scoped), (std::vector<std::string>{"c", "a", "b"}));
  ASSERT_NE(scoped.block_chars(), nullptr);
  // Boxes follow their blocks, so entry 1 now holds the single box of "a".
  ASSERT_EQ(scoped.block_chars()->block(1).size(), 1u);
  EXPECT_EQ(scoped.block_chars()->block(1)[0].ch, U'a');
  ASSERT_EQ(scoped.page_rects().size(), 1u);
  EXPECT_EQ(scoped.doc_rect().bottom, 400);

  // A scope that selects nothing still keeps the page rectangles, so doc_rect's right edge stays
  // 300.
  TextBlockIndex empty = index.scoped(Rectangle{900, 900, 950, 950}, merge_with(5));
  EXPECT_EQ(empty.block_count(), 0u);
  EXPECT_EQ(empty.doc_rect().right, 300);

  TextBlockIndex no_boxes = index_without_boxes({make_block("a", 0, 0, 10, 10)});
  // Without character boxes on the source, the scoped index has none either, even when merging.
  EXPECT_EQ(no_boxes.scoped(kEverything, merge_with(5)).block_chars(), nullptr);
}

TEST(Scoped, NormalizeAveragesEachLineAgainstItsFirstBlock) {
  ScopedOptions o;
  o.normalize = true;
  TextBlockIndex index =
      index_without_boxes({make_block("c", 120, 0, 130, 10), make_block("b", 102, 50, 112, 60),
                           make_block("a", 100, 0, 110, 10)});
  // "a" at top 100 and "b" at 102 overlap by 8 of 10 and form a line: tops average to 101 and
  // bottoms to 111. "c" at 120 is alone and unchanged.
  TextBlockIndex n = index.scoped(kEverything, o);
  ASSERT_EQ(texts_of(n), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(n.block(0).rect.top, 101);
  EXPECT_EQ(n.block(1).rect.bottom, 111);
  EXPECT_EQ(n.block(2).rect.top, 120);
  EXPECT_EQ(n.block(2).rect.bottom, 130);

  // The third block overlaps the second by 6 of 10 but the first by only 2.
  TextBlockIndex chain =
      index_without_boxes({make_block("x", 100, 0, 110, 10), make_block("y", 104, 20, 114, 30),
                           make_block("z", 108, 40, 118, 50)});
  TextBlockIndex c = chain.scoped(kEverything, o);
  ASSERT_EQ(texts_of(c), (std::vector<std::string>{"x", "y", "z"}));
  // "x" and "y" average their tops, 100 and 104, to 102; "z" is tested against "x", the line's
  // first block, and starts its own line at 108.
  EXPECT_EQ(c.block(0).rect.top, 102);
  EXPECT_EQ(c.block(1).rect.top, 102);
  EXPECT_EQ(c.block(2).rect.top, 108);
}

TEST(Scoped, NormalizeWorksPerPageAndSortsByPage) {
  ScopedOptions o;
  o.normalize = true;
  TextBlockIndex index = index_without_boxes({make_block("p1", 100, 0, 110, 10, 1),
                                              make_block("p0b", 102, 20, 112, 30, 0),
                                              make_block("p0a", 100, 0, 110, 10, 0)});
  TextBlockIndex n = index.scoped(kEverything, o);
  EXPECT_EQ(texts_of(n), (std::vector<std::string>{"p0a", "p0b", "p1"}));
  // Lines are built per page, so "p1" is not averaged with "p0a" although their edges match.
  EXPECT_EQ(n.block(2).rect.top, 100);  // alone on its page
}

TEST(Scoped, MergesNeighboursWithinTheThreshold) {
  std::vector<TextBlock> blocks = {make_block("amount", 0, 43, 10, 80),
                                   make_block("Total", 1, 10, 11, 40)};
  TextBlockIndex index = index_with_boxes(blocks);
  // "Total" ends at 40 and "amount" starts at 43, a gap of 3.
  TextBlockIndex merged = index.scoped(kEverything, merge_with(5));
  ASSERT_EQ(texts_of(merged), (std::vector<std::string>{"Total amount"}));
  const Rectangle& r = merged.block(0).rect;
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.bottom, 11);
  // The merged rectangle is the union of both blocks.
  EXPECT_EQ(r.right, 80);
  // The merged block's boxes run left to right.
  std::u32string chars;
  for (const text::CharBBox& c : merged.block_chars()->block(0)) chars.push_back(c.ch);
  // The space joining the texts gets no box of its own.
  EXPECT_EQ(chars, U"Totalamount");

  EXPECT_EQ(index.scoped(kEverything, merge_with(2)).block_count(), 2u);
  // A gap equal to the threshold merges.
  EXPECT_EQ(index.scoped(kEverything, merge_with(3)).block_count(), 1u);  // gap exactly 3
  // Zero, negative and NaN thresholds merge nothing, leaving block order.
  for (double off : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_EQ(texts_of(index.scoped(kEverything, merge_with(off))),
              (std::vector<std::string>{"amount", "Total"}));
  }
}

TEST(Scoped, MergeRequiresSameLineAndSamePage) {
  TextBlockIndex index =
      index_without_boxes({make_block("a", 0, 0, 10, 10), make_block("below", 6, 12, 16, 20),
                           make_block("other", 0, 12, 10, 20, 1),
                           make_block("big", 0, 100, 30, 110), make_block("in", 10, 111, 20, 120)});
  TextBlockIndex merged = index.scoped(kEverything, merge_with(5));
  // "below" overlaps "a" by 4 of 10; "in" lies in "big"'s band, covering 10 of 10.
  EXPECT_EQ(texts_of(merged), (std::vector<std::string>{"a", "big in", "below", "other"}));
}

TEST(Scoped, NumericAndDatePairsCanBeKeptApart) {
  ScopedOptions o = merge_with(5);
  o.no_numeric_pair_merge = true;
  TextBlockIndex prices =
      index_without_boxes({make_block("Total", 0, 0, 10, 30), make_block("12.50", 0, 32, 10, 60),
                           make_block("13.75", 0, 62, 10, 90)});
  // "Total" and "12.50" merge, but the two prices stay apart as a numeric pair.
  EXPECT_EQ(texts_of(prices.scoped(kEverything, o)),
            (std::vector<std::string>{"Total 12.50", "13.75"}));

  TextBlockIndex bridged =
      index_without_boxes({make_block("12.50", 0, 0, 10, 30), make_block("and", 0, 32, 10, 50),
                           make_block("13.75", 0, 52, 10, 80)});
  // A word between the prices lets all three merge in a chain.
  EXPECT_EQ(texts_of(bridged.scoped(kEverything, o)),
            (std::vector<std::string>{"12.50 and 13.75"}));

  ScopedOptions d = merge_with(5);
  d.no_date_pair_merge = true;
  TextBlockIndex dates = index_without_boxes(
      {make_block("01/02/2020", 0, 0, 10, 40), make_block("03/04/2020", 0, 42, 10, 80)});
  EXPECT_EQ(dates.scoped(kEverything, d).block_count(), 2u);
  // With only the numeric flag set the dates merge.
  EXPECT_EQ(dates.scoped(kEverything, o).block_count(), 1u);  // dates are not numbers
}

TEST(Scoped, MergedGroupsAndPagesComeOutSorted) {
  TextBlockIndex index =
      index_without_boxes({make_block("q", 0, 0, 10, 10, 1), make_block("y", 50, 20, 60, 30),
                           make_block("x", 50, 0, 60, 18), make_block("w", 0, 0, 10, 10)});
  EXPECT_EQ(texts_of(index.scoped(kEverything, merge_with(5))),
            (std::vector<std::string>{"w", "x y", "q"}));
}

TEST(Scoped, DerivedIndexesKeepTheStyles) {
  // Everything in style 0 but "Tot", in style 1.
  text::StyleTable styles;
  styles.intern(text::StyleView{"Regular", 10});
  styles.intern(text::StyleView{"Bold", 10, std::nullopt, true});
  std::vector<TextBlock> blocks = {make_block("amount", 0, 43, 10, 80),
                                   make_block("Total:", 1, 10, 11, 40)};
  text::BlockChars chars;
  for (const TextBlock& b : blocks) {
    std::vector<text::CharBBox> list = testing::even_boxes(b);
    // In "Total:" the first three characters, "Tot", are style 1 and the rest style 0.
    for (size_t k = 0; k < list.size(); ++k) list[k].style = b.text == "Total:" && k < 3 ? 1 : 0;
    chars.push_back(list);
  }
  blocks[0].style = 0;
  blocks[1].style = 1;
  TextBlockIndex index =
      TextBlockIndex::new_with_chars_and_page_rects(blocks, chars, {}, std::move(styles));

  TextBlockIndex merged = index.scoped(kEverything, merge_with(5));
  ASSERT_EQ(texts_of(merged), (std::vector<std::string>{"Total: amount"}));
  EXPECT_EQ(merged.styles(), index.styles());
  EXPECT_EQ(merged.block(0).style, 1u);  // its first block's
  EXPECT_EQ(merged.block_chars()->block(0)[3].style, 0u);

  // "amount" has no match and stays whole with style 0; "Total:" splits into "Tot" starting with a
  // style 1 character and "al" and ":" starting with style 0.
  auto split = index.split("al", std::nullopt);
  ASSERT_TRUE(std::holds_alternative<TextBlockIndex>(split));
  const TextBlockIndex& pieces = std::get<TextBlockIndex>(split);
  ASSERT_EQ(texts_of(pieces), (std::vector<std::string>{"amount", "Tot", "al", ":"}));
  EXPECT_EQ(pieces.styles(), index.styles());
  const std::vector<uint32_t> expected = {0, 1, 0, 0};  // each piece its first character's
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(pieces.block(i).style, expected[i]);
}

}  // namespace
}  // namespace tressa
