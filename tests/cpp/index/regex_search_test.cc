#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "index/match_scanner.h"
#include "index/page_layout.h"
#include "index/regex_cache.h"
#include "index/text_block_index.h"
#include "testing/text_blocks.h"

namespace tressa {
namespace {

using index::RegexError;
using index::RegexMatch;
using index::TextBlockIndex;
using testing::index_with_boxes;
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

index::TextMatches text_matches(TextBlockIndex& index, std::string_view pattern,
                                bool case_sensitive = false) {
  auto result = index.regex_text_matches(pattern, case_sensitive);
  if (auto* error = std::get_if<RegexError>(&result)) {
    ADD_FAILURE() << pattern << ": " << error->message;
    return {};
  }
  return std::get<index::TextMatches>(std::move(result));
}

std::vector<std::string> matched_texts(TextBlockIndex& index, std::string_view pattern) {
  std::vector<std::string> out;
  for (const index::TextMatch& m : text_matches(index, pattern).matches) out.push_back(m.text);
  return out;
}

// One line of blocks with the given texts, 100 units apart.
TextBlockIndex line_of(const std::vector<std::string>& texts) {
  std::vector<TextBlock> blocks;
  for (size_t i = 0; i < texts.size(); ++i) {
    blocks.push_back(make_block(texts[i], 0, 100.0 * i, 10, 100.0 * i + 90));
  }
  return index_with_boxes(std::move(blocks));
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
  EXPECT_TRUE(RE2::FullMatch(name(0), again->re));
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
            !RE2::PartialMatch(pattern.substr(0, pattern.size() - 2) + "7", (*re)->re)) {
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
    EXPECT_EQ(RE2::FullMatch(c.text, std::get<index::CompiledRegex>(compiled)->re), c.full_match)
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

struct BoundaryCase {
  const char* pattern;
  std::vector<std::string> blocks;  // on one line
  std::vector<std::string> expected;
};

TEST(UnicodeWordBoundary, BoundariesTestUnicodeWordCharacters) {
  const BoundaryCase cases[] = {
      {"\\b\xC3\xBC\\w+",
       {"\xC3\x9Cn\xC3\xAF"
        "code"},
       {"\xC3\x9Cn\xC3\xAF"
        "code"}},  // Ünïcode
      // привет, alone and after a colon, but not inside приветствие
      {"\\b\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\\b",
       {"\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
        "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\xD1\x81\xD1\x82\xD0\xB2\xD0\xB8\xD0\xB5",
        "x:\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82!"},
       {"\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
        "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"}},
      // 中文 alone and before an ideographic full stop, not after 学
      {"\\b\xE4\xB8\xAD\xE6\x96\x87\\b",
       {"\xE4\xB8\xAD\xE6\x96\x87", "\xE5\xAD\xA6\xE4\xB8\xAD\xE6\x96\x87",
        "\xE4\xB8\xAD\xE6\x96\x87\xE3\x80\x82"},
       {"\xE4\xB8\xAD\xE6\x96\x87", "\xE4\xB8\xAD\xE6\x96\x87"}},
      // café next to punctuation and letters
      {"\\bcaf\xC3\xA9\\b", {"caf\xC3\xA9,", "caf\xC3\xA9s", "xcaf\xC3\xA9"}, {"caf\xC3\xA9"}},
      // é inside a word: after f in café, the second é of été
      {"\\B\xC3\xA9", {"caf\xC3\xA9", "\xC3\xA9t\xC3\xA9"}, {"\xC3\xA9", "\xC3\xA9"}},
      {"\\bfoo|foobar", {"xfoobar"}, {"foobar"}},
      {"(?-i)\\b\xC3\x9C",
       {"\xC3\xBC"
        "ber"},
       {}},
      {"\\b\\x{FC}BER\\b",
       {"\xC3\xBC"
        "ber"},
       {"\xC3\xBC"
        "ber"}},
      {"\\b\\p{Cyrillic}+\\b",
       {"abc\xD0\xBC\xD0\xB8\xD1\x80", "\xD0\xBC\xD0\xB8\xD1\x80"},
       {"\xD0\xBC\xD0\xB8\xD1\x80"}},
      {"\\b\\d+\\b", {"\xD9\xA3\xD9\xA4", "x\xD9\xA3"}, {"\xD9\xA3\xD9\xA4"}},  // ٣٤
      {"\\Q(\xC3\xA9)\\E\\b", {"(\xC3\xA9)x", "(\xC3\xA9)"}, {"(\xC3\xA9)"}},
      {"\\A\\b\xC3\xA9|\xC3\xA9\\b\\z", {"\xC3\xA9t\xC3\xA9"}, {"\xC3\xA9", "\xC3\xA9"}},
      {"\\b[^a-z]{2}", {"\xC3\xA9\xC3\xA9\xC3\xA9"}, {"\xC3\xA9\xC3\xA9"}},
  };
  for (const BoundaryCase& c : cases) {
    TextBlockIndex index = line_of(c.blocks);
    EXPECT_EQ(matched_texts(index, c.pattern), c.expected) << c.pattern;
  }
}

TEST(UnicodeWordBoundary, LinesAndLineFeedsKeepTheirMeaning) {
  TextBlockIndex index = index_with_boxes(
      {make_block("\xC3\xA9t\xC3\xA9", 0, 0, 10, 30), make_block("ici", 0, 40, 10, 60),
       make_block("\xC3\xA7\xC3\xA0", 20, 0, 30, 20), make_block("va", 20, 30, 30, 50)});
  ASSERT_EQ(index.text(), "\xC3\xA9t\xC3\xA9 ici\n\xC3\xA7\xC3\xA0 va\n");
  EXPECT_EQ(matched_texts(index, "(?m)^\\w+\\b"),
            (std::vector<std::string>{"\xC3\xA9t\xC3\xA9", "\xC3\xA7\xC3\xA0"}));
  EXPECT_EQ(matched_texts(index, "\\w+\\b$"), (std::vector<std::string>{"va"}));
  // A class, a dot with (?s) and \s take the line feed between the lines.
  EXPECT_EQ(matched_texts(index, "\\bici[^x]\\w"), (std::vector<std::string>{"ici\n\xC3\xA7"}));
  EXPECT_EQ(matched_texts(index, "(?s)ici.\\b"), (std::vector<std::string>{"ici\n"}));
  EXPECT_EQ(matched_texts(index, "ici.\\b"), (std::vector<std::string>{}));
  EXPECT_EQ(matches(index, "\\bici\\s+\\w+"), (std::vector<RegexMatch>{{1, 2}}));
}

TEST(UnicodeWordBoundary, OnlyPatternsWithBoundariesRunOverMarkedText) {
  auto form = [](std::string_view pattern) {
    return std::get<index::CompiledRegex>(index::compiled_regex(pattern))->form;
  };
  EXPECT_EQ(form("caf\\w+"), index::TextForm::kPlain);
  EXPECT_EQ(form("\\\\b"), index::TextForm::kPlain);
  EXPECT_EQ(form("\\bcaf"), index::TextForm::kMarked);
  EXPECT_EQ(form("(?-i)\\bcaf"), index::TextForm::kMarked);
  // A counted repetition of a large class compiles in both forms (the marked
  // one needs a larger budget).
  EXPECT_EQ(form("\\w{200}"), index::TextForm::kPlain);
  EXPECT_EQ(form("\\b\\w{200}"), index::TextForm::kMarked);
  // Errors quote the pattern as the caller wrote it.
  auto error = index::compiled_regex("\\b(\\d");
  ASSERT_TRUE(std::holds_alternative<RegexError>(error));
  EXPECT_EQ(std::get<RegexError>(error).message, "missing ): \\b(\\d");
  // A construct RE2 syntax lacks is named in plain words.
  constexpr std::string_view kDialect =
      " are not supported (tressa uses RE2 syntax: linear-time matching without look-around or "
      "backreferences)";
  for (const auto& [pattern, what] : std::vector<std::pair<std::string, std::string>>{
           {"x(?<=a)", "look-around assertions such as (?<=...)"},
           {"(a)\\1", "backreferences such as \\1"},
           {"a?+", "possessive quantifiers such as ?+"},
           {"(?>a)", "atomic groups such as (?>...)"},
       }) {
    auto rejected = index::compiled_regex(pattern);
    ASSERT_TRUE(std::holds_alternative<RegexError>(rejected)) << pattern;
    EXPECT_EQ(std::get<RegexError>(rejected).message, what + std::string(kDialect)) << pattern;
  }
  // Other errors keep the engine's words, also where an unsupported
  // construct comes after the error.
  auto other = index::compiled_regex("a**(?=b)");
  ASSERT_TRUE(std::holds_alternative<RegexError>(other));
  EXPECT_EQ(std::get<RegexError>(other).message, "bad repetition operator: **");

  // The marked copies are built on the first pattern that needs them.
  TextBlockIndex index = line_of({"caf\xC3\xA9", "x"});
  EXPECT_EQ(matches(index, "caf\\w"), (std::vector<RegexMatch>{{0}}));
  EXPECT_TRUE(exists(index, "\\bcaf\xC3\xA9\\b"));
  EXPECT_FALSE(exists(index, "\\bcaf\\b"));
  EXPECT_EQ(index.marked_pages().at(0).bytes,
            "0c10a10f10\xC3\xA9"
            "1< >0x1");
}

TEST(UnicodeWordBoundary, EmptyMatchesFallOnlyBetweenCharacters) {
  const index::CompiledRegex re = std::get<index::CompiledRegex>(index::compiled_regex("\\b"));
  const std::string text = "\xC3\xA9 a";
  const index::MarkedText marked = index::mark_text(text);
  index::MatchScanner scanner(*re, text, &marked);
  std::vector<size_t> at;
  while (scanner.next()) {
    EXPECT_TRUE(scanner.match().empty());
    at.push_back(scanner.match().begin);
  }
  EXPECT_EQ(at, (std::vector<size_t>{0, 2, 3, 4}));
  // has_regex counts an empty match, but not one inside a character's
  // markers (the engine finds one between the bytes of é); search_regex
  // drops empty matches.
  TextBlockIndex one = line_of({"\xC3\xA9"});
  EXPECT_FALSE(exists(one, "\\B"));
  EXPECT_FALSE(exists(one, "\\B\\w"));
  TextBlockIndex two = line_of({"\xC3\xA9\xC3\xA9"});
  EXPECT_TRUE(exists(two, "\\B"));
  EXPECT_EQ(matches(two, "\\B"), (std::vector<RegexMatch>{}));
}

TEST(UnicodeWordBoundary, SplitCutsAtUnicodeBoundaries) {
  TextBlockIndex index =
      index_with_boxes({make_block("x:\xD0\xBC\xD0\xB8\xD1\x80", 0, 0, 10, 50),
                        make_block("\xD0\xB0\xD0\xBC\xD0\xB8\xD1\x80", 0, 60, 10, 90)});
  auto result = index.split("\\b\xD0\xBC\xD0\xB8\xD1\x80", std::nullopt);
  ASSERT_TRUE(std::holds_alternative<TextBlockIndex>(result));
  EXPECT_EQ(testing::texts_of(std::get<TextBlockIndex>(result)),
            (std::vector<std::string>{"x:", "\xD0\xBC\xD0\xB8\xD1\x80",
                                      "\xD0\xB0\xD0\xBC\xD0\xB8\xD1\x80"}));
}

void expect_rect(const geometry::Rectangle& r, double top, double left, double bottom,
                 double right) {
  EXPECT_EQ(r.top, top);
  EXPECT_EQ(r.left, left);
  EXPECT_EQ(r.bottom, bottom);
  EXPECT_EQ(r.right, right);
}

TEST(TextMatches, OffsetsInCharactersGroupsAndNames) {
  // Page 0 holds "é x", page 2 "Total 42.00".
  TextBlockIndex index = index_with_boxes(
      {make_block("\xC3\xA9", 0, 0, 10, 10), make_block("x", 0, 20, 10, 30),
       make_block("Total", 100, 10, 110, 50, 2), make_block("42.00", 101, 60, 111, 90, 2)});
  ASSERT_EQ(index.text(), "\xC3\xA9 x\nTotal 42.00\n");
  const index::TextMatches found =
      text_matches(index, "(\\w+)\\s+(?P<amount>[\\d.]+)|(zz)|(\\b\xC3\xA9)");
  EXPECT_EQ(found.group_count, 4u);
  EXPECT_EQ(found.group_names, (std::vector<std::pair<std::string, size_t>>{{"amount", 2}}));
  ASSERT_EQ(found.matches.size(), 2u);
  const index::TextMatch& e = found.matches[0];
  EXPECT_EQ(e.text, "\xC3\xA9");
  EXPECT_EQ(e.page_index, 0u);
  EXPECT_EQ(e.range, (index::CharRange{0, 1}));
  EXPECT_EQ(e.groups, (std::vector<std::optional<index::CharRange>>{
                          std::nullopt, std::nullopt, std::nullopt, index::CharRange{0, 1}}));
  const index::TextMatch& total = found.matches[1];
  EXPECT_EQ(total.text, "Total 42.00");
  EXPECT_EQ(total.page_index, 2u);
  EXPECT_EQ(total.range, (index::CharRange{4, 15}));
  EXPECT_EQ(total.groups,
            (std::vector<std::optional<index::CharRange>>{
                index::CharRange{4, 9}, index::CharRange{10, 15}, std::nullopt, std::nullopt}));
  EXPECT_EQ(total.blocks, (std::vector<size_t>{2, 3}));
}

TEST(TextMatches, AMatchOfSingleBytesCoversTheWholeCharacters) {
  // "\C" matches one byte; the byte after "\xC3" is the rest of "é".
  TextBlockIndex index = index_with_boxes({make_block("\xC3\xA9\xE2\x82\xACx", 0, 0, 10, 30)});
  const index::TextMatches found = text_matches(index, "\\C");
  std::vector<std::string> texts;
  std::vector<index::CharRange> ranges;
  for (const index::TextMatch& m : found.matches) {
    texts.push_back(m.text);
    ranges.push_back(m.range);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"\xC3\xA9", "\xE2\x82\xAC", "x"}));
  EXPECT_EQ(ranges, (std::vector<index::CharRange>{{0, 1}, {1, 2}, {2, 3}}));
  const index::TextMatches grouped = text_matches(index, "\\C(\\C)");
  ASSERT_EQ(grouped.matches.size(), 2u);
  EXPECT_EQ(grouped.matches[0].groups,
            (std::vector<std::optional<index::CharRange>>{index::CharRange{0, 1}}));
  EXPECT_EQ(grouped.matches[1].range, (index::CharRange{1, 2}));
  EXPECT_EQ(matches(index, "\\C").size(), 3u);
}

TEST(TextMatches, OneRectanglePerLineOverTheMatchedCharactersOnly) {
  // "Total" is 8 units a character from 10, "42.00" 6 units a character
  // from 60; "due" on the next line.
  TextBlockIndex index = index_with_boxes({make_block("Total", 100, 10, 110, 50),
                                           make_block("42.00", 101, 60, 111, 90),
                                           make_block("due", 120, 10, 130, 40)});
  const index::TextMatches found = text_matches(index, "tal 42");
  ASSERT_EQ(found.matches.size(), 1u);
  const index::TextMatch& m = found.matches[0];
  ASSERT_EQ(m.rects.size(), 1u);
  expect_rect(m.rects[0], 100, 26, 111, 72);
  std::u32string chars;
  for (const text::CharBBox& c : m.chars) chars.push_back(c.ch);
  EXPECT_EQ(chars, U"tal42");

  const index::TextMatch two = text_matches(index, "00\\s+du").matches.at(0);
  ASSERT_EQ(two.rects.size(), 2u);
  expect_rect(two.rects[0], 101, 78, 111, 90);
  expect_rect(two.rects[1], 120, 10, 130, 30);
  EXPECT_EQ(two.blocks, (std::vector<size_t>{1, 2}));
  EXPECT_EQ(two.text, "00\ndu");

  // Without character boxes, or with boxes that do not follow the text, a
  // block lends its whole rectangle and no characters.
  TextBlockIndex bare = index_without_boxes({make_block("Total", 100, 10, 110, 50)});
  const index::TextMatch whole = text_matches(bare, "ta").matches.at(0);
  ASSERT_EQ(whole.rects.size(), 1u);
  expect_rect(whole.rects[0], 100, 10, 110, 50);
  EXPECT_TRUE(whole.chars.empty());
  text::BlockChars wrong = {{text::CharBBox{0, 0, 0, 1, 1, U'q'}}};
  TextBlockIndex odd = TextBlockIndex::new_with_chars_and_page_rects(
      {make_block("Total", 100, 10, 110, 50)}, std::move(wrong), {});
  EXPECT_TRUE(text_matches(odd, "ta").matches.at(0).chars.empty());
}

TEST(TextMatches, CaseSensitivityErrorsAndSeparators) {
  TextBlockIndex index = line_of({"Total", "due"});
  EXPECT_EQ(text_matches(index, "total", true).matches.size(), 0u);
  EXPECT_EQ(text_matches(index, "Total", true).matches.size(), 1u);
  EXPECT_EQ(text_matches(index, "(?i)total", true).matches.size(), 1u);
  EXPECT_EQ(text_matches(index, "total").matches.size(), 1u);
  // Empty matches and matches of separators alone are left out.
  EXPECT_EQ(text_matches(index, " |x*").matches.size(), 0u);
  for (bool case_sensitive : {false, true}) {
    auto result = index.regex_text_matches("(\\d", case_sensitive);
    ASSERT_TRUE(std::holds_alternative<RegexError>(result));
    EXPECT_EQ(std::get<RegexError>(result).message, "missing ): (\\d");
  }
}

}  // namespace
}  // namespace tressa
