/*
 * Tests the block index's rectangle search against a reference R-tree packed over block left
 * edges. Helpers build rows of blocks, random multi-page documents with degenerate and non-finite
 * edges, and random queries. The reference tree from walk_tree, walked by full_walk or
 * testing::walk_search, fixes the order that search results must come back in. Construction tests
 * check node packing, leaf order, traversal ranks and page-rectangle normalisation. Search tests
 * compare search_indices with matching_block_indices, a per-block scan and the reference walk,
 * then check the result cache's keys, eviction order and copying.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>

#include "index/rect_query.h"
#include "index/search_tree.h"
#include "index/text_block_index.h"
#include "index/traversal_ranks.h"
#include "testing/reference_rtree.h"
#include "testing/text_blocks.h"

namespace tressa {
namespace {

using geometry::Rectangle;
using index::TextBlockIndex;
using testing::index_without_boxes;
using testing::make_block;
using testing::NodeKind;
using text::TextBlock;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Blocks 10 wide and 10 high in one row, left edges 0, 10, 20, ...
std::vector<TextBlock> row_of_blocks(size_t n) {
  std::vector<TextBlock> blocks;
  for (size_t i = 0; i < n; ++i) {
    // Arguments run text, top, left, bottom, right, so block 2 is the rectangle 0, 20, 10, 30;
    // neighbours touch edges but never overlap.
    blocks.push_back(make_block(std::to_string(i), 0, 10.0 * i, 10, 10.0 * i + 10));
  }
  return blocks;
}

// The left-edge tree over `blocks`, whose walk orders search results.
testing::RTree walk_tree(const std::vector<TextBlock>& blocks) {
  return testing::bulk_load(index::tree_entries(blocks));
}

// Every block of `tree` in walk order, whatever a query would prune.
std::vector<size_t> full_walk(const testing::RTree& tree) {
  std::vector<size_t> order;
  // Depth-first with an explicit stack: internal children are pushed in order and popped from the
  // back, so a node's last child is expanded first, while a leaf's blocks are emitted in stored
  // order. With 20 blocks the root holds a leaf of 16 and a leaf of 4, so the walk yields 16..19
  // and then 0..15.
  std::vector<size_t> stack = {tree.root};
  while (!stack.empty()) {
    const testing::RTreeNode& node = tree.nodes[stack.back()];
    stack.pop_back();
    for (size_t child : tree.children_of(node)) {
      (node.kind == NodeKind::kInternal ? stack : order).push_back(child);
    }
  }
  return order;
}

// Edges that stress the tests and the sorts: NaNs of both signs, infinities,
// signed zeros, the smallest denormal, a huge value.
constexpr double kOddEdges[] = {kNaN, -kNaN, kInf, -kInf, -0.0, 0.0, 4.9e-324, 1e300};

// Up to 16 pages stacked downwards, filled with lines of words; some blocks
// share a left edge, have no area, are stored with swapped edges, have an
// area so small that the threshold product underflows, or carry odd edges.
// Pages are 612 wide, or 40 times as wide in one document out of four.
struct RandomDocument {
  std::vector<TextBlock> blocks;
  // Overwritten by random_document; 612 by 792 is one page.
  double width = 612;
  double height = 792;
};

RandomDocument random_document(std::mt19937_64& rng) {
  std::uniform_real_distribution<double> unit(0, 1);
  RandomDocument doc;
  // One document in four is 40 times as wide, 24480 units, and its word widths scale by the same
  // factor, so lines still wrap.
  const double stretch = rng() % 4 == 0 ? 40 : 1;
  doc.width = 612 * stretch;
  const size_t pages = 1 + rng() % 16;
  doc.height = 792.0 * pages;
  // The condition draws once and then one branch draws again: one document in three gets fewer
  // than 20 words per page, the rest up to 299.
  const size_t per_page = rng() % 3 == 0 ? rng() % 20 : rng() % 300;
  for (size_t p = 0; p < pages; ++p) {
    double x = 40, line_top = 792.0 * p + 40;
    for (size_t i = 0; i < per_page; ++i) {
      const double w = (5 + 60 * unit(rng)) * stretch;
      // When the next word would cross the right margin, the comma operator restarts x at 40, 50
      // or 60 and moves the line down 12; both happen only when the condition holds.
      if (x + w > doc.width - 40) x = 40 + 10 * (rng() % 3), line_top += 12;
      // Tops jitter by up to half a unit around the line, so words on one line overlap vertically
      // without sharing exact edges.
      double t = line_top + unit(rng) - 0.5, l = x, b = t + 9.6, r = x + w;
      x += w + 3;
      // Cases 0 to 8 each take one draw in 20; the other 11 draws leave the word as it is.
      switch (rng() % 20) {
        case 0:
          l = 40 + 10 * (rng() % 2);
          break;
        case 1:
          r = l;
          break;
        case 2:
          b = t;
          break;
        case 3:
          std::swap(l, r);
          break;
        case 4:
          l = kOddEdges[rng() % std::size(kOddEdges)];
          break;
        case 5:
          r = kOddEdges[rng() % std::size(kOddEdges)];
          break;
        case 6:
          t = kOddEdges[rng() % std::size(kOddEdges)];
          break;
        case 7:
          b = kOddEdges[rng() % std::size(kOddEdges)];
          break;
        case 8:
          // Width and height of 1e-160 give an area of 1e-320, below the normal double range,
          // which is the underflowing threshold case named above; the optional swap also reverses
          // the left and right edges.
          l = t = 0, r = b = 1e-160;
          if (rng() % 2) std::swap(l, r);
          break;
        default:
          break;
      }
      // The last argument is the page index, so blocks on later pages also sit 792 units lower.
      doc.blocks.push_back(make_block("w", t, l, b, r, p));
    }
  }
  return doc;
}

// Picks one of nine shapes with equal chance, the default taking draw 8: small, line-wide, large,
// a full-width page-tall band, the whole plane, swapped edges, a zero-area point, or odd edges.
Rectangle random_query(std::mt19937_64& rng, const RandomDocument& doc) {
  std::uniform_real_distribution<double> unit(0, 1);
  const double top = doc.height * unit(rng), left = doc.width * unit(rng);
  auto sized = [&](double w, double h) { return Rectangle{top, left, top + h, left + w}; };
  auto odd = [&] { return kOddEdges[rng() % std::size(kOddEdges)]; };
  switch (rng() % 9) {
    case 0:
      return sized(40, 12);
    case 1:
      return sized(540, 12);
    case 2:
      return sized(300, 200);
    case 3:
      return Rectangle{top, 0, top + 792, doc.width};
    case 4:
      return Rectangle{-kInf, -kInf, kInf, kInf};
    case 5:
      return Rectangle{top + 100, left + 200, top, left};  // swapped edges
    case 6:
      return Rectangle{top, left, top, left};
    case 7:
      return Rectangle{odd(), left, top + 50, odd()};
    default:
      return Rectangle{odd(), odd(), odd(), odd()};
  }
}

// EXPECT_EQ compares with ==, so -0.0 passes for 0.0 and a NaN edge never passes.
void expect_rect(const Rectangle& r, double top, double left, double bottom, double right) {
  EXPECT_EQ(r.top, top);
  EXPECT_EQ(r.left, left);
  EXPECT_EQ(r.bottom, bottom);
  EXPECT_EQ(r.right, right);
}

TEST(IndexConstruction, EmptyIndexHasOneEmptyLeafAndFindsNothing) {
  TextBlockIndex index = index_without_boxes({});
  const testing::RTree tree = walk_tree({});
  // An empty tree still has one node, a leaf with no blocks, which is also the root.
  ASSERT_EQ(tree.nodes.size(), 1u);
  const testing::RTreeNode& root = tree.nodes[tree.root];
  EXPECT_EQ(root.kind, NodeKind::kLeaf);
  EXPECT_EQ(root.count, 0u);
  EXPECT_TRUE(index.search_indices(Rectangle{-1e9, -1e9, 1e9, 1e9}, 0).empty());
  EXPECT_TRUE(index.search_indices(Rectangle{0, 0, 0, 0}, 0).empty());
  // With no page rectangles the document rectangle stays all zeros.
  expect_rect(index.doc_rect(), 0, 0, 0, 0);
}

struct ShapeCase {
  size_t blocks;
  // Total node count of the packed tree.
  size_t nodes;
  std::vector<size_t> root_child_counts;  // counts of the root's children
};

TEST(IndexConstruction, PacksSixteenPerNodeWithRootLast) {
  // 16 blocks fill one leaf that is itself the root; 17 need a full leaf and a leaf of 1 under a
  // root, 3 nodes; 257 give 17 leaves, then one internal node over 16 leaves and one over 1, then
  // the root, 20 nodes, with root children counting 16 and 1.
  const ShapeCase cases[] = {
      {16, 1, {}},
      {17, 3, {16, 1}},
      {257, 17 + 2 + 1, {16, 1}},
  };
  for (const ShapeCase& c : cases) {
    const testing::RTree tree = walk_tree(row_of_blocks(c.blocks));
    ASSERT_EQ(tree.nodes.size(), c.nodes) << c.blocks;
    // Nodes are stored bottom-up, so the root is always the last one.
    EXPECT_EQ(tree.root, tree.nodes.size() - 1);
    const testing::RTreeNode& root = tree.nodes[tree.root];
    if (c.root_child_counts.empty()) {
      EXPECT_EQ(root.kind, NodeKind::kLeaf);
      EXPECT_EQ(root.count, c.blocks);
      continue;
    }
    EXPECT_EQ(root.kind, NodeKind::kInternal);
    std::vector<size_t> counts;
    for (size_t child : tree.children_of(root)) counts.push_back(tree.nodes[child].count);
    EXPECT_EQ(counts, c.root_child_counts) << c.blocks;
  }
  // 257 blocks: 17 leaves first, then the two internal nodes, then the root.
  const testing::RTree tree = walk_tree(row_of_blocks(257));
  for (size_t i = 0; i < 17; ++i) EXPECT_EQ(tree.nodes[i].kind, NodeKind::kLeaf);
  // doc_rect does not grow to cover blocks: with no page rectangles it stays all zeros even over
  // 257 blocks.
  expect_rect(index_without_boxes(row_of_blocks(257)).doc_rect(), 0, 0, 0, 0);
}

TEST(IndexConstruction, LeavesHoldBlocksByLeftEdgeWithTiesInBlockOrder) {
  // Left edges are 30, 5, 5, 10, 5; sorting by left edge and then by block index gives a1, a2, a3,
  // b, c, which are indices 1, 2, 4, 3, 0.
  std::vector<TextBlock> blocks = {
      make_block("c", 0, 30, 10, 40), make_block("a1", 20, 5, 30, 9), make_block("a2", 0, 5, 10, 9),
      make_block("b", 0, 10, 10, 20), make_block("a3", 40, 5, 50, 9),
  };
  const testing::RTree tree = walk_tree(blocks);
  auto children = tree.children_of(tree.nodes[tree.root]);
  EXPECT_EQ(std::vector<size_t>(children.begin(), children.end()),
            (std::vector<size_t>{1, 2, 4, 3, 0}));
  // The box maps x to left and right and y to top and bottom, so min_y 0 and max_y 50 come from
  // the tops and bottoms.
  const index::Box& box = tree.nodes[tree.root].box;
  EXPECT_EQ(box.min_x, 5);
  EXPECT_EQ(box.min_y, 0);
  EXPECT_EQ(box.max_x, 40);
  EXPECT_EQ(box.max_y, 50);
}

TEST(IndexConstruction, RanksFollowTheFullWalkOfTheLeftEdgeTree) {
  std::mt19937_64 rng(11);
  for (int d = 0; d < 40; ++d) {
    const std::vector<text::TextBlock> blocks = random_document(rng).blocks;
    const std::vector<index::Box> entries = index::tree_entries(blocks);
    std::vector<double> min_x;
    for (const index::Box& e : entries) min_x.push_back(e.min_x);
    const std::vector<size_t> order = full_walk(testing::bulk_load(entries));
    ASSERT_EQ(order.size(), entries.size());
    // Sorting on the thread pool, and ranking beside the packing, give the
    // same ranks and the same tree.
    const std::vector<uint32_t> ranks = index::traversal_ranks(min_x);
    // ranks[e] is entry e's position in the full walk, so ranks is the inverse of order.
    for (size_t pos = 0; pos < order.size(); ++pos) ASSERT_EQ(ranks[order[pos]], pos) << d;
    EXPECT_EQ(index::traversal_ranks(min_x, /*parallel=*/true), ranks) << d;
    const index::SearchTree tree = index::build_search_tree(blocks, ranks);
    for (bool parallel : {false, true}) {
      SCOPED_TRACE(parallel ? "parallel" : "serial");
      // Building from precomputed ranks and building directly, serially or in parallel, must give
      // the same keys, level starts and node boxes.
      const index::SearchTree other = index::build_search_tree(blocks, parallel);
      EXPECT_EQ(other.keys, tree.keys) << d;
      EXPECT_EQ(other.level_starts, tree.level_starts) << d;
      ASSERT_EQ(other.node_boxes.size(), tree.node_boxes.size()) << d;
      for (size_t k = 0; k < tree.node_boxes.size(); ++k) {
        const index::Box& a = other.node_boxes[k];
        const index::Box& b = tree.node_boxes[k];
        // Fields compared with == rather than as structs, so each mismatching node is named.
        ASSERT_TRUE(a.min_x == b.min_x && a.min_y == b.min_y && a.max_x == b.max_x &&
                    a.max_y == b.max_y)
            << d << " node " << k;
      }
    }
  }
}

TEST(IndexConstruction, NormalisesPageRectsAndUnitesTheValidOnes) {
  TextBlockIndex swapped = index_without_boxes({}, {Rectangle{800, 600, 0, 0}});
  // Swapped page edges are reordered to top 0, left 0, bottom 800, right 600.
  expect_rect(swapped.page_rects()[0], 0, 0, 800, 600);
  expect_rect(swapped.doc_rect(), 0, 0, 800, 600);

  TextBlockIndex mixed = index_without_boxes(
      {}, {Rectangle{0, 0, 0, 100}, Rectangle{10, 5, 20, 50}, Rectangle{0, 0, kInf, 10},
           Rectangle{kNaN, kNaN, 5, 5}, Rectangle{20, 0, 40, 30}});
  ASSERT_EQ(mixed.page_rects().size(), 5u);
  expect_rect(mixed.page_rects()[3], 5, 5, 5, 5);  // minNum drops the NaN
  // The zero-height page, the one with an infinite bottom and the NaN one, which becomes a
  // zero-area point, are left out; the union of 10, 5, 20, 50 and 20, 0, 40, 30 is 10, 0, 40, 50.
  expect_rect(mixed.doc_rect(), 10, 0, 40, 50);

  TextBlockIndex degenerate = index_without_boxes({}, {Rectangle{0, 0, 0, 100}});
  // With no valid page rectangle the document rectangle falls back to all zeros.
  expect_rect(degenerate.doc_rect(), 0, 0, 0, 0);
}

TEST(IndexConstruction, RejectsMisalignedCharacterBoxes) {
  std::vector<TextBlock> blocks = {make_block("a", 0, 0, 1, 1)};
  try {
    // One block but no character-box lists must raise a logic_error with this exact message.
    TextBlockIndex::new_with_chars_and_page_rects(blocks, {}, {});
    FAIL() << "no error";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "block_chars must align one-to-one with blocks");
  }
}

struct SearchCase {
  const char* name;
  Rectangle query;
  // Fraction of the block's own area the query must cover; values outside 0 to 1 are clamped.
  double overlap;
  bool matches;
};

TEST(RectSearch, OverlapIsMeasuredAgainstTheBlockArea) {
  TextBlockIndex index = index_without_boxes({make_block("a", 0, 0, 10, 10)});
  // The 10 by 10 block has area 100: half its width covers 50, a ratio of 0.5, which meets 0.5 but
  // not 0.51. Overlap 0 still needs a positive intersection, so a touching edge misses while a
  // 0.01-wide sliver matches.
  const SearchCase cases[] = {
      {"touching edge", {0, 10, 10, 20}, 0, false},
      {"sliver", {0, 9.99, 10, 20}, 0, true},
      {"swapped edges", {10, 10, 0, 0}, 1, true},
      {"exactly half at 0.5", {0, 0, 10, 5}, 0.5, true},
      {"exactly half at 0.51", {0, 0, 10, 5}, 0.51, false},
      {"overlap above 1 acts as 1", {-1, -1, 11, 11}, 2, true},
      {"overlap below 0 acts as 0", {5, 5, 20, 20}, -1, true},
      {"NaN overlap", {0, 0, 10, 10}, kNaN, false},
      {"NaN on both x edges", {0, kNaN, 10, kNaN}, 0, false},
      {"one NaN edge leaves a zero-width query", {0, kNaN, 10, 5}, 0, false},
      {"infinite query", {-kInf, -kInf, kInf, kInf}, 1, true},
      {"miss", {20, 20, 30, 30}, 0, false},
  };
  for (const SearchCase& c : cases) {
    const bool found = !index.matching_block_indices(c.query, c.overlap).empty();
    EXPECT_EQ(found, c.matches) << c.name;
    // search_indices must return the same list as matching_block_indices, in the same order.
    EXPECT_EQ(index.search_indices(c.query, c.overlap),
              index.matching_block_indices(c.query, c.overlap))
        << c.name;
  }
}

TEST(RectSearch, ZeroAreaBlocksNeverMatch) {
  TextBlockIndex index =
      index_without_boxes({make_block("flat", 5, 0, 5, 10), make_block("thin", 0, 3, 10, 3)});
  // A block of zero height or width has no area to cover, so even a query containing it at overlap
  // 0 returns nothing.
  EXPECT_TRUE(index.search_indices(Rectangle{0, 0, 10, 10}, 0).empty());
}

TEST(RectSearch, VisitsLeavesFromLastToFirst) {
  TextBlockIndex index = index_without_boxes(row_of_blocks(20));
  std::vector<size_t> expected;
  for (size_t i = 16; i < 20; ++i) expected.push_back(i);
  for (size_t i = 0; i < 16; ++i) expected.push_back(i);
  // The second leaf, blocks 16 to 19, is visited before the first.
  EXPECT_EQ(index.search_indices(Rectangle{0, 0, 10, 200}, 0), expected);
}

TEST(RectSearch, SmallIndexReturnsLeftEdgeOrder) {
  TextBlockIndex index =
      index_without_boxes({make_block("r", 0, 50, 10, 60), make_block("l", 20, 0, 30, 10),
                           make_block("m", 0, 20, 10, 30)});
  // All three blocks share one leaf, so results come in left-edge order: l at 0, m at 20, r at 50.
  EXPECT_EQ(index.search_indices(Rectangle{0, 0, 30, 100}, 0), (std::vector<size_t>{1, 2, 0}));
}

TEST(RectSearch, AgreesWithALinearScanOnRandomBlocks) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> pos(0, 1000);
  std::uniform_real_distribution<double> size(0, 40);
  std::vector<TextBlock> blocks;
  for (int i = 0; i < 3000; ++i) {
    const double x = pos(rng), y = pos(rng);
    // A few blocks share left edges or have no area.
    const double w = i % 50 == 0 ? 0 : size(rng);
    blocks.push_back(
        make_block("w", y, i % 7 == 0 ? 100 : x, y + size(rng), (i % 7 == 0 ? 100 : x) + w));
  }
  TextBlockIndex index = index_without_boxes(blocks);
  std::vector<TextBlockIndex> alone;  // one index per block: no tree to walk
  // A one-block index has no internal nodes to prune, so it tests each block alone.
  for (const TextBlock& b : blocks) alone.push_back(index_without_boxes({b}));
  for (int q = 0; q < 200; ++q) {
    const double x = pos(rng), y = pos(rng);
    // Widths cycle through 0, 150 and 300, and overlaps through 0, 0.25, 0.5, 0.75 and 1.
    const Rectangle query{y + 150, x, y, x + 150 * (q % 3)};  // top/bottom swapped
    const double overlap = (q % 5) * 0.25;
    std::vector<size_t> got = index.matching_block_indices(query, overlap);
    // Each block once.
    std::vector<size_t> sorted = got;
    std::sort(sorted.begin(), sorted.end());
    // A block reached twice would leave two equal neighbours after sorting.
    ASSERT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end());
    // Same set as testing every block alone.
    std::vector<size_t> expected;
    for (size_t i = 0; i < blocks.size(); ++i) {
      if (!alone[i].matching_block_indices(query, overlap).empty()) expected.push_back(i);
    }
    ASSERT_EQ(sorted, expected) << q;
  }
}

TEST(RectSearch, MatchesTheLeftEdgeTreeWalkOnRandomDocuments) {
  std::mt19937_64 rng(2024);
  // Includes NaN, negative, signed zero, tiny and above-one thresholds to cover clamping.
  const double overlaps[] = {kNaN, -1, 0, -0.0, 1e-7, 0.5, 1, 2};
  for (int d = 0; d < 60; ++d) {
    const RandomDocument doc = random_document(rng);
    const testing::RTree tree = walk_tree(doc.blocks);
    TextBlockIndex index = index_without_boxes(doc.blocks);
    for (int q = 0; q < 120; ++q) {
      const Rectangle query = random_query(rng, doc);
      // One query in three draws a uniform overlap instead of a listed one.
      const double overlap = q % 3 == 0 ? std::uniform_real_distribution<double>(0, 1)(rng)
                                        : overlaps[rng() % std::size(overlaps)];
      // Both content and order must equal walk_search over the reference tree with the same
      // converted query.
      ASSERT_EQ(index.search_indices(query, overlap),
                testing::walk_search(tree, index::make_rect_query(query, overlap)))
          << "document " << d << ", query " << q;
    }
  }
}

TEST(RectSearch, CacheKeysUseClampedOverlapAndRawEdges) {
  const Rectangle r{0, 0, 10, 10};
  // Overlap is clamped before keying, so 2 shares a key with 1 and -1 with 0.
  EXPECT_EQ(TextBlockIndex::search_key(r, 2), TextBlockIndex::search_key(r, 1));
  EXPECT_EQ(TextBlockIndex::search_key(r, -1), TextBlockIndex::search_key(r, 0));
  EXPECT_FALSE(TextBlockIndex::search_key(Rectangle{10, 10, 0, 0}, 0) ==
               TextBlockIndex::search_key(r, 0));
  // Keys tell -0.0 from 0.0 yet treat a NaN edge as equal to itself, so they do not compare
  // doubles with ==.
  EXPECT_FALSE(TextBlockIndex::search_key(r, -0.0) == TextBlockIndex::search_key(r, 0.0));
  EXPECT_TRUE(TextBlockIndex::search_key(Rectangle{kNaN, 0, 1, 1}, 0) ==
              TextBlockIndex::search_key(Rectangle{kNaN, 0, 1, 1}, 0));
}

TEST(RectSearch, CacheEvictsTheOldestQueryAfter1024) {
  TextBlockIndex index = index_without_boxes(row_of_blocks(3));
  auto query = [](int i) { return Rectangle{0, static_cast<double>(i), 10, 1000}; };
  // Overlaps 0 and 1 make the first two entries; overlap 2 reuses the second.
  const std::vector<size_t> first = index.search_indices(query(0), 0);
  index.search_indices(query(0), 2);  // same entry as overlap 1
  index.search_indices(query(0), 1);
  EXPECT_EQ(index.search_cache().size(), 2u);
  // Queries 1 to 1022 add 1022 entries, bringing the cache to 1024.
  for (int i = 1; i < 1023; ++i) {
    index.search_indices(query(i), 0);
    index.search_indices(query(0), 0);  // hits do not refresh
  }
  EXPECT_EQ(index.search_cache().size(), 1024u);
  EXPECT_NE(index.search_cache().find(TextBlockIndex::search_key(query(0), 0)), nullptr);
  // The cache is full, so query 5000 evicts the oldest entry, query 0 at overlap 0, despite its
  // many hits; query 0 at overlap 1, inserted second, stays.
  index.search_indices(query(5000), 0);
  EXPECT_EQ(index.search_cache().find(TextBlockIndex::search_key(query(0), 0)), nullptr);
  EXPECT_NE(index.search_cache().find(TextBlockIndex::search_key(query(0), 1)), nullptr);
  // Recomputing the evicted query gives the same result.
  EXPECT_EQ(index.search_indices(query(0), 0), first);
}

TEST(RectSearch, CachedResultsAreCopies) {
  TextBlockIndex index = index_without_boxes(row_of_blocks(3));
  std::vector<size_t> r = index.search_indices(Rectangle{0, 0, 10, 30}, 0);
  r.clear();
  // Clearing the returned vector must not empty the cached entry.
  EXPECT_EQ(index.search_indices(Rectangle{0, 0, 10, 30}, 0), (std::vector<size_t>{0, 1, 2}));
}

}  // namespace
}  // namespace tressa
