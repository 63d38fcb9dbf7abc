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

std::vector<std::string> names(const ColumnTable& table) {
  std::vector<std::string> out;
  for (const index::Column& c : table.columns) out.push_back(c.name);
  return out;
}

template <class T>
const T& values(const ColumnTable& table, const std::string& name) {
  for (const index::Column& c : table.columns) {
    if (c.name == name) return std::get<T>(c.values);
  }
  throw std::out_of_range(name);
}

std::vector<std::string> texts(const ColumnTable& table) {
  const TextColumn& text = values<TextColumn>(table, "text");
  std::vector<std::string> out;
  for (size_t i = 0; i + 1 < text.offsets.size(); ++i) {
    out.push_back(text.data.substr(text.offsets[i], text.offsets[i + 1] - text.offsets[i]));
  }
  return out;
}

TEST(ColumnTable, BlocksOneRowEach) {
  const ColumnTable table = index::block_columns(std::vector<text::TextBlock>{
      make_block("Größe", 1, 2, 3, 4, 0), make_block("", 5, 6, 7, 8, 2),
      make_block("x", 0, 0, 1, 1, std::numeric_limits<uint64_t>::max())});
  EXPECT_EQ(table.rows, 3u);
  EXPECT_EQ(names(table),
            (std::vector<std::string>{"page", "top", "left", "bottom", "right", "text"}));
  EXPECT_EQ(values<std::vector<int64_t>>(table, "page"),
            (std::vector<int64_t>{0, 2, std::numeric_limits<int64_t>::max()}));
  EXPECT_EQ(values<std::vector<double>>(table, "top"), (std::vector<double>{1, 5, 0}));
  EXPECT_EQ(values<std::vector<double>>(table, "right"), (std::vector<double>{4, 8, 1}));
  EXPECT_EQ(texts(table), (std::vector<std::string>{"Größe", "", "x"}));

  const ColumnTable empty = index::block_columns({});
  EXPECT_EQ(empty.rows, 0u);
  EXPECT_EQ(values<TextColumn>(empty, "text").offsets, std::vector<int64_t>{0});
}

TEST(ColumnTable, CharactersCarryTheirBlock) {
  const text::BlockChars chars{
      {CharBBox{0, 1, 2, 3, 4, U'a'}, CharBBox{0, 1, 4, 3, 6, U'€'}},
      {},
      {CharBBox{3, 5, 6, 7, 8, char32_t{0xD800}}},  // not a scalar value
  };
  const ColumnTable table = index::char_columns(chars);
  EXPECT_EQ(table.rows, 3u);
  EXPECT_EQ(names(table),
            (std::vector<std::string>{"block", "page", "top", "left", "bottom", "right", "text"}));
  EXPECT_EQ(values<std::vector<int64_t>>(table, "block"), (std::vector<int64_t>{0, 0, 2}));
  EXPECT_EQ(values<std::vector<int64_t>>(table, "page"), (std::vector<int64_t>{0, 0, 3}));
  EXPECT_EQ(values<std::vector<double>>(table, "left"), (std::vector<double>{2, 4, 6}));
  EXPECT_EQ(texts(table), (std::vector<std::string>{"a", "€", "\uFFFD"}));
}

}  // namespace
}  // namespace tressa
