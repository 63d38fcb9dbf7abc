#include "index/pattern_rewrite.h"

#include <gtest/gtest.h>

#include <re2/re2.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "index/marked_text.h"

namespace tressa {
namespace {

using index::uses_word_boundary;
using index::with_marked_atoms;

TEST(PatternRewrite, FindsWordBoundariesOnlyWhereTheyAreAssertions) {
  EXPECT_TRUE(uses_word_boundary("\\bfoo"));
  EXPECT_TRUE(uses_word_boundary("a\\B"));
  EXPECT_TRUE(uses_word_boundary("\\\\\\b"));  // escaped backslash, then \b
  EXPECT_TRUE(uses_word_boundary("\\Qx\\E\\b"));
  EXPECT_FALSE(uses_word_boundary("\\\\b"));  // a backslash and a b
  EXPECT_FALSE(uses_word_boundary("\\Q\\b\\E"));
  EXPECT_FALSE(uses_word_boundary("\\Q\\b"));  // \Q runs to the end
  EXPECT_FALSE(uses_word_boundary("[\\b]"));
  EXPECT_FALSE(uses_word_boundary("[]\\b]"));
  EXPECT_FALSE(uses_word_boundary("\\x{62}b"));
  EXPECT_FALSE(uses_word_boundary(""));
}

TEST(PatternRewrite, FindsTheFirstConstructOfAnotherDialect) {
  using index::UnsupportedConstruct;
  using Found = std::optional<std::pair<UnsupportedConstruct, std::string_view>>;
  auto first = [](std::string_view pattern) -> Found {
    const auto found = index::first_unsupported_syntax(pattern);
    if (!found) return std::nullopt;
    return std::make_pair(found->construct, found->text);
  };
  constexpr auto kLookAround = UnsupportedConstruct::kLookAround;
  constexpr auto kBackreference = UnsupportedConstruct::kBackreference;
  constexpr auto kPossessive = UnsupportedConstruct::kPossessive;
  constexpr auto kAtomicGroup = UnsupportedConstruct::kAtomicGroup;
  EXPECT_EQ(first("a(?=b)"), Found({kLookAround, "(?="}));
  EXPECT_EQ(first("(?i)(?!b)"), Found({kLookAround, "(?!"}));
  EXPECT_EQ(first("(?<=\\$)\\d+"), Found({kLookAround, "(?<="}));
  EXPECT_EQ(first("(?<!x)y"), Found({kLookAround, "(?<!"}));
  EXPECT_EQ(first("(a)\\1"), Found({kBackreference, "\\1"}));
  EXPECT_EQ(first("(?P<n>a)(?P=n)"), Found({kBackreference, "(?P=n)"}));
  EXPECT_EQ(first("\\k<word>"), Found({kBackreference, "\\k<word>"}));
  EXPECT_EQ(first("\\g{-1}"), Found({kBackreference, "\\g{-1}"}));
  EXPECT_EQ(first("a*+"), Found({kPossessive, "*+"}));
  EXPECT_EQ(first("a{2,3}+b"), Found({kPossessive, "{2,3}+"}));
  EXPECT_EQ(first("(?>ab)|(?=c)"), Found({kAtomicGroup, "(?>"}));
  // Escaped, bracketed and quoted text is no construct; neither are octal
  // escapes, lazy quantifiers and named groups.
  EXPECT_EQ(first("\\(?=[(?=]\\Q(?=\\E"), std::nullopt);
  EXPECT_EQ(first("\\\\1\\10\\0"), std::nullopt);
  EXPECT_EQ(first("a+?b*?(?P<n>c)(?:d)"), std::nullopt);
  EXPECT_EQ(first("a\\++"), std::nullopt);  // a literal plus, repeated
  EXPECT_EQ(first("[a]+\\Q\\1"), std::nullopt);
}

TEST(PatternRewrite, WrapsEachCharacterAtomInMarkersAndKeepsTheRest) {
  // Literals are wrapped; a literal line feed stays bare; other atoms also
  // take a bare line feed when they match one.
  EXPECT_EQ(with_marked_atoms("\\b\xC3\xA9+"), "\\b(?:[0<]\xC3\xA9[1>])+");
  EXPECT_EQ(with_marked_atoms("(?i)a\n"), "(?i)(?:[0<]a[1>])\\n");
  EXPECT_EQ(with_marked_atoms("^[^a]$"), "^(?:[0<][^a][1>]|(?m:$)[^a])$");
  EXPECT_EQ(with_marked_atoms("(?P<x>.)|\\pL{2}"),
            "(?P<x>(?:[0<].[1>]|(?m:$).))|(?:[0<]\\pL[1>]|(?m:$)\\pL){2}");
  // \Q...\E, punctuation and a brace that is no repetition become escaped
  // literals, one character each.
  EXPECT_EQ(with_marked_atoms("\\Q.\\E{x"), "(?:[0<]\\x{2E}[1>])(?:[0<]\\x{7B}[1>])(?:[0<]x[1>])");
  // The result is bounded.
  std::string many;
  for (int i = 0; i < 100000; ++i) many += "[^a]";
  EXPECT_EQ(with_marked_atoms(many), std::nullopt);
}

// The first match of `re` in `text` as byte offsets of `text`, read through
// `marked` when given.
std::optional<std::pair<size_t, size_t>> first_match(const RE2& re, std::string_view text,
                                                     const index::MarkedText* marked) {
  const std::string_view subject = marked ? std::string_view(marked->bytes) : text;
  re2::StringPiece whole;
  if (!re.Match(re2::StringPiece(subject.data(), subject.size()), 0, subject.size(),
                RE2::UNANCHORED, &whole, 1)) {
    return std::nullopt;
  }
  const size_t begin = static_cast<size_t>(whole.data() - subject.data());
  const size_t end = begin + whole.size();
  if (!marked) return std::pair(begin, end);
  return std::pair(index::plain_offset(*marked, begin), index::plain_offset(*marked, end));
}

// The rewritten pattern over the marked text finds what the pattern finds
// over ASCII text, where the engine's own \b is right.
TEST(PatternRewrite, MarkedFormMatchesLikeThePatternOnAsciiText) {
  struct Case {
    const char* pattern;
    const char* text;
  };
  const Case cases[] = {
      {"\\bfoo|foobar", "xfoobar"},
      {"\\b\\w+\\b", "ab, cd"},
      {"(?s)a.b\\b", "a\nb"},
      {"(?m)^\\w+\\b$", "x\nyz"},
      {"\\B.\\B", "abc"},
      {"[^x]{2}\\b", "a\n\nb"},
      {"\\b\\d{1,3}(,\\d{3})*", "12,345"},
      {"(a|ab)(c|bcd)\\b(d*)", "abcd"},
      {"\\Aa\\b|b\\z", "a b"},
      {"\\b\\x{41}\\101\\n?", "AA\n"},
      {"\\b(?U)a+", "aaa"},
      {"1<\\b>", "1<>"},
      {"\\b$", "a\n"},
  };
  RE2::Options options;
  options.set_case_sensitive(false);
  for (const Case& c : cases) {
    const RE2 plain(c.pattern, options);
    const RE2 marked(*with_marked_atoms(c.pattern), options);
    ASSERT_TRUE(plain.ok() && marked.ok()) << c.pattern;
    const index::MarkedText text = index::mark_text(c.text);
    EXPECT_EQ(first_match(marked, c.text, &text), first_match(plain, c.text, nullptr)) << c.pattern;
  }
}

}  // namespace
}  // namespace tressa
