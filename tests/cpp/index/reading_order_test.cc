#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "index/page_space.h"
#include "index/reading_order.h"
#include "index/text_block_index.h"
#include "testing/text_blocks.h"

namespace tressa {
namespace {

using geometry::Rectangle;
using index::PageReading;
using index::TextBlockIndex;
using testing::index_without_boxes;
using testing::make_block;
using text::TextBlock;

constexpr double kCharWidth = 5;
constexpr double kLineHeight = 10;
constexpr double kLeading = 12;

// One line of words starting at `left`, each character kCharWidth wide and
// the words 3 points apart; returns the right edge.
double add_line(std::vector<TextBlock>& blocks, const std::vector<std::string>& words, double left,
                double top, uint64_t page = 0) {
  double x = left;
  for (const std::string& w : words) {
    const double right = x + kCharWidth * static_cast<double>(w.size());
    blocks.push_back(make_block(w, top, x, top + kLineHeight, right, page));
    x = right + 3;
  }
  return x - 3;
}

// A column of `count` lines of running text at most `width` points wide,
// whose first words are tag + line number ("a0", "a1", ...).
void add_column(std::vector<TextBlock>& blocks, const std::string& tag, double left, double top,
                size_t count, double width = 180, uint64_t page = 0) {
  const double word = 3 + 5 * kCharWidth;
  for (size_t i = 0; i < count; ++i) {
    std::vector<std::string> words{tag + std::to_string(i)};
    double line = kCharWidth * static_cast<double>(words.front().size());
    for (; line + word <= width; line += word) words.push_back("lorem");
    add_line(blocks, words, left, top + kLeading * static_cast<double>(i), page);
  }
}

// The first word of every line of the reading.
std::vector<std::string> line_heads(const PageReading& reading,
                                    const std::vector<TextBlock>& blocks) {
  std::vector<std::string> heads;
  for (const std::vector<size_t>& line : reading.lines) heads.push_back(blocks[line.front()].text);
  return heads;
}

PageReading read_all(const std::vector<TextBlock>& blocks) {
  std::vector<size_t> all(blocks.size());
  for (size_t i = 0; i < all.size(); ++i) all[i] = i;
  return index::read_page(blocks, all);
}

std::vector<std::string> heads(const std::string& tag, size_t from, size_t to) {
  std::vector<std::string> out;
  for (size_t i = from; i < to; ++i) out.push_back(tag + std::to_string(i));
  return out;
}

std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(ReadingOrder, ColumnsAreReadOneAfterAnotherBetweenSpanningLines) {
  // A title over both columns, two columns of 20 lines (the second offset
  // by half a line), a heading across both, two more columns, a footer.
  std::vector<TextBlock> blocks;
  add_line(blocks, {"Title", "of", "the", "whole", "page", "spanning", "both", "columns"}, 100, 10);
  add_column(blocks, "a", 50, 40, 20);
  add_column(blocks, "b", 244, 46, 20);
  add_line(blocks, {"Heading", "across", "the", "gutter", "between", "both"}, 150, 300);
  add_column(blocks, "c", 50, 320, 6);
  add_column(blocks, "d", 244, 320, 6);
  add_line(blocks, {"Footer", "text", "at", "the", "bottom", "of", "the", "page"}, 120, 420);

  const PageReading reading = read_all(blocks);
  ASSERT_EQ(reading.gutters.size(), 1u);
  EXPECT_GT(reading.gutters[0].middle(), 230);
  EXPECT_LT(reading.gutters[0].middle(), 244);
  EXPECT_EQ(line_heads(reading, blocks), concat({{"Title"},
                                                 heads("a", 0, 20),
                                                 heads("b", 0, 20),
                                                 {"Heading"},
                                                 heads("c", 0, 6),
                                                 heads("d", 0, 6),
                                                 {"Footer"}}));
  // Every block is read exactly once.
  size_t count = 0;
  for (const auto& line : reading.lines) count += line.size();
  EXPECT_EQ(count, blocks.size());
}

TEST(ReadingOrder, ThreeColumnsWithAHeaderInTheLastOne) {
  std::vector<TextBlock> blocks;
  add_line(blocks, {"Journal", "header", "at", "the", "top", "right"}, 440, 10);
  add_column(blocks, "a", 30, 40, 25, 170);
  add_column(blocks, "b", 215, 40, 25, 170);
  add_column(blocks, "c", 400, 40, 25, 170);
  const PageReading reading = read_all(blocks);
  ASSERT_EQ(reading.gutters.size(), 2u);
  EXPECT_EQ(line_heads(reading, blocks),
            concat({heads("a", 0, 25), heads("b", 0, 25), {"Journal"}, heads("c", 0, 25)}));
}

TEST(ReadingOrder, ShortLastColumnStillMakesAColumn) {
  std::vector<TextBlock> blocks;
  add_column(blocks, "a", 50, 40, 30);
  add_column(blocks, "b", 244, 40, 4);
  EXPECT_EQ(line_heads(read_all(blocks), blocks), concat({heads("a", 0, 30), heads("b", 0, 4)}));
}

TEST(ReadingOrder, PagesWithoutColumnsReadLineByLine) {
  struct Case {
    const char* name;
    std::vector<TextBlock> blocks;
  };
  std::vector<Case> cases;
  {
    Case c{"single column", {}};
    add_column(c.blocks, "a", 50, 40, 30, 400);
    cases.push_back(std::move(c));
  }
  {
    // A table of labels and amounts: the free band between them is a gutter
    // by position, but neither side holds running text.
    Case c{"table", {}};
    for (int i = 0; i < 30; ++i) {
      add_line(c.blocks, {"Item", std::to_string(i)}, 50, 40 + kLeading * i);
      add_line(c.blocks, {std::to_string(i * 7) + ".50"}, 300, 40 + kLeading * i);
    }
    cases.push_back(std::move(c));
  }
  {
    // Two columns of short running lines, each row cut by a wide gap: a
    // table whose cells hold sentences.
    Case c{"wide gap", {}};
    add_column(c.blocks, "a", 50, 40, 30, 120);
    add_column(c.blocks, "b", 300, 40, 30, 120);
    cases.push_back(std::move(c));
  }
  {
    // Two-column stretches of five lines between full-width paragraphs:
    // little text crosses the gutter, but no stretch is tall enough.
    Case c{"short stretches", {}};
    for (int k = 0; k < 5; ++k) {
      const double top = 40 + 100 * k;
      add_column(c.blocks, "f", 50, top, 3, 420);
      add_column(c.blocks, "l", 50, top + 36, 5, 180);
      add_column(c.blocks, "r", 244, top + 36, 5, 180);
    }
    cases.push_back(std::move(c));
  }
  for (const Case& c : cases) {
    const PageReading reading = read_all(c.blocks);
    EXPECT_TRUE(reading.gutters.empty()) << c.name;
    std::vector<size_t> all(c.blocks.size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = i;
    const std::vector<index::LineCluster> lines = index::page_lines(c.blocks, all);
    ASSERT_EQ(reading.lines.size(), lines.size()) << c.name;
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(reading.lines[i], lines[i].members);
  }
}

TEST(ReadingOrder, DamagedBoxesAreReadWithoutColumnsOrCrashes) {
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<TextBlock> blocks;
  add_column(blocks, "a", 50, 40, 20);
  add_column(blocks, "b", 244, 40, 20);
  blocks.push_back(make_block("nan", NAN, NAN, NAN, NAN));
  blocks.push_back(make_block("inf", -inf, 10, inf, 20));
  blocks.push_back(make_block("huge", 100, -1e308, 110, 1e308));
  blocks.push_back(make_block("flat", 50, 60, 50, 60));
  const PageReading reading = read_all(blocks);
  size_t count = 0;
  for (const auto& line : reading.lines) count += line.size();
  EXPECT_EQ(count, blocks.size());

  std::vector<TextBlock> only_damaged{make_block("x", NAN, 0, NAN, 1), make_block("y", 0, 0, 0, 0)};
  EXPECT_EQ(read_all(only_damaged).lines.size(), 2u);
  EXPECT_TRUE(read_all({}).lines.empty());
}

TEST(ReadingOrder, PageTextOfAnIndex) {
  std::vector<TextBlock> blocks;
  add_line(blocks, {"one", "line"}, 10, 10, 0);
  add_column(blocks, "a", 50, 40, 20, 180, 1);
  add_column(blocks, "b", 244, 40, 20, 180, 1);
  blocks.push_back(make_block("beyond", 0, 0, 10, 10, 7));
  blocks.push_back(make_block("far", 0, 0, 10, 10, std::numeric_limits<uint64_t>::max()));
  const std::vector<Rectangle> pages{{0, 0, 800, 600}, {800, 0, 1600, 600}, {1600, 0, 2400, 600}};
  TextBlockIndex index = index_without_boxes(blocks, pages);

  EXPECT_EQ(index::reading_text(index.page_reading(0), index.blocks()), "one line\n");
  const std::string second = index::reading_text(index.page_reading(1), index.blocks());
  EXPECT_EQ(second.substr(0, second.find('\n')), "a0 lorem lorem lorem lorem lorem lorem");
  EXPECT_LT(second.find("a19 "), second.find("b0 "));
  EXPECT_EQ(index::reading_text(index.page_reading(2), index.blocks()), "");
  // Blocks on pages past the page rectangles are in no page.
  EXPECT_TRUE(index.page_reading(7).lines.empty());
  EXPECT_TRUE(index.page_reading(std::numeric_limits<uint64_t>::max()).lines.empty());
  EXPECT_EQ(index.page_directory().blocks.size(), blocks.size() - 2);

  // Without columns the page texts add up to the document text.
  TextBlockIndex single =
      index_without_boxes({make_block("b", 0, 20, 10, 30, 1), make_block("a", 0, 0, 10, 10, 1),
                           make_block("x", 0, 0, 10, 10, 0), make_block("", 0, 20, 10, 30, 0)},
                          pages);
  std::string joined;
  for (uint64_t p = 0; p < pages.size(); ++p) {
    joined += index::reading_text(single.page_reading(p), single.blocks());
  }
  EXPECT_EQ(joined, single.text());
}

TEST(PageSpace, PageOfARectangleAndConversions) {
  const std::vector<Rectangle> pages{{0, 0, 100, 50}, {100, 0, 300, 80}, {300, 0, 300, 80}};
  struct Case {
    Rectangle rect;
    std::optional<size_t> page;
  };
  const Case cases[] = {
      {{10, 0, 20, 10}, 0},    {{90, 0, 130, 10}, 1},  // centre 110
      {{95, 0, 105, 10}, 1},                           // centre on the boundary: the lower page
      {{290, 0, 310, 10}, 1},                          // centre 300: the last page's bottom edge
      {{-20, 0, -10, 10}, {}},                         // above the first page
      {{400, 0, 410, 10}, {}},                         // below the last
      {{NAN, 0, 10, 10}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(index::page_containing(pages, c.rect), c.page) << c.rect.top;
  }
  EXPECT_EQ(index::page_containing({}, Rectangle{0, 0, 1, 1}), std::nullopt);

  const Rectangle in_page{5, 6, 7, 8};
  const Rectangle in_document = index::to_document_space(pages[1], in_page);
  EXPECT_EQ(in_document, (Rectangle{105, 6, 107, 8}));
  EXPECT_EQ(index::to_page_space(pages[1], in_document), in_page);
}

}  // namespace
}  // namespace tressa
