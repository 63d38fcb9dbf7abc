#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "text/block_accumulator.h"

namespace tressa::text {
using namespace tressa::base;
using namespace tressa::geometry;
namespace {

// One shown glyph: character, box (min x, min y, max x, max y), Tf size, page.
struct Glyph {
  char32_t ch;
  double min_x, min_y, max_x, max_y;
  double size = 10;
  uint64_t page = 0;
};

// A glyph of width 5 and height 10 with its left edge at x.
Glyph at(char32_t ch, double x, double y = 0, double height = 10) {
  return Glyph{ch, x, y, x + 5, y + height};
}

// Glyphs of a word set without gaps from x.
std::vector<Glyph> word(std::u32string_view text, double x) {
  std::vector<Glyph> out;
  for (char32_t c : text) {
    out.push_back(at(c, x));
    x += 5;
  }
  return out;
}

PageChar char_of(const Glyph& g) {
  return PageChar{g.page, Rect{g.min_x, g.min_y, g.max_x, g.max_y}, g.ch};
}

PageText run(const std::vector<Glyph>& glyphs, bool collect = false,
             TextDirection direction = TextDirection::kLeftToRight) {
  BlockAccumulator acc(collect);
  for (const Glyph& g : glyphs) {
    acc.add_char(g.size, char_of(g), direction);
  }
  return acc.finish();
}

std::vector<std::string> texts(const std::vector<Glyph>& glyphs,
                               TextDirection direction = TextDirection::kLeftToRight) {
  std::vector<std::string> out;
  for (const PageBlock& b : run(glyphs, false, direction).blocks) out.push_back(b.text);
  return out;
}

// Glyphs laid out as left-to-right text, turned on the page so that they
// advance in `direction` (the reverse of the reading frame).
std::vector<Glyph> turned(std::vector<Glyph> glyphs, TextDirection direction) {
  for (Glyph& g : glyphs) {
    const Rect r =
        quarter_turned(Rect{g.min_x, g.min_y, g.max_x, g.max_y}, -static_cast<int>(direction));
    g.min_x = r.min_x;
    g.min_y = r.min_y;
    g.max_x = r.max_x;
    g.max_y = r.max_y;
  }
  return glyphs;
}

using Texts = std::vector<std::string>;

TEST(BlockAccumulator, SpaceCharacterAndGapsSplitWords) {
  auto glyphs = word(U"ab", 0);
  glyphs.push_back(at(U' ', 10));
  for (const Glyph& g : word(U"cd", 15)) glyphs.push_back(g);
  EXPECT_EQ(texts(glyphs), (Texts{"ab", "cd"}));
  // Height 10: a gap above max(1.0, 0.5) ends the block.
  EXPECT_EQ(texts({at('a', 0), at('b', 5), at('c', 13), at('d', 18)}), (Texts{"ab", "cd"}));
  EXPECT_EQ(texts({at('a', 0), at('b', 6.0)}), (Texts{"ab"}));
  EXPECT_EQ(texts({at('a', 0), at('b', 6.01)}), (Texts{"a", "b"}));
}

TEST(BlockAccumulator, LowercaseToUppercaseWithSmallGap) {
  EXPECT_EQ(texts({at('a', 0), at('B', 5.6)}), (Texts{"a", "B"}));
  EXPECT_EQ(texts({at('a', 0), at('B', 5.4)}), (Texts{"aB"}));
  EXPECT_EQ(texts({at('A', 0), at('b', 5.6)}), (Texts{"Ab"}));
  EXPECT_EQ(texts({at('1', 0), at('B', 5.6)}), (Texts{"1B"}));
  // Beyond ASCII the Unicode case properties decide.
  EXPECT_EQ(texts({at(U'é', 0), at(U'Ж', 5.6)}), (Texts{"é", "Ж"}));
  EXPECT_EQ(texts({at(U'Ж', 0), at(U'ж', 5.6)}), (Texts{"Жж"}));
}

TEST(BlockAccumulator, OverlapJumpingBackEndsBlock) {
  EXPECT_EQ(texts({at('a', 0), at('b', -10)}), (Texts{"ab"}));  // gap -15 = -1.5 H
  EXPECT_EQ(texts({at('a', 0), at('b', -16)}), (Texts{"a", "b"}));
}

TEST(BlockAccumulator, VerticalOffsetAndHeightRatio) {
  const struct {
    Glyph second;
    size_t blocks;
  } cases[] = {
      {at('b', 5, -6), 2},       // 0.6 H below
      {at('b', 5, -4), 1},       // 0.4 H below
      {at('b', 5, 4, 6), 2},     // superscript at 60 % height, touching
      {at('b', 5, 0, 7.6), 1},   // ratio 0.76
      {at('b', 5, 0, 13.4), 1},  // ratio 1.34
      {at('b', 5, 0, 13.6), 2},  // ratio 1.36
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run({at('a', 0), c.second}).blocks.size(), c.blocks)
        << c.second.min_y << " " << c.second.max_y;
  }
}

// Text running down, up or upside down on the page forms the same words as
// left-to-right text, with every rule measured along its own advance.
TEST(BlockAccumulator, WordsFormAlongEachDirection) {
  std::vector<Glyph> gapped = word(U"ab", 0);
  for (const Glyph& g : word(U"cd", 13)) gapped.push_back(g);
  const struct {
    std::vector<Glyph> glyphs;
    Texts blocks;
  } cases[] = {
      {gapped, {"ab", "cd"}},                                    // a 3-unit gap
      {{at('a', 0), at('b', 5, -4), at('c', 10, -4)}, {"abc"}},  // 0.4 H off the line
      {{at('a', 0), at('b', 5, -6)}, {"a", "b"}},                // 0.6 H off the line
      {{at('a', 0), at('b', 5, 4, 6)}, {"a", "b"}},              // superscript
      {{at('a', 0), at('B', 5.6)}, {"a", "B"}},                  // wordWord
      {{at('a', 0), at('b', -16)}, {"a", "b"}},                  // jumped back
  };
  for (TextDirection d : {TextDirection::kLeftToRight, TextDirection::kTopToBottom,
                          TextDirection::kRightToLeft, TextDirection::kBottomToTop}) {
    for (const auto& c : cases) {
      PageText out = run(turned(c.glyphs, d), false, d);
      Texts got;
      for (const PageBlock& b : out.blocks) {
        got.push_back(b.text);
        EXPECT_EQ(b.direction, d);
      }
      EXPECT_EQ(got, c.blocks) << "direction " << static_cast<int>(d);
    }
  }
  // Read as left-to-right text, a word running down the page falls apart
  // into letters.
  EXPECT_EQ(texts(turned(word(U"abc", 0), TextDirection::kTopToBottom)), (Texts{"a", "b", "c"}));
}

TEST(BlockAccumulator, DirectionChangeEndsBlock) {
  // 'b' sits where it would continue the word, but advances downwards.
  BlockAccumulator acc(false);
  acc.add_char(10, char_of(at('a', 0)));
  acc.add_char(10, char_of(at('b', 5)), TextDirection::kTopToBottom);
  PageText out = acc.finish();
  ASSERT_EQ(out.blocks.size(), 2u);
  EXPECT_EQ(out.blocks[0].direction, TextDirection::kLeftToRight);
  EXPECT_EQ(out.blocks[1].direction, TextDirection::kTopToBottom);
}

TEST(BlockAccumulator, BlockBoxStaysInPageSpace) {
  // "ab" running up the page from (0, 0): glyphs 10 wide in x, 5 long in y.
  PageText out =
      run({Glyph{'a', -8, 0, 2, 5}, Glyph{'b', -8, 5, 2, 10}}, true, TextDirection::kBottomToTop);
  ASSERT_EQ(out.blocks.size(), 1u);
  EXPECT_EQ(out.blocks[0].box, (Rect{-8, 0, 2, 10}));
  EXPECT_EQ(out.chars.block(0)[1].box.min_y, 5);
}

TEST(BlockAccumulator, FontSizeChange) {
  auto with_size = [](double size) {
    Glyph b = at('b', 5);
    b.size = size;
    return texts({at('a', 0), b});
  };
  EXPECT_EQ(with_size(10.4), (Texts{"ab"}));
  EXPECT_EQ(with_size(10.6), (Texts{"a", "b"}));
  EXPECT_EQ(with_size(9.4), (Texts{"a", "b"}));
}

TEST(BlockAccumulator, NegativeFontSizeStillFormsWords) {
  std::vector<Glyph> glyphs = word(U"abc", 0);
  for (Glyph& g : glyphs) g.size = -10;
  EXPECT_EQ(texts(glyphs), (Texts{"abc"}));
  glyphs[2].size = -11;
  EXPECT_EQ(texts(glyphs), (Texts{"ab", "c"}));
}

TEST(BlockAccumulator, ZeroHeightGlyphTolerance) {
  const Glyph flat{'a', 0, 0, 5, 0};
  EXPECT_EQ(texts({flat, Glyph{'b', 5, 0, 10, 0}}), (Texts{"ab"}));
  EXPECT_EQ(texts({flat, Glyph{'b', 5.4, 0, 10, 0}}), (Texts{"ab"}));
  EXPECT_EQ(texts({flat, Glyph{'b', 5.6, 0, 10, 0}}), (Texts{"a", "b"}));
  EXPECT_EQ(texts({flat, Glyph{'b', 4.9, 0, 10, 0}}), (Texts{"a", "b"}));
  EXPECT_EQ(texts({flat, Glyph{'b', 5, 0.01, 10, 0.01}}), (Texts{"a", "b"}));
  // No height ratio against a zero-height predecessor.
  EXPECT_EQ(texts({flat, Glyph{'b', 5, 0, 10, 30}}), (Texts{"ab"}));
}

TEST(BlockAccumulator, RuleRunsAreDroppedShortOnesKept) {
  const struct {
    std::u32string text;
    Texts blocks;
  } cases[] = {
      {U"___", {}},      {U"-_-", {}},      {U"----------", {}}, {U"__", {"__"}}, {U"-", {"-"}},
      {U"a__", {"a__"}}, {U"_a_", {"_a_"}}, {U"—_—", {"—_—"}},  // dashes other than '-' count as
                                                                // text
  };
  for (const auto& c : cases) {
    EXPECT_EQ(texts(word(c.text, 0)), c.blocks);
  }
}

TEST(BlockAccumulator, UnicodeWhitespaceEndsBlocksAndIsNotStored) {
  for (char32_t space :
       {U'\t', U'\n', U' ', U'\u0085', U'\u00A0', U'\u2007', U'\u2028', U'\u202F', U'\u3000'}) {
    PageText out = run({at('a', 0), at(space, 5), at('b', 10)}, true);
    ASSERT_EQ(out.blocks.size(), 2u) << static_cast<uint32_t>(space);
    EXPECT_EQ(out.chars.block(0).size(), 1u);
    EXPECT_EQ(out.chars.block(1).size(), 1u);
  }
  // Zero-width space and other format characters are not White_Space.
  EXPECT_EQ(texts({at('a', 0), at(U'\u200B', 5), at('b', 10)}), (Texts{"a\u200Bb"}));
  // After whitespace the size is forgotten: a size change no longer matters.
  Glyph big = at('b', 10);
  big.size = 20;
  EXPECT_EQ(texts({at('a', 0), at(' ', 5), big}), (Texts{"a", "b"}));
}

size_t char_count(const PageText& text) {
  size_t n = 0;
  for (size_t i = 0; i < text.chars.size(); ++i) n += text.chars.block(i).size();
  return n;
}

TEST(BlockAccumulator, ControlCharactersNeverEnterABlock) {
  // C0, DEL and C1 characters that are not white space leave no trace: the
  // word around them stays one word, and no character is stored for them.
  for (char32_t control : {char32_t{0x00}, char32_t{0x07}, char32_t{0x1B}, char32_t{0x1F},
                           char32_t{0x7F}, char32_t{0x80}, char32_t{0x9F}}) {
    PageText out = run({at(control, 0), at('a', 0), at(control, 5), at('b', 5)}, true);
    ASSERT_EQ(out.blocks.size(), 1u) << static_cast<uint32_t>(control);
    EXPECT_EQ(out.blocks[0].text, "ab");
    EXPECT_EQ(out.chars.block(0).size(), 2u);
  }
  // The white-space ones separate words, as any white space does.
  for (char32_t space : {U'\t', U'\n', U'\r', U'\v', U'\f', U'\u0085'}) {
    EXPECT_EQ(texts({at('a', 0), at(space, 5), at('b', 10)}), (Texts{"a", "b"}));
  }
  // Just past the ranges: visible characters.
  EXPECT_EQ(texts({at(U' ', 0), at(U'~', 5), at(U'\u00A1', 10)}), (Texts{"~\u00A1"}));
}

// `glyphs` moved by (dx, dy).
std::vector<Glyph> moved(std::vector<Glyph> glyphs, double dx, double dy) {
  for (Glyph& g : glyphs) {
    g.min_x += dx;
    g.max_x += dx;
    g.min_y += dy;
    g.max_y += dy;
  }
  return glyphs;
}

// `first`, a space, then `second`.
std::vector<Glyph> then(std::vector<Glyph> first, const std::vector<Glyph>& second) {
  first.push_back(at(' ', 500));
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

TEST(BlockAccumulator, WordsDrawnAgainInPlaceAreOneWord) {
  // A word (20 wide, 10 high, or one letter 5 by 10) drawn again moved by
  // (dx, dy) as a word of its own: a copy covering half of the smaller box
  // (seven tenths for one letter) and less than half a character's advance
  // (5) off goes; a copy a whole character off shows beside the first.
  const struct {
    std::u32string_view text;
    double dx, dy;
    bool repeat;
  } cases[] = {
      {U"word", 0, 0, true},   {U"word", 0.96, 0, true}, {U"word", 1, 1, true},
      {U"word", -1, -1, true}, {U"word", 2.4, 0, true},  {U"word", 2.6, 0, false},
      {U"word", 0, 2.4, true}, {U"word", 0, 2.6, false}, {U"word", 20, 0, false},
      {U"a", 1.4, 0, true},    {U"a", 1.6, 0, false},    {U"a", 0, 2.4, true},
      {U"a", 0, 2.6, false},   {U"a", 1.3, 1.3, false},  {U"ab", 5, 0, false},
  };
  for (const auto& c : cases) {
    const auto glyphs = then(word(c.text, 0), moved(word(c.text, 0), c.dx, c.dy));
    EXPECT_EQ(run(glyphs).blocks.size(), c.repeat ? 1u : 2u)
        << std::string(c.text.begin(), c.text.end()) << " " << c.dx << ", " << c.dy;
  }
  // Only the same text repeats, and only at a similar size (within 1.5).
  EXPECT_EQ(texts(then(word(U"word", 0), word(U"ward", 0))), (Texts{"word", "ward"}));
  EXPECT_EQ(texts(then(word(U"wor", 0), word(U"word", 0))), (Texts{"wor", "word"}));
  EXPECT_EQ(texts({at('a', 0), at(' ', 20), at('a', 0, 0, 16)}), (Texts{"a", "a"}));
  EXPECT_EQ(texts({at('a', 0), at(' ', 20), at('a', 0, 0, 14)}), (Texts{"a"}));
  // Repeated letters and halves side by side are text.
  EXPECT_EQ(texts(word(U"hello", 0)), (Texts{"hello"}));
  EXPECT_EQ(texts(word(U"couscous", 0)), (Texts{"couscous"}));
  // A shadow a point off, drawn after the line, leaves the line once, narrow
  // letters and all (glyphs 1.5 or 5 wide).
  auto narrow = [](double x) {
    std::vector<Glyph> out;
    for (char32_t c : std::u32string_view(U"split")) {
      const double w = (c == 'l' || c == 'i' || c == 't') ? 1.5 : 5;
      out.push_back(Glyph{c, x, 0, x + w, 10});
      x += w;
    }
    return out;
  };
  EXPECT_EQ(texts(then(narrow(0), narrow(0.96))), (Texts{"split"}));
  // A copy that continues the open block ("NameName") is cut off.
  std::vector<Glyph> in_one_go = word(U"Name", 100);
  for (const Glyph& g : word(U"Name", 101.3)) in_one_go.push_back(g);
  PageText out = run(in_one_go, true);
  ASSERT_EQ(out.blocks.size(), 1u);
  EXPECT_EQ(out.blocks[0].text, "Name");
  EXPECT_EQ(out.blocks[0].box.min_x, 100);
  EXPECT_EQ(out.blocks[0].box.max_x, 120);
  EXPECT_EQ(out.chars.block(0).size(), 4u);
  // An unrelated earlier word whose letter lies under a later word's same
  // letter takes nothing from it: the later word stays whole.
  const auto the = moved(word(U"the", 0), 0, 0);
  const auto later = word(U"recapture", 0);  // its last 'e' at 40..45
  EXPECT_EQ(texts(then(moved(the, 30, 0), later)), (Texts{"the", "recapture"}));
  EXPECT_EQ(texts(then({at('e', 40)}, later)), (Texts{"e", "recapture"}));
  // Lines set closer than their glyph boxes are tall (a font whose boxes are
  // six times its size) are lines: the same mark opening two of them stays.
  EXPECT_EQ(texts({at('"', 0, 0, 61), at(' ', 20), at('"', 0, 12.9, 61)}), (Texts{"\"", "\""}));
  // (Without a space between, as one block: both characters stay.)
  EXPECT_EQ(texts({at('"', 0, 0, 61), at('"', 0, 12.9, 61)}), (Texts{"\"\""}));
  const std::vector<Glyph> tall_word = {Glyph{'E', 0, 0, 6.6, 61}, Glyph{'6', 6.6, 0, 13.2, 61}};
  EXPECT_EQ(texts(then(tall_word, moved(tall_word, 0, 12.9))), (Texts{"E6", "E6"}));
  // Vertical text repeats along its own direction.
  const auto column = then(word(U"word", 0), moved(word(U"word", 0), 0.96, 0.5));
  EXPECT_EQ(texts(turned(column, TextDirection::kTopToBottom), TextDirection::kTopToBottom),
            (Texts{"word"}));
  // Another page is another place; zero-area boxes are never repeats.
  Glyph other_page = at('a', 0);
  other_page.page = 1;
  EXPECT_EQ(run({at('a', 0), at(' ', 20), other_page}).blocks.size(), 2u);
  EXPECT_EQ(texts({Glyph{'i', 0, 0, 0, 10}, at(' ', 20), Glyph{'i', 0, 0, 0, 10}}),
            (Texts{"i", "i"}));
}

TEST(BlockAccumulator, GlyphsDrawnAgainStraightAfterThemselvesAreOneCharacter) {
  // Bold faked glyph by glyph, each glyph two or four times a fraction of a
  // point apart, leaves each letter once, the first drawn.
  for (int copies : {2, 4}) {
    std::vector<Glyph> glyphs;
    for (const Glyph& g : word(U"Test", 0)) {
      for (int i = 0; i < copies; ++i) glyphs.push_back(moved({g}, 0.2 * i, 0)[0]);
    }
    PageText out = run(glyphs, true);
    ASSERT_EQ(out.blocks.size(), 1u) << copies;
    EXPECT_EQ(out.blocks[0].text, "Test");
    EXPECT_EQ(out.blocks[0].box.min_x, 0);
    EXPECT_EQ(out.chars.block(0).size(), 4u);
  }
  // Only straight after itself: the same letter drawn back over an earlier
  // one with another character in between is text ("aba" over two places),
  // and so is one after a space.
  EXPECT_EQ(texts({at('a', 0), at('b', 5), at('a', 0.2)}), (Texts{"aba"}));
  EXPECT_EQ(texts({at('a', 0), at('a', 1.6)}), (Texts{"aa"}));  // 0.68 of the box
  EXPECT_EQ(texts({at('a', 0), at('a', 1.4)}), (Texts{"a"}));
  EXPECT_EQ(texts({at('a', 0), at('b', 0.2)}), (Texts{"ab"}));
  EXPECT_EQ(texts({at('a', 0), Glyph{'a', 0, 0, 11, 10}}), (Texts{"aa"}));
}

TEST(BlockAccumulator, ManyCopiesOfOneCharacterStayBounded) {
  // Thousands of 'a' in one spot and of one-letter words in a dense lattice
  // whose neighbours cover 0.6 of each other: each is compared with a
  // bounded number of earlier ones, and only true repeats go.
  std::vector<Glyph> glyphs;
  for (int i = 0; i < 5000; ++i) glyphs.push_back(at('a', 0));
  for (int i = 0; i < 60; ++i) {
    for (int j = 0; j < 60; ++j) {
      glyphs.push_back(at(' ', 0));
      glyphs.push_back(Glyph{'b', 100.0 + 2 * i, 4.0 * j, 105.0 + 2 * i, 4.0 * j + 10});
    }
  }
  EXPECT_EQ(char_count(run(glyphs, true)), 1u + 60 * 60);
}

TEST(BlockAccumulator, PageChangeEndsBlock) {
  Glyph next = at('b', 5);
  next.page = 1;
  PageText out = run({at('a', 0), next});
  ASSERT_EQ(out.blocks.size(), 2u);
  EXPECT_EQ(out.blocks[0].page_index, 0u);
  EXPECT_EQ(out.blocks[1].page_index, 1u);
}

TEST(BlockAccumulator, BoxesCharactersAndUtf8) {
  PageText out =
      run({Glyph{U'a', 0, 0, 5, 10}, Glyph{U'é', 5, -1, 10, 9}, Glyph{U'€', 10, 0, 15, 10},
           Glyph{U'😀', 15, 0, 20, 10}, Glyph{char32_t{0xD800}, 20, 0, 25, 10}},
          true);
  ASSERT_EQ(out.blocks.size(), 1u);
  const PageBlock& b = out.blocks[0];
  EXPECT_EQ(b.text, "aé€😀\uFFFD");
  EXPECT_EQ(b.box, (Rect{0, -1, 25, 10}));
  ASSERT_EQ(out.chars.size(), 1u);
  ASSERT_EQ(out.chars.block(0).size(), 5u);
  EXPECT_EQ(out.chars.block(0)[1].ch, U'é');
  EXPECT_EQ(out.chars.block(0)[3].box.min_x, 15);
}

TEST(BlockAccumulator, CharactersFollowKeptBlocksOnly) {
  std::vector<Glyph> glyphs = word(U"___", 0);
  glyphs.push_back(at(' ', 15));
  for (const Glyph& g : word(U"ok", 20)) glyphs.push_back(g);
  PageText collected = run(glyphs, true);
  ASSERT_EQ(collected.blocks.size(), 1u);
  ASSERT_EQ(collected.chars.size(), 1u);
  EXPECT_EQ(collected.chars.block(0).size(), 2u);
  EXPECT_EQ(collected.chars.block(0)[0].ch, U'o');
  PageText plain = run(glyphs, false);
  EXPECT_EQ(plain.blocks.size(), 1u);
  EXPECT_TRUE(plain.chars.empty());
}

TEST(BlockAccumulator, ExplicitFlushAndReuseAfterFinish) {
  BlockAccumulator acc(true);
  acc.add_char(10, char_of(at('a', 0)));
  acc.flush_current_text_block();
  acc.flush_current_text_block();  // nothing open: no empty block
  acc.add_char(10, char_of(at('b', 5)));
  PageText first = acc.finish();
  ASSERT_EQ(first.blocks.size(), 2u);
  EXPECT_EQ(first.chars.size(), 2u);
  acc.add_char(10, char_of(at('c', 50)));
  PageText second = acc.finish();
  ASSERT_EQ(second.blocks.size(), 1u);
  EXPECT_EQ(second.blocks[0].text, "c");
}

TEST(BlockAccumulator, NanBoxesAreCarriedWithoutTrouble) {
  const double nan = std::nan("");
  PageText out = run({at('a', 0), Glyph{'b', nan, nan, nan, nan}, at('c', 10)});
  size_t chars = 0;
  for (const PageBlock& b : out.blocks) chars += b.text.size();
  EXPECT_EQ(chars, 3u);
}

TextBlock block(std::string text, uint64_t page, double top, double left, double bottom,
                double right) {
  return TextBlock{std::move(text), page, Rectangle{top, left, bottom, right}};
}

TEST(DedupeExactBlocks, DropsLaterExactCopiesOnly) {
  std::vector<TextBlock> blocks = {
      block("a", 0, 0, 0, 10, 5),    block("a", 0, 0, 0, 10, 5),    // duplicate
      block("a", 0, 0, 1, 10, 5),                                   // other box
      block("a", 1, 0, 0, 10, 5),                                   // other page
      block("b", 0, 0, 0, 10, 5),                                   // other text
      block("a", 0, 10, 5, 0, 0),                                   // swapped edges: duplicate
      block("c", 0, 0, -0.0, 10, 5), block("c", 0, 0, 0.0, 10, 5),  // -0.0 == 0.0
  };
  std::vector<TextBlock> out = blocks;
  BlockChars none;
  dedupe_exact_blocks_with_chars(out, none);
  std::vector<std::string> kept;
  for (const TextBlock& b : out) kept.push_back(b.text + std::to_string(b.page_index));
  EXPECT_EQ(kept, (Texts{"a0", "a0", "a1", "b0", "c0"}));
  EXPECT_EQ(out[1].rect.left, 1);
}

TEST(DedupeExactBlocks, KeepsCharacterListsParallel) {
  std::vector<TextBlock> blocks = {block("x", 0, 0, 0, 1, 1), block("y", 0, 0, 0, 1, 1),
                                   block("x", 0, 0, 0, 1, 1), block("z", 0, 2, 2, 3, 3)};
  BlockChars chars;
  for (size_t i = 0; i < 4; ++i) {
    const CharBBox c{0, 0, 0, 0, 0, char32_t('0' + i)};
    chars.push_back(std::span(&c, 1));
  }
  dedupe_exact_blocks_with_chars(blocks, chars);
  ASSERT_EQ(blocks.size(), 3u);
  ASSERT_EQ(chars.size(), 3u);
  EXPECT_EQ(blocks[2].text, "z");
  EXPECT_EQ(chars.block(2)[0].ch, U'3');
  EXPECT_EQ(chars.block(1)[0].ch, U'1');
  // Without collected characters the list stays empty.
  BlockChars none;
  std::vector<TextBlock> again = {block("x", 0, 0, 0, 1, 1), block("x", 0, 0, 0, 1, 1)};
  dedupe_exact_blocks_with_chars(again, none);
  EXPECT_EQ(again.size(), 1u);
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace tressa::text
