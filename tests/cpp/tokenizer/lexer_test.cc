#include "tokenizer/lexer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <set>

#include "tokenizer/token.h"

namespace tressa::tokenizer {
namespace {

std::vector<Token> lex_all(std::string_view bytes) {
  Lexer lexer(bytes);
  std::vector<Token> tokens;
  while (auto token = lexer.next_token()) tokens.push_back(std::move(*token));
  return tokens;
}

Token single(std::string_view bytes) {
  auto tokens = lex_all(bytes);
  EXPECT_EQ(tokens.size(), 1u) << bytes;
  return tokens.empty() ? Token() : tokens[0];
}

Keyword other(std::string text) { return Keyword{KeywordKind::Other, std::move(text)}; }

TEST(Lexer, CommentsAndWhiteSpace) {
  // A lone CR does not end a comment: the name on the next line is swallowed.
  EXPECT_EQ(lex_all("% note\r/Hidden\n/Seen"), std::vector<Token>{NameToken{"Seen"}});
  EXPECT_EQ(lex_all("%only a comment"), std::vector<Token>{});
  EXPECT_EQ(lex_all(" \t\r\n\f"), std::vector<Token>{});
  EXPECT_EQ(lex_all(std::string_view("\0"
                                     "1",
                                     2)),
            std::vector<Token>{int64_t{1}});
  EXPECT_EQ(lex_all(""), std::vector<Token>{});
}

TEST(Lexer, LiteralStrings) {
  struct Case {
    std::string input;
    std::string bytes;
  };
  const Case cases[] = {
      {"(a(b)c)", "a(b)c"},
      {"(a\\)b)", "a)b"},
      {"(\\101\\60)", "A0"},
      {"(\\0053)",
       "\x05"
       "3"},  // at most three octal digits
      {"(\\777)", "\xFF"},
      {"(\\n\\r\\t\\b\\f\\(\\)\\\\)", "\n\r\t\b\f()\\"},
      {"(\\q)", "q"},
      {"(a\\\r\nb)", "ab"},
      {"(a\\\rb)", "ab"},
      {"(a\\\nb)", "ab"},
      {"(a\r\nb)", "a\r\nb"},  // line endings are kept as they are
      {"(unterminated (nested", "unterminated (nested"},
      {"(ends with backslash\\", "ends with backslash"},
      {"()", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(single(c.input), Token(LiteralString{c.bytes})) << c.input;
  }
}

TEST(Lexer, HexStrings) {
  struct Case {
    std::string input;
    std::string bytes;
  };
  const Case cases[] = {
      {"<41 4 2>", "AB"}, {"<4x1>", "A"}, {"<7>", "\x70"}, {"<ABC>", "\xAB\xC0"},
      {"<>", ""},         {"<", ""},      {"<6162", "ab"}, {"<a\nB>", "\xAB"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(single(c.input), Token(HexString{c.bytes})) << c.input;
  }
}

TEST(Lexer, Names) {
  struct Case {
    std::string input;
    std::string text;
  };
  const Case cases[] = {
      {"/A#42", "AB"},
      {"/A#4", "A#4"},
      {"/A#4G", "A#4G"},
      {"/#2f#2F", "//"},
      {"/", ""},
      {"/Caf\xC3\xA9", "Caf\xC3\xA9"},
      {"/#E9t", "\xEF\xBF\xBDt"},  // invalid UTF-8 becomes U+FFFD
  };
  for (const Case& c : cases) {
    EXPECT_EQ(single(c.input), Token(NameToken{c.text})) << c.input;
  }
  EXPECT_EQ(lex_all("/ /x"), (std::vector<Token>{NameToken{""}, NameToken{"x"}}));
  EXPECT_EQ(lex_all("/a/b(c)"),
            (std::vector<Token>{NameToken{"a"}, NameToken{"b"}, LiteralString{"c"}}));
}

TEST(Lexer, Numbers) {
  struct Case {
    std::string input;
    Token token;
  };
  const Case cases[] = {
      {"-.5", -0.5},
      {"4.", 4.0},
      {"+1.5", 1.5},
      {"1.5e3", 1500.0},
      {"1.2.3", 0.0},
      {"--.5", 0.0},
      {"+-.5", 0.0},
      {".", 0.0},
      {"+", int64_t{0}},
      {"-", int64_t{0}},
      {"007", int64_t{7}},
      {"+5", int64_t{5}},
      {"-17", int64_t{-17}},
      {"1e5", int64_t{0}},
      {"12abc", int64_t{0}},
      {"--5", int64_t{0}},
      {"12345678901234567890", int64_t{0}},
      {"9223372036854775807", std::numeric_limits<int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
      {"9223372036854775808", int64_t{0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(single(c.input), c.token) << c.input;
  }
  // A real whose exponent overflows reads as an infinity.
  EXPECT_TRUE(std::isinf(*single("1.0e999").get_if<double>()));
  // A number ends at a delimiter.
  EXPECT_EQ(lex_all("1/A"), (std::vector<Token>{int64_t{1}, NameToken{"A"}}));
}

TEST(Lexer, WordsAndDelimiters) {
  EXPECT_EQ(single("true"), Token(true));
  EXPECT_EQ(single("false"), Token(false));
  EXPECT_EQ(single("null"), Token(NullToken{}));
  EXPECT_EQ(single("truex"), Token(other("truex")));
  EXPECT_EQ(single("xref"), Token(other("xref")));
  EXPECT_EQ(single("startxref"), Token(other("startxref")));
  EXPECT_EQ(single("\xFF\xFE"), Token(other("")));  // not UTF-8
  EXPECT_EQ(single("f*"), Token(Keyword{KeywordKind::f_star, {}}));
  EXPECT_EQ(single("'"), Token(Keyword{KeywordKind::quote, {}}));
  EXPECT_EQ(single("\""), Token(Keyword{KeywordKind::double_quote, {}}));
  EXPECT_EQ(single("endstream"), Token(Keyword{KeywordKind::endstream, {}}));
  EXPECT_EQ(single(">>"), Token(DictEnd{}));
  // An object header glued to the keyword before it is split off.
  EXPECT_EQ(lex_all("endobj43 0 obj"),
            (std::vector<Token>{Keyword{KeywordKind::endobj, {}}, int64_t{43}, int64_t{0},
                                Keyword{KeywordKind::obj, {}}}));
  EXPECT_EQ(lex_all("endstream7"),
            (std::vector<Token>{Keyword{KeywordKind::endstream, {}}, int64_t{7}}));
  EXPECT_EQ(single("endobjx"), Token(other("endobjx")));
  EXPECT_EQ(lex_all("> >"), std::vector<Token>{});
  EXPECT_EQ(lex_all(") { }"), std::vector<Token>{});
  EXPECT_EQ(lex_all("<<[]>>"),
            (std::vector<Token>{DictStart{}, ArrayStart{}, ArrayEnd{}, DictEnd{}}));
  EXPECT_EQ(lex_all("BT/F1 12 Tf"),
            (std::vector<Token>{Keyword{KeywordKind::BT, {}}, NameToken{"F1"}, int64_t{12},
                                Keyword{KeywordKind::Tf, {}}}));
}

TEST(Keyword, EveryKindRoundTripsThroughItsText) {
  std::set<std::string_view> operators;
  for (int k = 0; k < kKeywordKindCount - 1; ++k) {
    auto kind = static_cast<KeywordKind>(k);
    std::string_view text = keyword_kind_text(kind);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(Lexer::word_to_token(text), Token(Keyword{kind, {}})) << text;
    EXPECT_EQ((Keyword{kind, {}}.as_str()), text);
    EXPECT_EQ(is_content_stream_operator_str(text), k >= 6) << text;
    if (is_content_stream_operator_str(text)) operators.insert(text);
  }
  EXPECT_EQ(operators.size(), 73u);
  EXPECT_EQ(other("xyz").as_str(), "xyz");
  for (std::string_view word :
       {std::string_view(""), std::string_view("Tjj"), std::string_view("T"),
        std::string_view("endstreamx"), std::string_view("ET*"), std::string_view("bt"),
        std::string_view("q\0", 2)}) {
    EXPECT_FALSE(is_content_stream_operator_str(word)) << word;
  }
}

TEST(Lexer, ReadWordBoundsStopsAtDelimiters) {
  Lexer lexer("abc/def");
  lexer.set_position(1);
  EXPECT_EQ(lexer.read_word_bounds(), (std::pair<size_t, size_t>{0, 3}));
  EXPECT_EQ(lexer.position(), 3u);
}

TEST(Lexer, ConsumeStreamSkipsOneLineEnding) {
  struct Case {
    std::string after_keyword;
    size_t length;
    std::string data;
  };
  const Case cases[] = {
      {" abc", 3, " ab"},  // a space is data
      {"\r\nabc", 3, "abc"}, {"\rabc", 3, "abc"}, {"\nabc", 3, "abc"},
      {"\n\nabc", 2, "\na"}, {"\nab", 10, "ab"},  // clamped at the end
  };
  for (const Case& c : cases) {
    std::string bytes = "stream" + c.after_keyword;
    Lexer lexer(bytes);
    ASSERT_TRUE(lexer.next_token()->is_keyword(KeywordKind::stream));
    EXPECT_EQ(lexer.consume_stream(c.length), c.data) << c.after_keyword;
  }
}

TEST(Lexer, ConsumeStreamUntilEndstream) {
  Lexer lexer("stream\r\ndata\nendstream endobj");
  lexer.next_token();
  EXPECT_EQ(lexer.consume_stream_until_endstream(), "data\n");
  EXPECT_TRUE(lexer.next_token()->is_keyword(KeywordKind::endstream));

  Lexer open_ended("stream\nrest of file");
  open_ended.next_token();
  EXPECT_EQ(open_ended.consume_stream_until_endstream(), "rest of file");
  EXPECT_TRUE(open_ended.at_end());
}

// The token after the inline image, or nullopt when the lexer is at the end.
std::optional<Token> after_inline_image(std::string_view stream) {
  Lexer lexer(stream);
  while (auto token = lexer.next_token()) {
    if (token->is_keyword(KeywordKind::ID)) break;
  }
  lexer.skip_inline_image_data();
  return lexer.next_token();
}

TEST(Lexer, SkipInlineImageData) {
  const Token Q = Keyword{KeywordKind::Q, {}};
  // EI inside the data without white space before it is passed over.
  EXPECT_EQ(after_inline_image("BI ID \x01xEI\x02 EI Q"), Q);
  // An EI followed by 0x00 does not end the data in the first scan.
  EXPECT_EQ(after_inline_image(std::string_view("BI ID a EI\0 EI Q", 16)), Q);
  // Without a delimited EI, one followed by an operator is accepted.
  EXPECT_EQ(after_inline_image("BI ID abcEI Q"), Q);
  EXPECT_EQ(after_inline_image("BI ID abcEI 1 0 0 1 0 0 cm"), Token(int64_t{1}));
  // ...but not one followed by file structure; then the data runs to the end.
  EXPECT_EQ(after_inline_image("BI ID abcEI 1 0 obj"), std::nullopt);
  // An EI at the very end, or followed only by white space, is accepted.
  EXPECT_EQ(after_inline_image("BI ID abcEI"), std::nullopt);
  EXPECT_EQ(after_inline_image("BI ID abcEI \n"), std::nullopt);
  EXPECT_EQ(after_inline_image("BI ID x"), std::nullopt);
  // Eight tokens without a keyword reject the candidate.
  EXPECT_EQ(after_inline_image("BI ID aEI 1 2 3 4 5 6 7 8 Q"), std::nullopt);
}

TEST(Lexer, InlineImageSearchStaysBoundedOnHostileData) {
  // Every candidate EI is followed by a string that runs to the end of the
  // data; probing each of them in full would take quadratic time.
  std::string data = "BI ID ";
  for (int i = 0; i < 400000; ++i) data += "xEI(";
  Lexer lexer(data);
  while (auto token = lexer.next_token()) {
    if (token->is_keyword(KeywordKind::ID)) break;
  }
  lexer.skip_inline_image_data();
  EXPECT_TRUE(lexer.at_end());
}

TEST(Lexer, FromFileOwnsTheBytes) {
  char path[] = "/tmp/tressa_lexer_test_XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  std::string contents = "1 0 obj (x) endobj";
  ASSERT_EQ(write(fd, contents.data(), contents.size()), static_cast<ssize_t>(contents.size()));
  close(fd);
  auto result = Lexer::from_file(path);
  unlink(path);
  ASSERT_TRUE(std::holds_alternative<Lexer>(result));
  Lexer moved = std::move(std::get<Lexer>(result));
  EXPECT_EQ(moved.bytes(), contents);
  EXPECT_EQ(moved.next_token(), Token(int64_t{1}));

  auto missing = Lexer::from_file("/nonexistent/tressa.pdf");
  ASSERT_TRUE(std::holds_alternative<std::error_code>(missing));
  EXPECT_EQ(std::get<std::error_code>(missing).value(), ENOENT);
}

}  // namespace
}  // namespace tressa::tokenizer
