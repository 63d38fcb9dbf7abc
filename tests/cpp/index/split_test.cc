/*
 * Tests TextBlockIndex::split, which cuts each block around the first usable match of a
 * case-insensitive pattern, using group 1's span when that group took part, and gives every piece
 * the rectangle of its own character boxes. Blocks without a usable match, with an unboxed matched
 * character, or outside the optional boundary stay whole, and an index without boxes reports an
 * error unless the pattern itself fails first. The free helpers char_to_box_map and
 * push_split_segment are tested directly.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <variant>

#include "index/split.h"
#include "index/text_block_index.h"
#include "testing/text_blocks.h"

namespace tressa {
namespace {

using geometry::Rectangle;
using index::TextBlockIndex;
using testing::even_boxes;
using testing::index_with_boxes;
using testing::index_without_boxes;
using testing::make_block;
using testing::texts_of;
using text::TextBlock;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Unwraps the result variant: a RegexError records a failure and any non-index result becomes an
// empty index, so the calling test keeps running.
TextBlockIndex split_ok(const TextBlockIndex& index, std::string_view pattern,
                        std::optional<Rectangle> boundaries = std::nullopt) {
  auto result = index.split(pattern, boundaries);
  if (auto* error = std::get_if<index::RegexError>(&result)) {
    ADD_FAILURE() << error->message;
  }
  if (!std::holds_alternative<TextBlockIndex>(result)) return index_without_boxes({});
  return std::move(std::get<TextBlockIndex>(result));
}

void expect_rect(const Rectangle& r, double top, double left, double bottom, double right) {
  EXPECT_EQ(r.top, top);
  EXPECT_EQ(r.left, left);
  EXPECT_EQ(r.bottom, bottom);
  EXPECT_EQ(r.right, right);
}

TEST(Split, CutsAroundTheMatchWithEachPieceOnItsOwnBoxes) {
  // 11 characters, 10 units each.
  TextBlockIndex index = index_with_boxes({make_block("Total:12.50", 5, 0, 15, 110, 3)});
  // ":" is character 5, covering 50 to 60; the pieces before and after take the boxes on either
  // side.
  TextBlockIndex split = split_ok(index, ":");
  ASSERT_EQ(texts_of(split), (std::vector<std::string>{"Total", ":", "12.50"}));
  expect_rect(split.block(0).rect, 5, 0, 15, 50);
  expect_rect(split.block(1).rect, 5, 50, 15, 60);
  expect_rect(split.block(2).rect, 5, 60, 15, 110);
  // Every piece keeps its source block's page.
  for (const TextBlock& b : split.blocks()) EXPECT_EQ(b.page_index, 3u);
  ASSERT_NE(split.block_chars(), nullptr);
  EXPECT_EQ(split.block_chars()->block(2).size(), 5u);
  EXPECT_EQ(split.block_chars()->block(2)[0].ch, U'1');
}

TEST(Split, GroupOneChoosesTheSpanAndWhiteSpaceHasNoBox) {
  TextBlockIndex index = index_with_boxes({make_block("Invoice 42", 0, 0, 10, 100)});
  TextBlockIndex split = split_ok(index, "(\\d+)");
  ASSERT_EQ(texts_of(split), (std::vector<std::string>{"Invoice ", "42"}));
  // The space sits at 70 to 80 but has no box, so the first piece ends at 70 with 7 boxes and "42"
  // covers 80 to 100.
  expect_rect(split.block(0).rect, 0, 0, 10, 70);
  EXPECT_EQ(split.block_chars()->block(0).size(), 7u);
  expect_rect(split.block(1).rect, 0, 80, 10, 100);

  TextBlockIndex abcd = index_with_boxes({make_block("abcd", 0, 0, 10, 40)});
  EXPECT_EQ(texts_of(split_ok(abcd, "a(b)c")), (std::vector<std::string>{"a", "b", "cd"}));
  // A group that takes no part falls back to the whole match.
  EXPECT_EQ(texts_of(split_ok(abcd, "b(x)?c")), (std::vector<std::string>{"a", "bc", "d"}));
  // Only the first non-empty span splits a block.
  TextBlockIndex a1b2 = index_with_boxes({make_block("a1b2", 0, 0, 10, 40)});
  // The later digit "2" stays in the after-piece.
  EXPECT_EQ(texts_of(split_ok(a1b2, "\\d")), (std::vector<std::string>{"a", "1", "b2"}));
  // An empty group 1 that took part does not fall back to its match "a";
  // the next match has no group 1 and uses the whole match.
  EXPECT_EQ(texts_of(split_ok(a1b2, "a(x?)|b2")), (std::vector<std::string>{"a1", "b2"}));
}

TEST(Split, AWholeBlockMatchIsKeptWhenItsRectangleIsUnchanged) {
  TextBlockIndex exact = index_with_boxes({make_block("TOTAL", 0, 0, 10, 50)});
  TextBlockIndex same = split_ok(exact, "total");
  // A match covering the whole block with an unchanged rectangle keeps the same character-box
  // storage.
  EXPECT_EQ(same.block_chars(), exact.block_chars());  // shared, nothing replaced
  expect_rect(same.block(0).rect, 0, 0, 10, 50);

  // The block rectangle is wider than its boxes: replaced by the one piece.
  TextBlock wide = make_block("TOTAL", 0, 0, 10, 50);
  std::vector<text::CharBBox> boxes = even_boxes(wide);
  wide.rect.right = 60;
  TextBlockIndex index =
      TextBlockIndex::new_with_chars_and_page_rects({wide}, {boxes}, {Rectangle{0, 0, 100, 100}});
  TextBlockIndex replaced = split_ok(index, "total");
  EXPECT_NE(replaced.block_chars(), index.block_chars());
  ASSERT_EQ(texts_of(replaced), (std::vector<std::string>{"TOTAL"}));
  // The one piece takes its boxes' extent, right edge 50 rather than the block's 60.
  expect_rect(replaced.block(0).rect, 0, 0, 10, 50);
  expect_rect(replaced.doc_rect(), 0, 0, 100, 100);
}

TEST(Split, BlocksStayWholeWhenNothingUsableMatches) {
  std::vector<TextBlock> blocks = {make_block("abc", 0, 0, 10, 30),
                                   make_block("zzz", 20, 0, 30, 30)};
  TextBlockIndex index = index_with_boxes(blocks);
  // An empty match of "x*", no match at all, and an empty group that took part are each unusable,
  // so texts and box storage are unchanged.
  for (const char* pattern : {"x*", "q", "(x*)z"}) {
    TextBlockIndex same = split_ok(index, pattern);
    EXPECT_EQ(same.block_chars(), index.block_chars()) << pattern;
    EXPECT_EQ(same.text(), index.text()) << pattern;
  }
  // A character without a box keeps the block whole.
  TextBlock b = make_block("a:b", 0, 0, 10, 30);
  std::vector<text::CharBBox> boxes = even_boxes(b);
  // The box for ':' is relabelled ';', so the matched character finds no box.
  boxes[1].ch = U';';
  TextBlockIndex missing = TextBlockIndex::new_with_chars_and_page_rects({b}, {boxes}, {});
  EXPECT_EQ(texts_of(split_ok(missing, ":")), (std::vector<std::string>{"a:b"}));
  // A piece without boxes is dropped: only the after-piece has any.
  TextBlock c = make_block("a:b", 0, 0, 10, 30);
  std::vector<text::CharBBox> only_b = {even_boxes(c)[2]};
  only_b[0].ch = U'b';
  TextBlockIndex sparse = TextBlockIndex::new_with_chars_and_page_rects({c}, {only_b}, {});
  TextBlockIndex pieces = split_ok(sparse, "b");
  EXPECT_EQ(texts_of(pieces), (std::vector<std::string>{"a:b"}));
}

TEST(Split, CharToBoxMapSkipsUnmatchedBoxes) {
  TextBlock b = make_block("ab c", 0, 0, 10, 40);
  std::vector<text::CharBBox> boxes = even_boxes(b);  // a b c
  boxes.insert(boxes.begin() + 1, boxes[0]);
  boxes[1].ch = U'x';  // a x b c: x is passed over
  // Five entries for four characters and an end; the unmatched box "x" is passed over and the
  // space has no box.
  EXPECT_EQ(index::char_to_box_map(b.text, boxes), (std::vector<size_t>{0, 1, 3, 3, 4}));
  // Boxes are matched forward only, so "ba" cannot find an "a" box after its "b" box.
  EXPECT_EQ(index::char_to_box_map("ba", std::span(boxes).first(3)), std::nullopt);
}

TEST(Split, BoundariesAdmitOnlyBlocksEntirelyInside) {
  TextBlockIndex index =
      index_with_boxes({make_block("a:b", 0, 0, 10, 30), make_block("c:d", 0, 90, 10, 120)});
  // "a:b", 0 to 30 across, lies inside and splits; "c:d" runs past 100 and stays whole.
  EXPECT_EQ(texts_of(split_ok(index, ":", Rectangle{0, 0, 10, 100})),
            (std::vector<std::string>{"a", ":", "b", "c:d"}));
  EXPECT_EQ(texts_of(split_ok(index, ":", Rectangle{10, 100, 0, 0})),  // swapped edges
            (std::vector<std::string>{"a", ":", "b", "c:d"}));
  // Both x edges NaN: no limit across; one NaN edge: nothing fits.
  EXPECT_EQ(split_ok(index, ":", Rectangle{-1, kNaN, 11, kNaN}).block_count(), 6u);
  // Each split block gives three pieces: 6 when both split, 2 when neither does.
  EXPECT_EQ(split_ok(index, ":", Rectangle{-1, kNaN, 11, 200}).block_count(), 2u);
  // Touching is not inside.
  EXPECT_EQ(split_ok(index, ":", Rectangle{10, 0, 20, 200}).block_count(), 2u);
}

TEST(Split, ReportsThePatternErrorFirstThenMissingBoxes) {
  TextBlockIndex no_boxes = index_without_boxes({make_block("a:b", 0, 0, 10, 30)});
  auto bad = no_boxes.split("(", std::nullopt);
  // The pattern is checked before the missing boxes are reported.
  ASSERT_TRUE(std::holds_alternative<index::RegexError>(bad));
  EXPECT_FALSE(std::get<index::RegexError>(bad).message.empty());
  EXPECT_TRUE(std::holds_alternative<index::MissingCharBoxes>(no_boxes.split(":", std::nullopt)));
}

TEST(Split, PushSplitSegmentChecksTextAndRange) {
  TextBlock b = make_block("ab", 0, 0, 10, 20);
  const std::vector<text::CharBBox> boxes = even_boxes(b);
  std::vector<index::ScopedBlock> out;
  // Empty text, an empty range 1 to 1, and a range ending past the two boxes each add nothing.
  index::push_split_segment(out, 0, "", boxes, 0, 1);
  index::push_split_segment(out, 0, "a", boxes, 1, 1);
  index::push_split_segment(out, 0, "a", boxes, 1, 3);
  EXPECT_TRUE(out.empty());
  // A valid segment keeps its page index and takes the rectangle of its boxes.
  index::push_split_segment(out, 4, "ab ", boxes, 0, 2);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].text, "ab ");  // not trimmed
  EXPECT_EQ(out[0].page_index, 4u);
  expect_rect(out[0].rect, 0, 0, 10, 20);
}

TEST(Split, UnicodeTextKeepsCharacterPositions) {
  TextBlockIndex index = index_with_boxes({make_block("\xC3\xA9t\xC3\xA9:42", 0, 0, 10, 60)});
  TextBlockIndex split = split_ok(index, "\\d+");
  ASSERT_EQ(texts_of(split), (std::vector<std::string>{"\xC3\xA9t\xC3\xA9:", "42"}));
  // Each two-byte sequence counts as one character, so the digits are characters 4 and 5 and cover
  // 40 to 60.
  expect_rect(split.block(1).rect, 0, 40, 10, 60);
}

}  // namespace
}  // namespace tressa
