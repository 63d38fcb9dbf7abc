// The style table: one entry per distinct style, the values it keeps, its
// capacity, and merging one table into another.
#include "text/char_style.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "text/block_accumulator.h"

namespace tressa::text {
namespace {

// With no color, bold or italic by default, each case below spells out only the field it changes.
StyleView view(std::string_view name, double size, std::optional<StyleColor> color = {},
               bool bold = false, bool italic = false) {
  return StyleView{name, size, color, bold, italic};
}

TEST(StyleTable, EqualStylesShareAnEntry) {
  StyleTable table;
  const uint32_t a = table.intern(view("Times", 10));
  EXPECT_EQ(table.intern(view("Times", 10)), a);
  const std::vector<uint32_t> others = {
      table.intern(view("Times", 11)), table.intern(view("Times", 10, StyleColor{0, 0, 0})),
      table.intern(view("Times", 10, {}, true)), table.intern(view("Times", 10, {}, false, true)),
      table.intern(view("Courier", 10))};
  // Each of these differs from the first style in only one of size, color, bold, italic or name,
  // and each gets the next index in order of first interning, 1 through 5.
  for (uint32_t i = 0; i < others.size(); ++i) EXPECT_EQ(others[i], i + 1);
  // Many styles: still found after the table grew.
  for (int i = 0; i < 1000; ++i) table.intern(view("Times", 20 + i));
  EXPECT_EQ(table.intern(view("Times", 11)), 1u);
  // Sizes 20 to 1019 took indices 6 to 1005, so size 500, at i = 480, has index 486.
  EXPECT_EQ(table.intern(view("Times", 500)), 6u + 480);
  EXPECT_EQ(table.size(), 1006u);
  // Neither kNoStyle nor an index equal to size() names an entry, so find returns null for both.
  EXPECT_EQ(table.find(kNoStyle), nullptr);
  EXPECT_EQ(table.find(1006), nullptr);
}

TEST(StyleTable, AFullTableFindsItsStylesAndGivesNewOnesNone) {
  // With capacity 2, a third distinct style gets kNoStyle, yet both stored styles are still found
  // and the size stays 2.
  StyleTable table(2);
  EXPECT_EQ(table.intern(view("A", 1)), 0u);
  EXPECT_EQ(table.intern(view("A", 2)), 1u);
  EXPECT_EQ(table.intern(view("A", 3)), kNoStyle);
  EXPECT_EQ(table.intern(view("A", 1)), 0u);
  EXPECT_EQ(table.size(), 2u);
}

TEST(StyleTable, ValuesAreKeptInTheirStoredForm) {
  StyleTable table;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    StyleView in;
    CharStyle out;
  };
  const std::string long_name(300, 'x');
  // Sizes are stored as absolute values rounded to two decimals, and NaN, infinity and 1e308
  // become 0. Invalid UTF-8 becomes U+FFFD, a long name is cut to kMaxStyleFontNameBytes, and
  // color components are clamped to 0..1 with NaN becoming 0.
  const Case cases[] = {
      {view("A", 9.996), {"A", 10}},
      {view("A", -12.344), {"A", 12.34}},
      {view("A", nan), {"A", 0}},
      {view("A", std::numeric_limits<double>::infinity()), {"A", 0}},
      {view("A", 1e308), {"A", 0}},
      {view("Bad\xFF", 1), {"Bad\xEF\xBF\xBD", 1}},
      {view(long_name, 1), {std::string(kMaxStyleFontNameBytes, 'x'), 1}},
      {view("A", 1, StyleColor{2, -1, nan}), {"A", 1, StyleColor{1, 0, 0}}},
  };
  for (const Case& c : cases) {
    const CharStyle* stored = table.find(table.intern(c.in));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(*stored, c.out) << c.in.font_name.substr(0, 10);
  }
  // A name is cut at a character boundary.
  std::string wide;
  while (wide.size() < kMaxStyleFontNameBytes + 10) wide += "\xE2\x82\xAC";
  const CharStyle* cut = table.find(table.intern(view(wide, 1)));
  EXPECT_LE(cut->font_name.size(), kMaxStyleFontNameBytes);
  EXPECT_TRUE(base::is_valid_utf8(cut->font_name));
}

TEST(StyleTable, MergingMapsIndicesAndRemapsBlocks) {
  StyleTable page;
  page.intern(view("B", 1));
  page.intern(view("A", 1));
  StyleTable into;
  into.intern(view("A", 1));
  // The returned vector gives, for each index in page, the matching index in into: B is new and
  // gets 1, and A matches the existing 0.
  const std::vector<uint32_t> mapping = merge_style_table(into, page);
  EXPECT_EQ(mapping, (std::vector<uint32_t>{1, 0}));
  EXPECT_EQ(into.size(), 2u);
  std::vector<TextBlock> blocks = {{"x", 0, {}, TextDirection::kLeftToRight, 0},
                                   {"y", 0, {}, TextDirection::kLeftToRight, kNoStyle}};
  BlockChars chars = {{CharBBox{0, 0, 0, 0, 0, U'x', 0}, CharBBox{0, 0, 0, 0, 0, U'x', 1}},
                      {CharBBox{0, 0, 0, 0, 0, U'y', 77}}};
  // Block styles and character styles are both rewritten through the mapping: 0 becomes 1, 1
  // becomes 0, kNoStyle stays kNoStyle, and 77 becomes kNoStyle.
  remap_block_styles(mapping, blocks, chars);
  EXPECT_EQ(blocks[0].style, 1u);
  EXPECT_EQ(blocks[1].style, kNoStyle);
  EXPECT_EQ(chars.block(0)[0].style, 1u);
  EXPECT_EQ(chars.block(0)[1].style, 0u);
  EXPECT_EQ(chars.block(1)[0].style, kNoStyle);  // past the table: unknown
}

}  // namespace
}  // namespace tressa::text
