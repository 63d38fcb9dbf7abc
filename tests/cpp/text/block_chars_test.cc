/*
 * Checks that BlockChars, a store of character boxes kept block by block, returns exactly the
 * page, character, style and edge bits it was given, after push_back, shrink_to_fit, append,
 * move_to_page, keep_masked, resize and remap_styles. sample_blocks builds one fixed set of blocks
 * whose values stress each field, and store_of loads them one list per block. expect_same then
 * compares every block and the character totals bit for bit. Most tests apply the same change to
 * plain vectors and compare the store against them, and PageBlockChars gets the same check through
 * its page-space boxes.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "text/block_chars.h"

namespace tressa::text {
namespace {

using Lists = std::vector<std::vector<CharBBox>>;

// The edges are compared through bit_cast below, so this NaN's payload must come back exactly, not
// just stay a NaN.
const double kNaN = std::bit_cast<double>(uint64_t{0x7FF800000000BEEF});  // with a payload
const double kInf = std::numeric_limits<double>::infinity();

// The same page, character and edge bits, block by block.
void expect_same(const BlockChars& store, const Lists& expected) {
  // The sizes are checked with ASSERT first, so the loop below never indexes past either the store
  // or the expected lists.
  ASSERT_EQ(store.size(), expected.size());
  size_t total = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    // Each block is read back through block(i) and counted separately through char_count(i), so
    // the two must agree.
    const std::vector<CharBBox> got = store.block(i);
    ASSERT_EQ(got.size(), expected[i].size()) << "block " << i;
    ASSERT_EQ(store.char_count(i), expected[i].size());
    total += got.size();
    for (size_t k = 0; k < got.size(); ++k) {
      const CharBBox& a = got[k];
      const CharBBox& b = expected[i][k];
      EXPECT_EQ(a.page_index, b.page_index) << i << "/" << k;
      EXPECT_EQ(a.ch, b.ch) << i << "/" << k;
      EXPECT_EQ(a.style, b.style) << i << "/" << k;
      for (auto [x, y] :
           {std::pair{a.top, b.top}, {a.left, b.left}, {a.bottom, b.bottom}, {a.right, b.right}}) {
        // Raw bits are compared, so -0.0 and 0.0 count as different and a NaN matches only an
        // identical NaN, whereas EXPECT_EQ on the doubles would reject every NaN and accept either
        // zero.
        EXPECT_EQ(std::bit_cast<uint64_t>(x), std::bit_cast<uint64_t>(y)) << i << "/" << k;
      }
    }
  }
  // The store-wide char_count must equal the sum of the sizes of the blocks read back.
  EXPECT_EQ(store.char_count(), total);
}

// Blocks that exercise every written-or-repeated field: touching and gapped
// characters, changing lines and pages (within a block and from block to
// block), signed zeros, NaN and infinities, runs of one style and changes
// of style.
Lists sample_blocks(uint64_t page) {
  // The six blocks, in order, are an empty one, a run that touches then leaves a gap and changes
  // style, one character on the next page, signed zeros, NaN and infinities with the largest code
  // point, and a block whose middle character sits seven pages ahead.
  return {
      {},
      {{page, 0, 0, 10, 5, U'a', 3}, {page, 0, 5, 10, 10, U'b', 3}, {page, 0, 11, 10, 16, U'c', 0}},
      {{page + 1, 2, 3, 4, 5, U'x', 0}},
      {{page, 0, 0.0, 10, 0.0, U'z'}, {page, 0, -0.0, 10, 1, U'y'}, {page, -0.0, 1, 0.0, 2, U'w'}},
      {{page, kNaN, 1, 2, kNaN, U'n'}, {page, kNaN, kNaN, kInf, -kInf, U'\U0010FFFF'}},
      {{page, 5, 1, 6, 2, U'p'}, {page + 7, 5, 2, 6, 3, U'q'}, {page, 5, 3, 6, 4, U'r'}},
  };
}

// Each list becomes its own block, so empty lists still become empty blocks and the block indices
// match the list indices.
BlockChars store_of(const Lists& lists) {
  BlockChars store;
  for (const std::vector<CharBBox>& list : lists) store.push_back(list);
  return store;
}

TEST(BlockChars, GivesBackExactlyWhatWasStored) {
  const Lists lists = sample_blocks(3);
  BlockChars store = store_of(lists);
  expect_same(store, lists);
  // shrink_to_fit must change no stored value, so the full comparison is repeated after it.
  store.shrink_to_fit();
  expect_same(store, lists);
  EXPECT_TRUE(store.block(lists.size()).empty());  // past the end
  EXPECT_EQ(BlockChars{}.size(), 0u);
}

TEST(BlockChars, PageSpaceCharactersComeBackEdgeForEdge) {
  // The same samples as page-space boxes: x from left to right, y from top
  // to bottom of the document-space fields.
  const Lists lists = sample_blocks(3);
  PageBlockChars store;
  for (const std::vector<CharBBox>& list : lists) {
    std::vector<PageChar> page_list;
    for (const CharBBox& c : list) {
      page_list.push_back(
          PageChar{c.page_index, geometry::Rect{c.left, c.top, c.right, c.bottom}, c.ch, c.style});
    }
    store.push_back(page_list);
  }
  // For sample_blocks(3), characters start on pages 3, 4 and 10, and all must read back on page 9
  // with their boxes unchanged.
  store.move_to_page(9);
  ASSERT_EQ(store.size(), lists.size());
  for (size_t i = 0; i < lists.size(); ++i) {
    const std::vector<PageChar> got = store.block(i);
    ASSERT_EQ(got.size(), lists[i].size());
    for (size_t k = 0; k < got.size(); ++k) {
      const PageChar& a = got[k];
      const CharBBox& b = lists[i][k];
      EXPECT_EQ(a.page_index, 9u);
      EXPECT_EQ(a.ch, b.ch);
      EXPECT_EQ(a.style, b.style);
      for (auto [x, y] : {std::pair{a.box.min_y, b.top},
                          {a.box.min_x, b.left},
                          {a.box.max_y, b.bottom},
                          {a.box.max_x, b.right}}) {
        EXPECT_EQ(std::bit_cast<uint64_t>(x), std::bit_cast<uint64_t>(y)) << i << "/" << k;
      }
    }
  }
}

TEST(BlockChars, JoinedStoresKeepEveryBlockInOrder) {
  Lists expected = sample_blocks(0);
  BlockChars store = store_of(expected);
  // Stores built for pages 1 and 40 are appended in turn, and expected grows in the same order.
  for (uint64_t page : {1, 40}) {
    const Lists more = sample_blocks(page);
    BlockChars other = store_of(more);
    store.append(std::move(other));
    // After being moved from, the source store must report itself empty.
    EXPECT_TRUE(other.empty());
    expected.insert(expected.end(), more.begin(), more.end());
  }
  // Appending an empty store must add no blocks.
  store.append(BlockChars{});
  expect_same(store, expected);
  // A block pushed after a join goes after the joined ones.
  store.push_back(expected[1]);
  expected.push_back(expected[1]);
  expect_same(store, expected);
}

TEST(BlockChars, MovingToAnotherPageKeepsEveryBox) {
  // One part on one page, one whose characters change pages.
  const Lists one_page = {sample_blocks(5)[1], sample_blocks(5)[3], sample_blocks(5)[4]};
  BlockChars store = store_of(one_page);
  store.append(store_of(sample_blocks(8)));
  Lists expected = one_page;
  for (const std::vector<CharBBox>& list : sample_blocks(8)) expected.push_back(list);
  for (std::vector<CharBBox>& list : expected) {
    for (CharBBox& c : list) c.page_index = 42;
  }
  // Every character in both joined parts must come back on page 42 with its edges unchanged,
  // whatever page it was on before.
  store.move_to_page(42);
  expect_same(store, expected);
}

TEST(BlockChars, MaskingAndResizingAcrossJoinedParts) {
  struct Case {
    const char* name;
    std::vector<bool> keep;  // over the 3 x 6 joined blocks; shorter keeps the rest
  };
  const Case cases[] = {
      {"keep all", {}},
      {"drop the first", {false}},
      {"drop across the joint", {true, true, true, true, false, false, false, false, true}},
      {"drop every other",
       {false, true, false, true, false, true, false, true, false, true, false, true, false, true,
        false, true, false, true}},
      {"drop all", std::vector<bool>(18, false)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BlockChars store;
    Lists all;
    // Separate pages for the three parts keep their characters distinguishable after the join.
    for (uint64_t page : {0, 9, 20}) {
      const Lists part = sample_blocks(page);
      store.append(store_of(part));
      all.insert(all.end(), part.begin(), part.end());
    }
    Lists expected;
    for (size_t i = 0; i < all.size(); ++i) {
      if (i >= c.keep.size() || c.keep[i]) expected.push_back(all[i]);
    }
    store.keep_masked(c.keep);
    expect_same(store, expected);

    // Growing adds empty blocks; shrinking cuts into and past the parts.
    for (size_t n : {expected.size() + 2, size_t{8}, size_t{5}, size_t{0}, size_t{3}}) {
      // For "keep all" the sizes run 20, 8, 5, 0, 3. Cutting to 8 ends inside the second part, 0
      // empties the store, and 3 regrows it with empty blocks, just as expected.resize adds empty
      // lists.
      store.resize(n);
      expected.resize(n);
      expect_same(store, expected);
    }
  }
}

TEST(BlockChars, RemappingStylesRewritesEveryCharacter) {
  Lists lists = sample_blocks(2);
  BlockChars store = store_of(lists);
  store.append(store_of(sample_blocks(4)));
  const std::vector<uint32_t> mapping = {9, 9, 9, 7};  // 0 -> 9, 3 -> 7, the rest unknown
  // The store remaps every joined part at once, while expected applies the free remap_style to
  // each character, so the two must agree, including for styles past the mapping's end.
  store.remap_styles(mapping);
  for (const std::vector<CharBBox>& list : sample_blocks(4)) lists.push_back(list);
  for (std::vector<CharBBox>& list : lists) {
    for (CharBBox& c : list) c.style = remap_style(mapping, c.style);
  }
  expect_same(store, lists);
}

}  // namespace
}  // namespace tressa::text
