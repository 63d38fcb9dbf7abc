// The binary form of an index: exact round trips, and refusal of foreign,
// damaged, truncated and hostile inputs without a crash.
#include "index/index_serialization.h"

#include <gtest/gtest.h>

#include <zlib.h>
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <variant>

#include "index/text_block_index.h"

namespace tressa::index {
namespace {

// Builds a CharBBox field by field. A style of 0 refers to the first style interned in
// sample_styles.
text::CharBBox char_box(char32_t ch, uint64_t page, double top, double left, double bottom,
                        double right, uint32_t style = 0) {
  text::CharBBox c;
  c.ch = ch;
  c.page_index = page;
  c.top = top;
  c.left = left;
  c.bottom = bottom;
  c.right = right;
  c.style = style;
  return c;
}

// Three styles: a plain one, a bold italic one without a colour, one with a
// colour.
text::StyleTable sample_styles() {
  // Interned in order, so the indices are 0, 1 and 2. The third name is non-ASCII bytes, so names
  // are checked as raw bytes.
  text::StyleTable styles;
  styles.intern(text::StyleView{"Times-Roman", 10, text::StyleColor{0, 0, 0}});
  styles.intern(text::StyleView{"Times-BoldItalic", 12.5, std::nullopt, true, true});
  styles.intern(text::StyleView{"\xE6\x98\x8E\xE6\x9C\x9D", 9, text::StyleColor{0.2, 0.4, 1}});
  return styles;
}

// The third block's rectangle holds -0.0, NaN, 1e300 and -5, which only a bit-exact round trip
// keeps. The characters use style 1, kNoStyle, and page 3, which lies beyond the two page
// rectangles.
TextBlockIndex sample_index() {
  std::vector<text::TextBlock> blocks = {
      {"Caf\xC3\xA9", 0, {10, 20, 22, 50}, text::TextDirection::kLeftToRight, 0},
      {"\xE4\xB8\xAD", 0, {10, 55, 22, 70}, text::TextDirection::kTopToBottom, 2},
      {"", 1, {-0.0, std::numeric_limits<double>::quiet_NaN(), 1e300, -5}},
  };
  text::BlockChars chars = {
      {char_box('C', 0, 10, 20, 22, 28), char_box('a', 0, 10, 28, 22, 35, 1),
       char_box('f', 0, 11, 35, 21, 40, 1), char_box(U'\u00E9', 0, 10, 41, 22, 50, text::kNoStyle)},
      {char_box(U'\u4E2D', 3, 10, 55, 22, 70, 2)},
      {},
  };
  return TextBlockIndex::new_with_chars_and_page_rects(std::move(blocks), std::move(chars),
                                                       {{0, 0, 792, 612}, {792, 0, 1584, 612}},
                                                       sample_styles());
}

DocumentDiagnostics sample_diagnostics() { return {{1, 7}, true, false}; }

// Drops the last four bytes (the stored checksum), computes zlib's crc32 over the rest and appends
// it low byte first. An edited body then passes the checksum and reaches the later checks. The
// input needs at least four bytes.
std::string with_crc(std::string bytes) {
  bytes.resize(bytes.size() - 4);
  uint32_t crc = static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((crc >> (8 * i)) & 0xFF));
  return bytes;
}

bool same_bits(double a, double b) {
  // Comparing bit patterns makes NaN equal to itself and keeps -0.0 apart from 0.0, both of which
  // == would get wrong.
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

void expect_same_rect(const geometry::Rectangle& a, const geometry::Rectangle& b) {
  EXPECT_TRUE(same_bits(a.top, b.top) && same_bits(a.left, b.left) &&
              same_bits(a.bottom, b.bottom) && same_bits(a.right, b.right));
}

TEST(IndexSerialization, RoundTripsExactly) {
  TextBlockIndex index = sample_index();
  auto result = deserialize_index(serialize_index(index, sample_diagnostics()));
  ASSERT_TRUE(std::holds_alternative<IndexContent>(result));
  const IndexContent& content = std::get<IndexContent>(result);
  EXPECT_EQ(content.diagnostics, sample_diagnostics());
  // Styles must come back in the same order, so style indices stored in blocks and characters keep
  // their meaning.
  EXPECT_TRUE(std::ranges::equal(content.styles.styles(), sample_styles().styles()));
  ASSERT_EQ(content.page_rects.size(), 2u);
  for (size_t i = 0; i < 2; ++i) expect_same_rect(content.page_rects[i], index.page_rects()[i]);
  ASSERT_EQ(content.blocks.size(), index.block_count());
  ASSERT_TRUE(content.chars.has_value());
  for (size_t i = 0; i < content.blocks.size(); ++i) {
    EXPECT_EQ(content.blocks[i].text, index.block(i).text);
    EXPECT_EQ(content.blocks[i].page_index, index.block(i).page_index);
    EXPECT_EQ(content.blocks[i].direction, index.block(i).direction);
    EXPECT_EQ(content.blocks[i].style, index.block(i).style);
    expect_same_rect(content.blocks[i].rect, index.block(i).rect);
    const auto& expected = index.block_chars()->block(i);
    const std::vector<text::CharBBox> got = content.chars->block(i);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
      const text::CharBBox& c = got[k];
      EXPECT_EQ(c.ch, expected[k].ch);
      EXPECT_EQ(c.page_index, expected[k].page_index);
      EXPECT_EQ(c.style, expected[k].style);
      expect_same_rect({c.top, c.left, c.bottom, c.right},
                       {expected[k].top, expected[k].left, expected[k].bottom, expected[k].right});
    }
  }
}

TEST(IndexSerialization, IndexWithoutCharacterBoxes) {
  // With a null character store, the read-back content has no chars at all rather than empty
  // lists.
  TextBlockIndex index = TextBlockIndex::from_parts({{"a", 0, {0, 0, 1, 1}}}, nullptr, {});
  auto result = deserialize_index(serialize_index(index, {}));
  ASSERT_TRUE(std::holds_alternative<IndexContent>(result));
  EXPECT_FALSE(std::get<IndexContent>(result).chars.has_value());
  EXPECT_EQ(std::get<IndexContent>(result).blocks.size(), 1u);
}

TEST(IndexSerialization, CharacterListRoundTripsWithTheStylesItUses) {
  const std::vector<text::CharBBox> chars = {char_box('x', 2, 1, 2, 3, 4, 2),
                                             char_box(0x10FFFF, 5, 1, 4, 3, 9, 1)};
  const text::StyleTable styles = sample_styles();
  // The last argument 2 is read back as block_style, renumbered to 0 because it is the first style
  // used. Character 1's style 1 becomes 1, so only two of the three styles are written.
  const std::string bytes = serialize_char_boxes(chars, 2, {1, 2, 3, 9}, styles, 2);
  auto result = deserialize_char_boxes(bytes);
  ASSERT_TRUE(std::holds_alternative<CharBoxes>(result));
  const CharBoxes& back = std::get<CharBoxes>(result);
  ASSERT_EQ(back.chars.size(), 2u);
  EXPECT_EQ(back.chars[1].ch, char32_t{0x10FFFF});
  EXPECT_EQ(back.chars[1].page_index, 5u);
  EXPECT_EQ(back.chars[1].right, 9);
  // Only the styles used, numbered by first use (the block's first).
  ASSERT_EQ(back.styles.size(), 2u);
  EXPECT_EQ(back.block_style, 0u);
  EXPECT_EQ(back.chars[0].style, 0u);
  EXPECT_EQ(back.chars[1].style, 1u);
  EXPECT_EQ(*back.styles.find(0), *styles.find(2));
  EXPECT_EQ(*back.styles.find(1), *styles.find(1));
  // Without styles, every index reads as unknown.
  auto plain = deserialize_char_boxes(serialize_char_boxes(chars, 2, {}, text::StyleTable{}));
  ASSERT_TRUE(std::holds_alternative<CharBoxes>(plain));
  EXPECT_EQ(std::get<CharBoxes>(plain).chars[0].style, text::kNoStyle);
  EXPECT_EQ(std::get<CharBoxes>(plain).block_style, text::kNoStyle);
  // One form is not read as the other.
  EXPECT_TRUE(std::holds_alternative<IndexFormatError>(deserialize_index(bytes)));
}

TEST(IndexSerialization, RefusesStylesPastTheTableAndDamagedNames) {
  // Style 3 is one past the three-entry table, and writing it must produce bytes that reading
  // refuses.
  std::vector<text::TextBlock> blocks = {
      {"a", 0, {0, 0, 1, 1}, text::TextDirection::kLeftToRight, 3}};
  const TextBlockIndex past =
      TextBlockIndex::new_with_chars_and_page_rects(blocks, {{}}, {}, sample_styles());
  EXPECT_TRUE(
      std::holds_alternative<IndexFormatError>(deserialize_index(serialize_index(past, {}))));
  blocks[0].style = 2;
  // Here the block's style is in range, but the character's style 7 is not.
  const text::BlockChars chars = {{char_box('a', 0, 0, 0, 1, 1, 7)}};
  const TextBlockIndex char_past =
      TextBlockIndex::new_with_chars_and_page_rects(blocks, chars, {}, sample_styles());
  EXPECT_TRUE(
      std::holds_alternative<IndexFormatError>(deserialize_index(serialize_index(char_past, {}))));
  // A name that is not UTF-8 (the table's names are, so write one by hand).
  const text::BlockChars named = {{char_box('a', 0, 0, 0, 1, 1, 2)}};
  std::string good = serialize_index(
      TextBlockIndex::new_with_chars_and_page_rects(blocks, named, {}, sample_styles()), {});
  ASSERT_TRUE(std::holds_alternative<IndexContent>(deserialize_index(good)));
  const size_t name = good.find("Times-Roman");
  ASSERT_NE(name, std::string::npos);
  // Only the first byte of a stored name changes, and with_crc fixes the checksum, so the refusal
  // comes from the name check alone.
  good[name] = '\xFF';
  EXPECT_TRUE(std::holds_alternative<IndexFormatError>(deserialize_index(with_crc(good))));
}

TEST(IndexSerialization, RefusesForeignAndOtherVersions) {
  const std::string good = serialize_index(sample_index(), sample_diagnostics());
  std::string version = good;
  // Offset 8 holds the version. The error message must name the version it found.
  version[8] = 1;  // before styles
  auto result = deserialize_index(with_crc(version));
  ASSERT_TRUE(std::holds_alternative<IndexFormatError>(result));
  EXPECT_NE(std::get<IndexFormatError>(result).message.find("version 1"), std::string::npos);
  // An empty input, a short one, an all-zero one, and a valid index behind a prefix are all
  // refused.
  for (std::string foreign : {std::string(), std::string("TRESSAIX"), std::string(100, '\0'),
                              std::string("%PDF-1.7\n") + good}) {
    EXPECT_TRUE(std::holds_alternative<IndexFormatError>(deserialize_index(foreign)));
  }
  std::string flags = good;
  // Byte 12 set to 3 must be refused even with a matching checksum.
  flags[12] = 3;
  EXPECT_TRUE(std::holds_alternative<IndexFormatError>(deserialize_index(with_crc(flags))));
}

// Every truncation, and every byte changed with the checksum made to match,
// is either refused or read as some index; nothing crashes or over-allocates.
TEST(IndexSerialization, HostileInputsNeverCrash) {
  const std::string good = serialize_index(sample_index(), sample_diagnostics());
  // Every strict prefix is refused. When the cut leaves room, the prefix is also padded with four
  // bytes and given a true checksum, so the cut body itself is what gets refused.
  for (size_t n = 0; n < good.size(); ++n) {
    EXPECT_TRUE(std::holds_alternative<IndexFormatError>(deserialize_index(good.substr(0, n))));
    if (n + 4 < good.size()) {  // the body cut short, with a checksum that matches
      EXPECT_TRUE(std::holds_alternative<IndexFormatError>(
          deserialize_index(with_crc(good.substr(0, n) + std::string(4, '\0')))));
    }
  }
  // A fixed seed keeps the fifth, random byte value the same on every run.
  std::mt19937 rng(12345);
  // Positions run from 16 up to just before the checksum. Each mutation is read once as it is,
  // which usually fails on the checksum, and once with the checksum fixed. Only the absence of a
  // crash is checked.
  for (size_t position = 16; position + 4 < good.size(); ++position) {
    for (int value : {0x00, 0x7F, 0x80, 0xFF, static_cast<int>(rng() & 0xFF)}) {
      std::string mutated = good;
      mutated[position] = static_cast<char>(value);
      (void)deserialize_index(mutated);  // checksum mismatch or the same bytes
      (void)deserialize_index(with_crc(mutated));
    }
  }
  // Counts claiming far more than the input holds.
  std::string huge = good;
  // Eight 0xFF bytes from offset 16 give a count near 2^64. The reader must refuse it rather than
  // try to allocate that much.
  for (int i = 0; i < 8; ++i) huge[16 + i] = '\xFF';
  EXPECT_TRUE(std::holds_alternative<IndexFormatError>(deserialize_index(with_crc(huge))));
}

}  // namespace
}  // namespace tressa::index
