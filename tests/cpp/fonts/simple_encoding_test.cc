/*
 * Checks how single-byte base encodings map codes to Unicode characters, and how
 * parse_simple_encoding turns a font's encoding value into an optional base table plus an ordered
 * list of code-to-glyph-name differences. The table tests compare fixed sample codes. Where the C
 * library offers CP1252 and MACINTOSH converters, they also compare every printable byte with
 * iconv's output. The parse tests fill a parser::PdfDoc whose objects map holds indirect objects
 * keyed by number and generation, so references in the tested values resolve against it.
 */
#include "fonts/simple_encoding.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/object.h"
#include "parser/pdf_doc.h"

namespace tressa::fonts {
namespace {

using model::Array;
using model::Dictionary;
using model::Object;
using model::Reference;

// Small builders so the case tables below can spell PDF names, integers and dictionaries inline;
// dict sets the entries in the order given.
Object name(std::string text) { return Object(model::Name{std::move(text)}); }
Object integer(int64_t value) { return Object(value); }
Object dict(std::vector<std::pair<std::string, Object>> entries) {
  Dictionary d;
  for (auto& [key, value] : entries) d.set(key, std::move(value));
  return Object(std::move(d));
}

// Wraps base_encoding_char for MacRoman so the MacRoman loop reads like the WinAnsi one, which
// also checks win_ansi_char.
std::optional<char32_t> mac_roman_char(uint32_t code) {
  return base_encoding_char(BaseEncoding::kMacRoman, code);
}

// Control codes below 0x20, 0x7F and codes above 255 must give no character in each table sampled
// here. The WinAnsi list also holds the five codes Windows-1252 leaves undefined: 0x81, 0x8D,
// 0x8F, 0x90 and 0x9D.
TEST(SingleByteTables, TellingCodes) {
  const std::vector<std::pair<uint32_t, std::optional<char32_t>>> win_ansi = {
      {0x27, U'\''},     {0x60, U'`'},      {0x41, U'A'},      {0x80, U'\u20AC'}, {0x92, U'\u2019'},
      {0x95, U'\u2022'}, {0xA0, U'\u00A0'}, {0xFF, U'\u00FF'}, {0x81, {}},        {0x8D, {}},
      {0x8F, {}},        {0x90, {}},        {0x9D, {}},        {0x7F, {}},        {0x1F, {}},
      {0x00, {}},        {0x0A, {}},        {256, {}},         {300, {}},         {0xFFFFFFFF, {}},
  };
  // Both entry points must agree on every WinAnsi sample, including the largest uint32_t code,
  // which must still give no character.
  for (const auto& [code, expected] : win_ansi) {
    EXPECT_EQ(base_encoding_char(BaseEncoding::kWinAnsi, code), expected) << "WinAnsi " << code;
    EXPECT_EQ(win_ansi_char(code), expected) << "WinAnsi " << code;
  }
  // MacRoman lays out the upper half differently: 0x80 is Ä and 0xDB the euro sign, and 0x81 is
  // defined here though WinAnsi leaves it undefined.
  const std::vector<std::pair<uint32_t, std::optional<char32_t>>> mac_roman = {
      {0x41, U'A'},      {0x80, U'\u00C4'}, {0xA5, U'\u2022'}, {0xC6, U'\u2206'},
      {0xCA, U'\u00A0'}, {0xD2, U'\u201C'}, {0xDB, U'\u20AC'}, {0xF0, U'\uF8FF'},
      {0x81, U'\u00C5'}, {0x7F, {}},        {0x1F, {}},        {256, {}},
  };
  for (const auto& [code, expected] : mac_roman) {
    EXPECT_EQ(mac_roman_char(code), expected) << "MacRoman " << code;
  }
  // Standard: the quotes are curly, fi and fl have codes, Latin-1 letters
  // have none.
  const std::vector<std::pair<uint32_t, std::optional<char32_t>>> standard = {
      {0x27, U'\u2019'}, {0x60, U'\u2018'}, {0x41, U'A'},      {0xAE, U'\uFB01'},
      {0xAF, U'\uFB02'}, {0xE1, U'\u00C6'}, {0xFB, U'\u00DF'}, {0xE9, U'\u00D8'},
      {0xE0, {}},        {0x80, {}},        {0x7F, {}},        {256, {}},
  };
  for (const auto& [code, expected] : standard) {
    EXPECT_EQ(base_encoding_char(BaseEncoding::kStandard, code), expected) << "Standard " << code;
  }
  // Symbol and ZapfDingbats are sampled once each: 0x61 must give Greek small alpha and 0x34 a
  // heavy check mark.
  EXPECT_EQ(base_encoding_char(BaseEncoding::kSymbol, 0x61), U'\u03B1');
  EXPECT_EQ(base_encoding_char(BaseEncoding::kZapfDingbats, 0x34), U'\u2714');
}

// Cross-checks every printable entry against the C library's converters
// (iconv), a code they refuse being undefined (the five codes Windows-1252
// leaves so). The only departures are two MacRoman codes glibc maps the old
// way: 0xC6 to U+0394 GREEK CAPITAL LETTER DELTA (now U+2206 INCREMENT) and
// 0xF0, the Apple logo, to a private-use code of its own (U+E01E for U+F8FF).
TEST(SingleByteTables, AgreeWithSystemConverters) {
  // Runs the same sweep for both converters; GTEST_SKIP returns from the test, so a missing first
  // converter also skips the second pass.
  for (const auto& [converter_name, base] : {std::pair{"CP1252", BaseEncoding::kWinAnsi},
                                             std::pair{"MACINTOSH", BaseEncoding::kMacRoman}}) {
    // UTF-32BE makes each converted byte produce exactly four big-endian bytes holding one code
    // point.
    iconv_t converter = iconv_open("UTF-32BE", converter_name);
    // iconv_open reports failure with (iconv_t)-1, not a null handle.
    if (converter == reinterpret_cast<iconv_t>(-1))
      GTEST_SKIP() << "no converter " << converter_name;
    const bool mac = base == BaseEncoding::kMacRoman;
    // The sweep starts at 0x20 because control codes are covered by the fixed samples above; 0x7F
    // is skipped for the same reason, and the two MacRoman codes are the known departures.
    for (uint32_t code = 0x20; code < 256; ++code) {
      if (code == 0x7F || (mac && (code == 0xC6 || code == 0xF0))) continue;
      char byte = static_cast<char>(code);
      unsigned char out[4] = {};
      char* in = &byte;
      size_t in_left = 1;
      char* out_at = reinterpret_cast<char*>(out);
      size_t out_left = sizeof out;
      // Resets the converter's shift state before each byte so one conversion cannot affect the
      // next.
      iconv(converter, nullptr, nullptr, nullptr, nullptr);
      // Counts as converted only when iconv succeeds and fills all four output bytes; a refused
      // byte leaves the expectation empty.
      const bool converted =
          iconv(converter, &in, &in_left, &out_at, &out_left) == 0 && out_left == 0;
      // Rebuilds the code point from bytes 1 to 3; out[0] is skipped because every Unicode code
      // point fits in 21 bits, e.g. bytes 00 00 20 AC give 0x20AC.
      const std::optional<char32_t> expected =
          converted ? std::optional<char32_t>((out[1] << 16) | (out[2] << 8) | out[3])
                    : std::nullopt;
      EXPECT_EQ(base_encoding_char(base, code), expected) << converter_name << " " << code;
    }
    iconv_close(converter);
  }
}

using Differences = std::vector<std::pair<uint8_t, std::string>>;

// A bare name selects a table only when it is one of three recognised names in exact case. A
// reference is followed one level, so a reference to a reference yields nothing.
TEST(ParseSimpleEncoding, NamesAndOtherValues) {
  parser::PdfDoc doc;
  // Object 5 points at object 4, forming the two-step chain for the one-level case.
  doc.objects[{4, 0}] = name("MacRomanEncoding");
  doc.objects[{5, 0}] = Object(Reference{4, 0});
  model::Stream stream;
  // The stream's dictionary carries Differences, yet a stream must still not be taken as an
  // encoding dictionary.
  stream.dict.set("Differences", Object(Array{integer(32), name("space")}));

  struct Case {
    std::string label;
    Object value;
    // An engaged outer optional holding an empty inner one means success with no base, as the
    // empty dictionary case expects.
    std::optional<std::optional<BaseEncoding>> base;  // outer nothing: no encoding
  };
  const std::vector<Case> cases = {
      {"MacRoman", name("MacRomanEncoding"), BaseEncoding::kMacRoman},
      {"WinAnsi", name("WinAnsiEncoding"), BaseEncoding::kWinAnsi},
      {"Standard", name("StandardEncoding"), BaseEncoding::kStandard},
      {"MacExpert", name("MacExpertEncoding"), std::nullopt},
      {"CMap name", name("Identity-H"), std::nullopt},
      {"case matters", name("winansiencoding"), std::nullopt},
      {"string", Object(model::String{"WinAnsiEncoding"}), std::nullopt},
      {"array", Object(Array{name("WinAnsiEncoding")}), std::nullopt},
      {"integer", integer(1), std::nullopt},
      {"null", Object(), std::nullopt},
      {"stream", Object(stream), std::nullopt},
      {"reference", Object(Reference{4, 0}), BaseEncoding::kMacRoman},
      {"one level only", Object(Reference{5, 0}), std::nullopt},
      {"missing object", Object(Reference{9, 0}), std::nullopt},
      {"empty dictionary: the font's own base", dict({}), std::optional<BaseEncoding>()},
  };
  for (const Case& c : cases) {
    const std::optional<SimpleEncoding> result = parse_simple_encoding(doc, c.value);
    // ASSERT ends the test on a mismatch, so *c.base below is never read from an empty optional.
    ASSERT_EQ(result.has_value(), c.base.has_value()) << c.label;
    if (!result) continue;
    EXPECT_EQ(result->base, *c.base) << c.label;
    // None of these values carries differences, so every successful result must have an empty
    // list.
    EXPECT_TRUE(result->differences.empty()) << c.label;
  }
}

// Each case becomes the Differences entry of an otherwise empty dictionary, so the base must stay
// empty and only the list varies.
TEST(ParseSimpleEncoding, Differences) {
  parser::PdfDoc doc;
  // Indirect objects for the resolution cases: 1 holds a code, 2 a name and 3 a whole differences
  // array.
  doc.objects[{1, 0}] = integer(70);
  doc.objects[{2, 0}] = name("space");
  doc.objects[{3, 0}] = Object(Array{integer(80), name("nbspace")});

  struct Case {
    std::string label;
    Object differences;
    Differences expected;
  };
  // Each name takes the next code in the current run. After 254, a takes 254 and b takes 255, and
  // c is dropped because the run has passed 255. A later integer in range starts a new run. An
  // out-of-range integer is ignored and the run goes on, so 10, a, 300, b gives 10 and 11.
  const std::vector<Case> cases = {
      {"names take consecutive codes",
       Array{integer(65), name("A"), name("B")},
       {{65, "A"}, {66, "B"}}},
      {"ends at 255",
       Array{integer(254), name("a"), name("b"), name("c")},
       {{254, "a"}, {255, "b"}}},
      {"name before a code is skipped", Array{name("x"), integer(32), name("y")}, {{32, "y"}}},
      {"negative code ignored", Array{integer(-1), name("x")}, {}},
      {"code 256 ignored", Array{integer(256), name("x")}, {}},
      {"out-of-range code keeps the run",
       Array{integer(10), name("a"), integer(300), name("b")},
       {{10, "a"}, {11, "b"}}},
      {"restart after the end",
       Array{integer(255), name("a"), name("b"), integer(0), name("c")},
       {{255, "a"}, {0, "c"}}},
      {"a later name for a code follows",
       Array{integer(32), name("a"), integer(32), name("b")},
       {{32, "a"}, {32, "b"}}},
      {"strings and reals change nothing",
       Array{integer(32), Object(model::String{"x"}), Object(1.0), name("a")},
       {{32, "a"}}},
      {"elements resolved once",
       Array{Object(Reference{1, 0}), Object(Reference{2, 0})},
       {{70, "space"}}},
      {"array resolved once", Object(Reference{3, 0}), {{80, "nbspace"}}},
      {"not an array", name("space"), {}},
  };
  // Differences compare as ordered lists, so two names for one code must both appear in array
  // order.
  for (const Case& c : cases) {
    const Object encoding = dict({{"Differences", c.differences}});
    const std::optional<SimpleEncoding> result = parse_simple_encoding(doc, encoding);
    ASSERT_TRUE(result.has_value()) << c.label;
    EXPECT_FALSE(result->base) << c.label;
    EXPECT_EQ(result->differences, c.expected) << c.label;
  }
}

// A BaseEncoding entry sets the base alongside the dictionary's own Differences.
TEST(ParseSimpleEncoding, BaseEncoding) {
  parser::PdfDoc doc;
  const Object mac = dict({{"BaseEncoding", name("MacRomanEncoding")},
                           {"Differences", Array{integer(32), name("space")}}});
  auto result = parse_simple_encoding(doc, mac);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->base, BaseEncoding::kMacRoman);
  EXPECT_EQ(result->differences, (Differences{{32, "space"}}));

  // An unknown base leaves the font's own encoding as the base.
  result = parse_simple_encoding(doc, dict({{"BaseEncoding", name("MacExpertEncoding")}}));
  ASSERT_TRUE(result.has_value());
  EXPECT_FALSE(result->base);

  // A dictionary as base brings its table and its differences, first.
  const Object nested =
      dict({{"BaseEncoding", dict({{"BaseEncoding", name("StandardEncoding")},
                                   {"Differences", Array{integer(40), name("a")}}})},
            {"Differences", Array{integer(41), name("b")}}});
  result = parse_simple_encoding(doc, nested);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->base, BaseEncoding::kStandard);
  EXPECT_EQ(result->differences, (Differences{{40, "a"}, {41, "b"}}));
}

// Self-references and mutual references through BaseEncoding must end with no base rather than
// loop. A self-referencing dictionary must still keep its own differences.
TEST(ParseSimpleEncoding, BaseEncodingCyclesAndDeepChainsTerminate) {
  parser::PdfDoc doc;
  // 5 names itself as its base; 6 and 7 name each other.
  doc.objects[{5, 0}] = dict({{"BaseEncoding", Object(Reference{5, 0})},
                              {"Differences", Array{integer(50), name("space")}}});
  doc.objects[{6, 0}] = dict({{"BaseEncoding", Object(Reference{7, 0})}});
  doc.objects[{7, 0}] = dict({{"BaseEncoding", Object(Reference{6, 0})}});
  auto result = parse_simple_encoding(doc, Object(Reference{5, 0}));
  ASSERT_TRUE(result.has_value());
  EXPECT_FALSE(result->base);
  EXPECT_FALSE(result->differences.empty());
  result = parse_simple_encoding(doc, Object(Reference{6, 0}));
  ASSERT_TRUE(result.has_value());
  EXPECT_FALSE(result->base);

  // A chain of 100 000 dictionaries, the MacRoman name at its far end.
  constexpr uint32_t kChain = 100000;
  // Object 100 + i points at 101 + i, so the last dictionary, object 100099, reaches this name at
  // object 100100.
  doc.objects[{100 + kChain, 0}] = name("MacRomanEncoding");
  for (uint32_t i = 0; i < kChain; ++i) {
    doc.objects[{100 + i, 0}] = dict({{"BaseEncoding", Object(Reference{101 + i, 0})}});
  }
  // The chain is far deeper than the parser follows, so it must stop short of the name and still
  // succeed, with no base.
  result = parse_simple_encoding(doc, Object(Reference{100, 0}));
  ASSERT_TRUE(result.has_value());
  EXPECT_FALSE(result->base);  // too deep to reach the name

  // A short chain is still followed.
  result = parse_simple_encoding(doc, Object(Reference{100 + kChain - 2, 0}));
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->base, BaseEncoding::kMacRoman);
}

}  // namespace
}  // namespace tressa::fonts
