#include "fonts/simple_encoding.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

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

Object name(std::string text) { return Object(model::Name{std::move(text)}); }
Object integer(int64_t value) { return Object(value); }
Object dict(std::vector<std::pair<std::string, Object>> entries) {
  Dictionary d;
  for (auto& [key, value] : entries) d.set(key, std::move(value));
  return Object(std::move(d));
}

TEST(SingleByteTables, TellingCodes) {
  const std::vector<std::pair<uint32_t, std::optional<char32_t>>> win_ansi = {
      {0x27, U'\''},     {0x60, U'`'},      {0x41, U'A'},      {0x80, U'\u20AC'}, {0x92, U'\u2019'},
      {0x95, U'\u2022'}, {0xA0, U'\u00A0'}, {0xFF, U'\u00FF'}, {0x81, {}},        {0x8D, {}},
      {0x8F, {}},        {0x90, {}},        {0x9D, {}},        {0x7F, {}},        {0x1F, {}},
      {0x00, {}},        {0x0A, {}},        {256, {}},         {300, {}},         {0xFFFFFFFF, {}},
  };
  for (const auto& [code, expected] : win_ansi) {
    EXPECT_EQ(decode_single_byte_char(false, {}, code), expected) << "WinAnsi " << code;
    EXPECT_EQ(win_ansi_char(code), expected) << "WinAnsi " << code;
  }
  const std::vector<std::pair<uint32_t, std::optional<char32_t>>> mac_roman = {
      {0x41, U'A'},      {0x80, U'\u00C4'}, {0xA5, U'\u2022'}, {0xC6, U'\u2206'},
      {0xCA, U'\u00A0'}, {0xD2, U'\u201C'}, {0xDB, U'\u20AC'}, {0xF0, U'\uF8FF'},
      {0x81, U'\u00C5'}, {0x7F, {}},        {0x1F, {}},        {256, {}},
  };
  for (const auto& [code, expected] : mac_roman) {
    EXPECT_EQ(decode_single_byte_char(true, {}, code), expected) << "MacRoman " << code;
    EXPECT_EQ(mac_roman_char(code), expected) << "MacRoman " << code;
  }
}

// Cross-checks every printable entry against ICU's converters; the only
// departures are the five code points Windows-1252 leaves undefined, which
// ICU passes through as C1 controls.
TEST(SingleByteTables, AgreeWithIcuConverters) {
  for (const auto& [converter_name, mac] :
       {std::pair{"windows-1252", false}, std::pair{"macintosh", true}}) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(converter_name, &status);
    if (converter == nullptr || U_FAILURE(status)) GTEST_SKIP() << "no ICU converter";
    for (uint32_t code = 0x20; code < 256; ++code) {
      if (code == 0x7F) continue;
      const bool undefined =
          !mac && (code == 0x81 || code == 0x8D || code == 0x8F || code == 0x90 || code == 0x9D);
      const char byte = static_cast<char>(code);
      UChar out[4];
      status = U_ZERO_ERROR;
      const int32_t length = ucnv_toUChars(converter, out, 4, &byte, 1, &status);
      ASSERT_TRUE(U_SUCCESS(status) && length == 1) << converter_name << " " << code;
      const std::optional<char32_t> expected =
          undefined ? std::nullopt : std::optional<char32_t>(out[0]);
      EXPECT_EQ(decode_single_byte_char(mac, {}, code), expected) << converter_name << " " << code;
    }
    ucnv_close(converter);
  }
}

TEST(DecodeSingleByteChar, OverridesComeFirst) {
  const CodeToUnicodeMap overrides = {{0x41, U' '}, {0x81, U' '}, {300, U' '}};
  EXPECT_EQ(decode_single_byte_char(false, overrides, 0x41), U' ');
  EXPECT_EQ(decode_single_byte_char(false, overrides, 0x81), U' ');  // no table entry
  EXPECT_EQ(decode_single_byte_char(false, overrides, 300), U' ');
  EXPECT_EQ(decode_single_byte_char(false, overrides, 0x42), U'B');
  EXPECT_EQ(decode_single_byte_char(true, overrides, 0x80), U'\u00C4');
  const SingleByteEncoding encoding{true, overrides};
  EXPECT_EQ(decode_single_byte_char(encoding, 0x80), U'\u00C4');
  EXPECT_EQ(decode_single_byte_char(encoding, 0x41), U' ');
}

TEST(ParseSingleByteEncoding, NamesAndOtherValues) {
  parser::PdfDoc doc;
  doc.objects[{4, 0}] = name("MacRomanEncoding");
  doc.objects[{5, 0}] = Object(Reference{4, 0});
  model::Stream stream;
  stream.dict.set("Differences", Object(Array{integer(32), name("space")}));

  struct Case {
    std::string label;
    Object value;
    std::optional<bool> mac_roman;  // nothing: no encoding
  };
  const std::vector<Case> cases = {
      {"MacRoman", name("MacRomanEncoding"), true},
      {"WinAnsi", name("WinAnsiEncoding"), false},
      {"Standard", name("StandardEncoding"), std::nullopt},
      {"MacExpert", name("MacExpertEncoding"), std::nullopt},
      {"CMap name", name("Identity-H"), std::nullopt},
      {"case matters", name("winansiencoding"), std::nullopt},
      {"string", Object(model::String{"WinAnsiEncoding"}), std::nullopt},
      {"array", Object(Array{name("WinAnsiEncoding")}), std::nullopt},
      {"integer", integer(1), std::nullopt},
      {"null", Object(), std::nullopt},
      {"stream", Object(stream), std::nullopt},
      {"reference", Object(Reference{4, 0}), true},
      {"one level only", Object(Reference{5, 0}), std::nullopt},
      {"missing object", Object(Reference{9, 0}), std::nullopt},
      {"empty dictionary", dict({}), false},
  };
  for (const Case& c : cases) {
    const std::optional<SingleByteEncoding> result = parse_single_byte_encoding(doc, c.value);
    ASSERT_EQ(result.has_value(), c.mac_roman.has_value()) << c.label;
    if (!result) continue;
    EXPECT_EQ(result->mac_roman, *c.mac_roman) << c.label;
    EXPECT_TRUE(result->code_to_unicode.empty()) << c.label;
  }
}

CodeToUnicodeMap spaces(std::vector<uint32_t> codes) {
  CodeToUnicodeMap map;
  for (uint32_t code : codes) map[code] = U' ';
  return map;
}

TEST(ParseSingleByteEncoding, Differences) {
  parser::PdfDoc doc;
  doc.objects[{1, 0}] = integer(70);
  doc.objects[{2, 0}] = name("space");
  doc.objects[{3, 0}] = Object(Array{integer(80), name("nbspace")});

  struct Case {
    std::string label;
    Object differences;
    CodeToUnicodeMap expected;
  };
  const std::vector<Case> cases = {
      {"other names do nothing", Array{integer(65), name("A"), name("B")}, {}},
      {"ends at 255", Array{integer(254), name("space"), name("space"), name("space")},
       spaces({254, 255})},
      {"name before a code is skipped", Array{name("space"), integer(32), name("SPACE")},
       spaces({32})},
      {"negative code ignored", Array{integer(-1), name("space")}, {}},
      {"code 256 ignored", Array{integer(256), name("space")}, {}},
      {"out-of-range code keeps the run",
       Array{integer(10), name("a"), integer(300), name("space")}, spaces({11})},
      {"all three space names, any case",
       Array{integer(40), name("Space"), name("NBSPACE"), name("nonBreakingSpace"), name("spaces")},
       spaces({40, 41, 42})},
      {"restart after the end",
       Array{integer(255), name("space"), name("a"), integer(0), name("space")}, spaces({0, 255})},
      {"a later name does not remove", Array{integer(32), name("space"), integer(32), name("a")},
       spaces({32})},
      {"strings and reals change nothing",
       Array{integer(32), Object(model::String{"x"}), Object(1.0), name("space")}, spaces({32})},
      {"elements resolved once", Array{Object(Reference{1, 0}), Object(Reference{2, 0})},
       spaces({70})},
      {"array resolved once", Object(Reference{3, 0}), spaces({80})},
      {"not an array", name("space"), {}},
  };
  for (const Case& c : cases) {
    const Object encoding = dict({{"Differences", c.differences}});
    const std::optional<SingleByteEncoding> result = parse_single_byte_encoding(doc, encoding);
    ASSERT_TRUE(result.has_value()) << c.label;
    EXPECT_FALSE(result->mac_roman) << c.label;
    EXPECT_EQ(result->code_to_unicode, c.expected) << c.label;
  }
}

TEST(ParseSingleByteEncoding, BaseEncoding) {
  parser::PdfDoc doc;
  const Object mac = dict({{"BaseEncoding", name("MacRomanEncoding")},
                           {"Differences", Array{integer(32), name("space"), integer(128),
                                                 name("Adieresis"), name("nbspace")}}});
  auto result = parse_single_byte_encoding(doc, mac);
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(result->mac_roman);
  EXPECT_EQ(result->code_to_unicode, spaces({32, 129}));
  EXPECT_EQ(decode_single_byte_char(*result, 128), U'\u00C4');
  EXPECT_EQ(decode_single_byte_char(*result, 129), U' ');

  // An unknown base falls back to WinAnsi.
  result = parse_single_byte_encoding(doc, dict({{"BaseEncoding", name("StandardEncoding")}}));
  ASSERT_TRUE(result.has_value());
  EXPECT_FALSE(result->mac_roman);
  EXPECT_EQ(decode_single_byte_char(*result, 0x27), U'\'');
  EXPECT_EQ(decode_single_byte_char(*result, 0x60), U'`');

  // A dictionary as base brings its table and its overrides.
  const Object nested =
      dict({{"BaseEncoding", dict({{"BaseEncoding", name("MacRomanEncoding")},
                                   {"Differences", Array{integer(40), name("space")}}})},
            {"Differences", Array{integer(41), name("space")}}});
  result = parse_single_byte_encoding(doc, nested);
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(result->mac_roman);
  EXPECT_EQ(result->code_to_unicode, spaces({40, 41}));
}

TEST(ParseSingleByteEncoding, BaseEncodingCyclesAndDeepChainsTerminate) {
  parser::PdfDoc doc;
  // 5 names itself as its base; 6 and 7 name each other.
  doc.objects[{5, 0}] = dict({{"BaseEncoding", Object(Reference{5, 0})},
                              {"Differences", Array{integer(50), name("space")}}});
  doc.objects[{6, 0}] = dict({{"BaseEncoding", Object(Reference{7, 0})}});
  doc.objects[{7, 0}] = dict({{"BaseEncoding", Object(Reference{6, 0})}});
  auto result = parse_single_byte_encoding(doc, Object(Reference{5, 0}));
  ASSERT_TRUE(result.has_value());
  EXPECT_FALSE(result->mac_roman);
  EXPECT_EQ(result->code_to_unicode, spaces({50}));
  result = parse_single_byte_encoding(doc, Object(Reference{6, 0}));
  ASSERT_TRUE(result.has_value());
  EXPECT_FALSE(result->mac_roman);

  // A chain of 100 000 dictionaries, the MacRoman name at its far end.
  constexpr uint32_t kChain = 100000;
  doc.objects[{100 + kChain, 0}] = name("MacRomanEncoding");
  for (uint32_t i = 0; i < kChain; ++i) {
    doc.objects[{100 + i, 0}] = dict({{"BaseEncoding", Object(Reference{101 + i, 0})}});
  }
  result = parse_single_byte_encoding(doc, Object(Reference{100, 0}));
  ASSERT_TRUE(result.has_value());
  EXPECT_FALSE(result->mac_roman);  // too deep to reach the name

  // A short chain is still followed.
  result = parse_single_byte_encoding(doc, Object(Reference{100 + kChain - 2, 0}));
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(result->mac_roman);
}

}  // namespace
}  // namespace tressa::fonts
