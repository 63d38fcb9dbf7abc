/*
 * Checks how block_columns and char_columns turn text blocks, and per-block character boxes, into
 * a ColumnTable. Each block or character becomes one row. Each column's values sit in a variant,
 * and text is kept as one data string with row offsets. The helpers find a column by name and
 * unpack its alternative, its validity and its text slices. The tests cover page numbers, the text
 * of invalid code points, to_page_coordinates moving rows by their page rectangle, and style
 * columns whose font names are stored once in a dictionary.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "index/column_table.h"
#include "testing/text_blocks.h"

namespace tressa {
namespace {

using index::ColumnTable;
using index::TextColumn;
using testing::make_block;
using text::CharBBox;

// Every table in these tests ends with these seven style columns, in this order, after its own
// columns.
std::vector<std::string> with_styles(std::vector<std::string> names) {
  names.insert(names.end(),
               {"font_name", "font_size", "color_r", "color_g", "color_b", "bold", "italic"});
  return names;
}

// Column names in table order, so a test can check both the set of columns and their order at
// once.
std::vector<std::string> names(const ColumnTable& table) {
  std::vector<std::string> out;
  for (const index::Column& c : table.columns) out.push_back(c.name);
  return out;
}

const index::Column& column(const ColumnTable& table, const std::string& name) {
  for (const index::Column& c : table.columns) {
    if (c.name == name) return c;
  }
  // An unknown name stops the test with an exception instead of returning a dangling reference.
  throw std::out_of_range(name);
}

template <class T>
const T& values(const ColumnTable& table, const std::string& name) {
  // std::get throws std::bad_variant_access when the column holds another alternative, so a wrong
  // type fails loudly.
  return std::get<T>(column(table, name).values);
}

// The rows of a column that hold a value, as booleans.
std::vector<bool> valid(const ColumnTable& table, const std::string& name) {
  const index::Column& c = column(table, name);
  std::vector<bool> out;
  // A column with no validity bitmap counts every row as holding a value.
  for (size_t i = 0; i < table.rows; ++i) out.push_back(!c.validity || (*c.validity)[i]);
  return out;
}

std::vector<bool> bits(const index::BitColumn& b) {
  std::vector<bool> out;
  for (size_t i = 0; i < b.size; ++i) out.push_back(b[i]);
  return out;
}

std::vector<std::string> texts(const ColumnTable& table) {
  const TextColumn& text = values<TextColumn>(table, "text");
  std::vector<std::string> out;
  // The offsets hold one more entry than there are rows, and row i spans offsets[i] to
  // offsets[i+1]. The empty table therefore still has the single offset 0.
  for (size_t i = 0; i + 1 < text.offsets.size(); ++i) {
    out.push_back(text.data.substr(text.offsets[i], text.offsets[i + 1] - text.offsets[i]));
  }
  return out;
}

TEST(ColumnTable, BlocksOneRowEach) {
  // The third block's page is the largest uint64_t, which the int64 page column expects to hold as
  // the largest int64_t rather than a wrapped value.
  const ColumnTable table = index::block_columns(std::vector<text::TextBlock>{
      make_block("Größe", 1, 2, 3, 4, 0), make_block("", 5, 6, 7, 8, 2),
      make_block("x", 0, 0, 1, 1, std::numeric_limits<uint64_t>::max())});
  EXPECT_EQ(table.rows, 3u);
  EXPECT_EQ(names(table), with_styles({"page", "top", "left", "bottom", "right", "text"}));
  EXPECT_EQ(values<std::vector<int64_t>>(table, "page"),
            (std::vector<int64_t>{0, 2, std::numeric_limits<int64_t>::max()}));
  EXPECT_EQ(values<std::vector<double>>(table, "top"), (std::vector<double>{1, 5, 0}));
  EXPECT_EQ(values<std::vector<double>>(table, "right"), (std::vector<double>{4, 8, 1}));
  EXPECT_EQ(texts(table), (std::vector<std::string>{"Größe", "", "x"}));

  // An empty block list still produces every column, with zero rows.
  const ColumnTable empty = index::block_columns({});
  EXPECT_EQ(empty.rows, 0u);
  EXPECT_EQ(values<TextColumn>(empty, "text").offsets, std::vector<int64_t>{0});
}

TEST(ColumnTable, CharactersCarryTheirBlock) {
  // The outer index is the block. The empty middle block adds no rows, so the third character's
  // block value is 2.
  const text::BlockChars chars{
      {CharBBox{0, 1, 2, 3, 4, U'a'}, CharBBox{0, 1, 4, 3, 6, U'€'}},
      {},
      {CharBBox{3, 5, 6, 7, 8, char32_t{0xD800}}},  // not a scalar value
  };
  const ColumnTable table = index::char_columns(chars);
  EXPECT_EQ(table.rows, 3u);
  EXPECT_EQ(names(table), with_styles({"block", "page", "top", "left", "bottom", "right", "text"}));
  EXPECT_EQ(values<std::vector<int64_t>>(table, "block"), (std::vector<int64_t>{0, 0, 2}));
  EXPECT_EQ(values<std::vector<int64_t>>(table, "page"), (std::vector<int64_t>{0, 0, 3}));
  EXPECT_EQ(values<std::vector<double>>(table, "left"), (std::vector<double>{2, 4, 6}));
  // The surrogate 0xD800 cannot be encoded, so its text is expected to be U+FFFD.
  EXPECT_EQ(texts(table), (std::vector<std::string>{"a", "€", "\uFFFD"}));
}

TEST(ColumnTable, PageCoordinatesMoveEachRowByItsPage) {
  // Rectangles are top, left, bottom, right. Block b on page 1 moves from (800, 15, 812, 40) to
  // (8, 5, 20, 30) by taking the page's top 792 and left 10 away.
  const std::vector<geometry::Rectangle> pages = {{0, 0, 792, 612}, {792, 10, 1584, 622}};
  // Block c names page 2, which has no rectangle, so its coordinates stay as they were.
  ColumnTable blocks = index::block_columns(std::vector<text::TextBlock>{
      make_block("a", 100, 20, 110, 30, 0), make_block("b", 800, 15, 812, 40, 1),
      make_block("c", 5, 6, 7, 8, 2)});  // a page without a rectangle: kept
  index::to_page_coordinates(blocks, pages);
  EXPECT_EQ(values<std::vector<double>>(blocks, "top"), (std::vector<double>{100, 8, 5}));
  EXPECT_EQ(values<std::vector<double>>(blocks, "left"), (std::vector<double>{20, 5, 6}));
  EXPECT_EQ(values<std::vector<double>>(blocks, "bottom"), (std::vector<double>{110, 20, 7}));
  EXPECT_EQ(values<std::vector<double>>(blocks, "right"), (std::vector<double>{30, 30, 8}));
  EXPECT_EQ(values<std::vector<int64_t>>(blocks, "page"), (std::vector<int64_t>{0, 1, 2}));

  // Characters move by their own page: top 793 on page 1 becomes 1, and left 11 becomes 1.
  ColumnTable chars = index::char_columns({{CharBBox{1, 793, 11, 795, 12, U'x'}}});
  index::to_page_coordinates(chars, pages);
  EXPECT_EQ(values<std::vector<double>>(chars, "top"), std::vector<double>{1});
  EXPECT_EQ(values<std::vector<double>>(chars, "left"), std::vector<double>{1});
}

TEST(ColumnTable, StyleColumnsWithNullsAndOneEntryPerName) {
  text::StyleTable styles;
  // The styles are interned as 0, 1 and 2. Style 1 has no colour.
  styles.intern(text::StyleView{"Times", 10, text::StyleColor{1, 0, 0}});
  styles.intern(text::StyleView{"Arial", 12, std::nullopt, true});
  styles.intern(text::StyleView{"Times", 14, text::StyleColor{0, 0, 1}, false, true});
  std::vector<text::TextBlock> blocks(4);
  // With these styles, block 0 uses style 2, block 1 has no style, block 2 uses 1 and block 3 uses
  // 0.
  const uint32_t order[] = {2, text::kNoStyle, 1, 0};
  for (size_t i = 0; i < 4; ++i) blocks[i].style = order[i];
  const ColumnTable table = index::block_columns(blocks, styles);
  const auto& names = values<index::DictionaryColumn>(table, "font_name");
  // "Times" appears once in the dictionary although two styles use it. The null row's index 0 is
  // only filler, and its validity bit is what marks it absent.
  EXPECT_EQ(names.dictionary.data, "TimesArial");
  EXPECT_EQ(names.indices, (std::vector<int32_t>{0, 0, 1, 0}));
  // Null rows hold 0 in value columns. Style 2's size 14 comes first because block 0 uses style 2.
  EXPECT_EQ(values<std::vector<double>>(table, "font_size"), (std::vector<double>{14, 0, 12, 10}));
  EXPECT_EQ(values<std::vector<double>>(table, "color_b"), (std::vector<double>{1, 0, 0, 0}));
  EXPECT_EQ(bits(values<index::BitColumn>(table, "bold")),
            (std::vector<bool>{false, false, true, false}));
  EXPECT_EQ(bits(values<index::BitColumn>(table, "italic")),
            (std::vector<bool>{true, false, false, false}));
  for (const char* name : {"font_name", "font_size", "bold", "italic"}) {
    EXPECT_EQ(valid(table, name), (std::vector<bool>{true, false, true, true})) << name;
    EXPECT_EQ(column(table, name).null_count, 1u);
  }
  // The colour columns are also null for style 1, which has no colour, giving two nulls against
  // one in the other style columns.
  for (const char* name : {"color_r", "color_g", "color_b"}) {
    EXPECT_EQ(valid(table, name), (std::vector<bool>{true, false, false, true})) << name;
    EXPECT_EQ(column(table, name).null_count, 2u);
  }
  // Style columns are nullable even without a null; the others never are.
  const ColumnTable chars = index::char_columns({{CharBBox{0, 1, 2, 3, 4, U'a', 0}}}, styles);
  EXPECT_FALSE(column(chars, "font_size").validity.has_value());
  EXPECT_TRUE(column(chars, "font_size").nullable);
  EXPECT_FALSE(column(chars, "text").nullable);
  EXPECT_EQ(values<index::DictionaryColumn>(chars, "font_name").indices, std::vector<int32_t>{0});
}

}  // namespace
}  // namespace tressa
