#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <variant>

#include "index/page_layout.h"
#include "index/regex_cache.h"
#include "index/text_block_index.h"
#include "testing/text_blocks.h"

namespace tressa {
namespace {

using index::RegexError;
using index::RegexMatch;
using index::TextBlockIndex;
using testing::index_without_boxes;
using testing::make_block;
using text::TextBlock;

std::vector<RegexMatch> matches(TextBlockIndex& index, std::string_view pattern) {
  auto result = index.search_regex_indices(pattern);
  if (auto* error = std::get_if<RegexError>(&result)) {
    ADD_FAILURE() << pattern << ": " << error->message;
    return {};
  }
  return std::get<std::vector<RegexMatch>>(result);
}

bool exists(TextBlockIndex& index, std::string_view pattern) {
  auto result = index.search_regex_exists(pattern);
  if (auto* error = std::get_if<RegexError>(&result)) {
    ADD_FAILURE() << pattern << ": " << error->message;
    return false;
  }
  return std::get<bool>(result);
}

// The text of an index holding `blocks`.
std::string layout(std::vector<TextBlock> blocks) {
  TextBlockIndex index = index_without_boxes(std::move(blocks));
  return index.text();
}

TEST(PageLayout, DocumentTextJoinsPagesLinesAndBlocks) {
  EXPECT_EQ(layout({}), "");
  EXPECT_EQ(layout({make_block("b", 0, 20, 10, 30, 1), make_block("a", 0, 0, 10, 10, 1),
                    make_block("a", 0, 0, 10, 10, 0), make_block("b", 0, 20, 10, 30, 0)}),
            "a b\na b\n");
  // Pages without blocks leave no trace; empty texts still get separators.
  EXPECT_EQ(layout({make_block("x", 0, 0, 10, 10, 7), make_block("", 0, 20, 10, 30, 7),
                    make_block("y", 0, 40, 10, 50, 7)}),
            "x  y\n");
}

TEST(PageLayout, LinesFollowBandRatioAndMedianRules) {
  // Slightly offset blocks share a line, in left-to-right order.
  EXPECT_EQ(layout({make_block("42.00", 101, 60, 111, 90), make_block("Total", 100, 10, 110, 50)}),
            "Total 42.00\n");
  // A block three times taller than the line's band: ratio 10/30 < 0.8.
  EXPECT_EQ(layout({make_block("small", 0, 0, 10, 10), make_block("tall", 0, 20, 30, 30)}),
            "small\ntall\n");
  // Inside the band, but less than two thirds of the median height.
  EXPECT_EQ(layout({make_block("big", 0, 0, 30, 10), make_block("tiny", 5, 20, 24, 30)}),
            "big\ntiny\n");
  EXPECT_EQ(layout({make_block("big", 0, 0, 30, 10), make_block("fits", 5, 20, 25, 30)}),
            "big fits\n");
  // Lines sort by their top; a block below the first line's band opens a line.
  EXPECT_EQ(layout({make_block("c", 20, 0, 30, 10), make_block("a", 0, 50, 10, 60),
                    make_block("b", 0, 0, 10, 10)}),
            "b a\nc\n");
  // Zero-height blocks always open their own line.
  EXPECT_EQ(layout({make_block("a", 0, 0, 10, 10), make_block("flat", 5, 20, 5, 30)}), "a\nflat\n");
}

TEST(PageLayout, PrefersTheBestRatioThenTheNearestBand) {
  // x (7..17) overlaps A (0..10) by 3 of 10 and B (8..18) by 9 of 10.
  EXPECT_EQ(layout({make_block("A", 0, 0, 10, 10), make_block("B", 8, 100, 18, 110),
                    make_block("x", 7, 200, 17, 210)}),
            "A\nB x\n");
  // r (5..15) overlaps A (0..14) and B (5..14) both by 9 of 10; B's band
  // starts nearer. B (9 high) stays off A's line: A's median 14 > 1.5 × 9.
  EXPECT_EQ(layout({make_block("A", 0, 0, 14, 10), make_block("B", 5, 100, 14, 110),
                    make_block("r", 5, 200, 15, 210)}),
            "A\nB r\n");
}

TEST(PageLayout, EqualCornersKeepCreationOrder) {
  // Line A opens at (0, 50) and line B at (0, 60); later members lower both
  // corners to (0, 10).
  std::vector<TextBlock> blocks = {
      make_block("A", 0, 50, 10, 60),
      make_block("B", 0, 60, 30, 70),
      make_block("a", 1, 10, 11, 20),
      make_block("b", 2, 10, 32, 20),
  };
  EXPECT_EQ(layout(blocks), "a A\nb B\n");
}

TextBlock turned_block(std::string text, double top, double left, double bottom, double right,
                       text::TextDirection direction) {
  TextBlock b = make_block(std::move(text), top, left, bottom, right);
  b.direction = direction;
  return b;
}

// Blocks that run down, up or upside down on the displayed page form lines
// along their direction: columns read top to bottom follow each other from
// right to left, columns read bottom to top from left to right, and
// upside-down lines from the bottom up. Left-to-right lines come first.
TEST(PageLayout, LinesFollowTheDirectionOfTheirBlocks) {
  using text::TextDirection;
  constexpr TextDirection kDown = TextDirection::kTopToBottom;
  constexpr TextDirection kUp = TextDirection::kBottomToTop;
  constexpr TextDirection kFlipped = TextDirection::kRightToLeft;
  const struct {
    std::vector<TextBlock> blocks;
    std::string text;
  } cases[] = {
      {{turned_block("c", 0, 80, 10, 90, kDown), turned_block("b", 20, 100, 30, 110, kDown),
        turned_block("a", 0, 100, 10, 110, kDown), turned_block("d", 15, 81, 25, 91, kDown)},
       "a b\nc d\n"},
      // A column far shorter than the column band it lies in is its own line.
      {{turned_block("a", 0, 100, 10, 130, kDown), turned_block("b", 20, 110, 30, 120, kDown)},
       "a\nb\n"},
      {{turned_block("b", 30, 0, 40, 10, kUp), turned_block("c", 50, 20, 60, 30, kUp),
        turned_block("a", 50, 0, 60, 10, kUp)},
       "a b\nc\n"},
      {{turned_block("c", 30, 50, 40, 60, kFlipped), turned_block("b", 50, 30, 60, 40, kFlipped),
        turned_block("a", 50, 50, 60, 60, kFlipped)},
       "a b\nc\n"},
      // Directions never share a line, even on the same band.
      {{turned_block("v", 0, 0, 30, 10, kDown), make_block("x", 100, 0, 110, 10),
        make_block("y", 0, 20, 30, 30), turned_block("u", 0, 40, 30, 50, kUp)},
       "y\nx\nv\nu\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(layout(c.blocks), c.text);

  // A match runs down a column, across its blocks.
  TextBlockIndex index = index_without_boxes({turned_block("BAIN", 40, 100, 70, 110, kDown),
                                              turned_block("JOHN", 0, 100, 35, 110, kDown)});
  EXPECT_EQ(index.text(), "JOHN BAIN\n");
  ASSERT_EQ(matches(index, "john bain").size(), 1u);
  EXPECT_EQ(matches(index, "john bain")[0], (RegexMatch{1, 0}));
}

TEST(PageLayout, LowerMedianTracker) {
  index::LowerMedianTracker t;
  t.insert(5);
  EXPECT_EQ(t.median(), 5);
  t.insert(1);
  EXPECT_EQ(t.median(), 1);
  t.insert(9);
  EXPECT_EQ(t.median(), 5);
  t.insert(7);
  EXPECT_EQ(t.median(), 5);
  t.insert(8);
  EXPECT_EQ(t.median(), 7);
}

TEST(PageLayout, SpansCoverEachNonEmptyBlockText) {
  TextBlockIndex index =
      index_without_boxes({make_block("bb", 0, 20, 10, 30), make_block("", 0, 40, 10, 50),
                           make_block("a", 0, 0, 10, 10)});
  const index::RegexPageIndex& page = index.regex_index().pages.at(0);
  EXPECT_EQ(page.text, "a bb ");
  ASSERT_EQ(page.spans.size(), 2u);
  EXPECT_EQ(page.spans[0].block, 2u);
  EXPECT_EQ(page.spans[1].start, 2u);
  EXPECT_EQ(page.spans[1].end, 4u);
  EXPECT_EQ(page.spans[1].block, 0u);
}

TEST(RegexSearch, MatchesMapToTheBlocksTheyTouch) {
  TextBlockIndex index = index_without_boxes(
      {make_block("Total", 100, 10, 110, 50), make_block("42.00", 101, 60, 111, 90),
       make_block("due", 200, 10, 210, 50), make_block("later", 200, 60, 210, 90, 1)});
  EXPECT_EQ(matches(index, "total\\s+42"), (std::vector<RegexMatch>{{0, 1}}));
  EXPECT_EQ(matches(index, "(?-i)total"), (std::vector<RegexMatch>{}));
  EXPECT_EQ(matches(index, "a"), (std::vector<RegexMatch>{{0}, {3}}));  // one per page
  EXPECT_EQ(matches(index, "00\\s+due"), (std::vector<RegexMatch>{{1, 2}}));
  EXPECT_EQ(matches(index, "^due"), (std::vector<RegexMatch>{}));  // not multi-line
  EXPECT_EQ(matches(index, "(?m)^due"), (std::vector<RegexMatch>{{2}}));
  EXPECT_EQ(matches(index, "later$"), (std::vector<RegexMatch>{{3}}));
  EXPECT_EQ(matches(index, "\\d+"), (std::vector<RegexMatch>{{1}, {1}}));
  EXPECT_EQ(index.text(), "Total 42.00\ndue\nlater\n");
}

TEST(RegexSearch, EmptyAndSeparatorOnlyMatches) {
  TextBlockIndex index =
      index_without_boxes({make_block("ab", 0, 0, 10, 10), make_block("xx", 0, 20, 10, 30)});
  EXPECT_EQ(matches(index, "x*"), (std::vector<RegexMatch>{{1}}));
  // Empty alternative preferred at every position: nothing but empty matches.
  EXPECT_EQ(matches(index, "(?:|ab)"), (std::vector<RegexMatch>{}));

  TextBlockIndex fresh =
      index_without_boxes({make_block("a", 0, 0, 10, 10), make_block("b", 0, 20, 10, 30)});
  EXPECT_TRUE(exists(fresh, " "));
  EXPECT_EQ(matches(fresh, " "), (std::vector<RegexMatch>{}));
  EXPECT_FALSE(exists(fresh, " "));  // answered from the cached empty list
  EXPECT_TRUE(exists(fresh, "A"));
  EXPECT_FALSE(exists(fresh, "z"));
  EXPECT_NE(fresh.regex_match_cache().find("z"), nullptr);
  EXPECT_EQ(fresh.regex_match_cache().find("A"), nullptr);
}

TEST(RegexSearch, RejectedPatternsReturnTheEngineErrorAndAreNotCached) {
  TextBlockIndex index = index_without_boxes({make_block("aa", 0, 0, 10, 10)});
  for (const char* pattern : {"(a)\\1", "(?=a)", "(", "a{2,1}"}) {
    auto result = index.search_regex_indices(pattern);
    ASSERT_TRUE(std::holds_alternative<RegexError>(result)) << pattern;
    EXPECT_FALSE(std::get<RegexError>(result).message.empty());
    EXPECT_TRUE(std::holds_alternative<RegexError>(index.search_regex_exists(pattern)));
    EXPECT_EQ(index.regex_match_cache().find(pattern), nullptr);
  }
  // The message quotes the caller's pattern, not its rewritten form.
  auto result = index::compiled_regex("(\\d");
  ASSERT_TRUE(std::holds_alternative<RegexError>(result));
  EXPECT_EQ(std::get<RegexError>(result).message, "missing ): (\\d");
}

TEST(RegexSearch, MatchCacheEvictsByInsertionOrder) {
  TextBlockIndex index = index_without_boxes({make_block("a1", 0, 0, 10, 10)});
  matches(index, "p0");
  for (int i = 1; i < 128; ++i) {
    matches(index, "p" + std::to_string(i));
    matches(index, "p0");  // a hit does not refresh
  }
  EXPECT_EQ(index.regex_match_cache().size(), 128u);
  EXPECT_NE(index.regex_match_cache().find("p0"), nullptr);
  matches(index, "a");
  EXPECT_EQ(index.regex_match_cache().find("p0"), nullptr);
  EXPECT_NE(index.regex_match_cache().find("p1"), nullptr);
  EXPECT_EQ(*index.regex_match_cache().find("a"), (std::vector<RegexMatch>{{0}}));
}

TEST(CompiledRegexCache, SharesCompiledExpressionsAndEvictsTheOldest) {
  auto compile = [](const std::string& p) {
    return std::get<index::CompiledRegex>(index::compiled_regex(p));
  };
  auto name = [](int i) { return "evict-test-" + std::to_string(i); };
  const index::CompiledRegex first = compile(name(0));
  EXPECT_EQ(compile(name(0)).get(), first.get());
  const index::CompiledRegex second = compile(name(1));
  for (int i = 2; i <= 256; ++i) compile(name(i));
  const index::CompiledRegex again = compile(name(0));  // evicted, compiled anew
  EXPECT_NE(again.get(), first.get());
  EXPECT_TRUE(RE2::FullMatch(name(0), *again));
  EXPECT_NE(compile(name(1)).get(), second.get());  // re-inserting 0 evicted 1
  EXPECT_EQ(compile(name(1)).get(), compile(name(1)).get());
}

TEST(CompiledRegexCache, IsSafeToShareBetweenThreads) {
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&failures, t] {
      for (int i = 0; i < 600; ++i) {
        const std::string pattern = "thread-" + std::to_string((i * (t + 1)) % 300) + "\\d";
        auto compiled = index::compiled_regex(pattern);
        const auto* re = std::get_if<index::CompiledRegex>(&compiled);
        if (re == nullptr ||
            !RE2::PartialMatch(pattern.substr(0, pattern.size() - 2) + "7", **re)) {
          ++failures;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
}

struct UnicodeCase {
  const char* pattern;
  const char* text;
  bool full_match;
};

TEST(CompiledRegexCache, PerlClassesAreUnicodeAware) {
  const UnicodeCase cases[] = {
      {"\\d", "\xD9\xA3", true},  // ARABIC-INDIC DIGIT THREE
      {"\\D", "\xD9\xA3", false},
      {"\\w+", "\xC3\xA9t\xC3\xA9_9", true},  // été_9
      {"\\W", "\xC3\xA9", false},
      {"\\W", "!", true},
      {"\\s", "\xC2\xA0", true},      // NO-BREAK SPACE
      {"\\s", "\xE3\x80\x80", true},  // IDEOGRAPHIC SPACE
      {"\\s", "\x0B", true},
      {"\\S", "\xE3\x80\x80", false},
      {"[\\d]", "\xD9\xA3", true},
      {"[x\\w]", "\xC3\x9F", true},  // ß
      {"[\\s]", "\xC2\xA0", true},
      {"[^\\S\\n]", "\xC2\xA0", true},  // white space except line feed
      {"[^\\S\\n]", "\n", false},
      {"[^\\S\\n]", "a", false},
      {"[\\W_]", "_", true},
      {"[\\W_]", "\xC3\xA9", false},
      {"[\\S]", "\xE4\xB8\xAD", true},  // 中
      {"[\\D]", "a", true},
      {"[]\\d]", "]", true},
      {"[[:alpha:]\\d]", "\xD9\xA3", true},
      {"\\\\d", "\\d", true},  // an escaped backslash stays literal
      {"\\Q\\d\\E", "\\d", true},
      {"\\d", "d", false},
      {"CAF\xC3\x89", "caf\xC3\xA9", true},  // case-insensitive beyond ASCII
  };
  for (const UnicodeCase& c : cases) {
    auto compiled = index::compiled_regex(c.pattern);
    ASSERT_TRUE(std::holds_alternative<index::CompiledRegex>(compiled)) << c.pattern;
    EXPECT_EQ(RE2::FullMatch(c.text, *std::get<index::CompiledRegex>(compiled)), c.full_match)
        << c.pattern << " on " << c.text;
  }
  EXPECT_EQ(index::with_unicode_perl_classes("a\\d+\\\\s\\b"), "a\\p{Nd}+\\\\s\\b");
  // Spelled-out negated classes are bounded.
  std::string many;
  for (int i = 0; i < 2000; ++i) many += "[\\W]";
  EXPECT_EQ(index::with_unicode_perl_classes(many), std::nullopt);
  auto too_large = index::compiled_regex(many);
  ASSERT_TRUE(std::holds_alternative<RegexError>(too_large));
  EXPECT_EQ(std::get<RegexError>(too_large).message, "pattern too large - compile failed");
}

}  // namespace
}  // namespace tressa
