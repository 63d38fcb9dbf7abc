#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "fonts/cmap.h"
#include "fonts/cmap_tokenizer.h"
#include "testing/corpus.h"

namespace tressa::fonts {
namespace {

using namespace std::string_literals;

// Every code a map holds, with its text or CID.
std::unordered_map<uint32_t, std::u32string> expand(const CMap& cmap) {
  std::unordered_map<uint32_t, std::u32string> map;
  cmap.for_each([&](uint32_t code, std::u32string_view text) { map[code] = text; });
  return map;
}

std::unordered_map<uint32_t, uint32_t> expand(const EncodingMap& encoding) {
  std::unordered_map<uint32_t, uint32_t> map;
  for (const CodeRun& run : encoding.runs) {
    for (uint64_t code = run.low; code <= run.high; ++code) {
      map[static_cast<uint32_t>(code)] = run.first + static_cast<uint32_t>(code - run.low);
    }
  }
  return map;
}

std::vector<std::string> all_tokens(std::string_view bytes) {
  CMapTokenizer tokens{bytes};
  std::vector<std::string> out;
  while (auto token = tokens.next()) out.push_back(*token);
  return out;
}

TEST(CMapTokenizer, SplitsHexStringsBracketsAndWords) {
  struct Case {
    std::string input;
    std::vector<std::string> tokens;
  };
  const Case cases[] = {
      {"", {}},
      {" \t\r\n\f ", {}},
      {"<0041> <0042>", {"<0041>", "<0042>"}},
      // A dictionary opener runs to the first ">".
      {"<< /Registry (Adobe) >> def", {"<< /Registry (Adobe) >", ">", "def"}},
      // "[" keeps the white space after it; "]" stands alone.
      {"[ \n<41>]x", {"[ \n", "<41>", "]", "x"}},
      {"a[b]c", {"a", "[", "b", "]", "c"}},
      // "<" does not end a word; NUL is not white space.
      {"ab<cd> e\0f"s, {"ab<cd>", "e\0f"s}},
      {"<00 41", {"<00 41"}},
      // Ill-formed UTF-8 becomes U+FFFD, one per maximal ill-formed subsequence.
      {"a\xff\xe2\x82z", {"a\xEF\xBF\xBD\xEF\xBF\xBDz"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(all_tokens(c.input), c.tokens) << c.input;
  }
}

TEST(ParseHexToken, PairsOfDigitsGiveBytes) {
  struct Case {
    std::string token;
    std::string bytes;
  };
  const Case cases[] = {
      {"<0041>", "\x00\x41"s},
      {"<41 42>", "\x41"},     // the pair " 4" is dropped, "2" is unpaired
      {"<+5ff>", "\x05\xff"},  // "+5" reads as 5
      {"<-5ff>", "\xff"},
      {"<4G41>", "\x41"},
      {"<414>", "\x41"},
      {"<>", ""},
      {"<", ""},
      {"0041", ""},
      {"<0041", ""},
      {" \t<0041>\xC2\xA0", "\x00\x41"s},  // Unicode white space is trimmed
      {"<\xC3\xA9"
       "041>",
       "\x41"},  // a non-ASCII character is one character
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_hex_token(c.token), c.bytes) << c.token;
  }
}

TEST(ParseToUnicodeCMap, ReadsARealisticStream) {
  const CMap cmap = parse_to_unicode_cmap(R"(/CIDInit /ProcSet findresource begin
12 dict begin
begincmap
/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def
/CMapName /Adobe-Identity-UCS def
/CMapType 2 def
2 begincodespacerange
<00> <80>
<8140> <FFFF>
endcodespacerange
3 beginbfchar
<0003> <0020>
<01> <D835DC00>
<0004> <00660069>
endbfchar
2 beginbfrange
<0010> <0012> <0041>
<0020> <0022> [<0061> <0062>
<0063>]
endbfrange
1 begincidrange
<0030> <0031> 5
endcidrange
endcmap
CMapName currentdict /CMap defineresource pop
end
end
)");
  EXPECT_EQ(cmap.codespace, (std::vector<CodespaceRange>{{1, 0x00, 0x80}, {2, 0x8140, 0xFFFF}}));
  const std::unordered_map<uint32_t, std::u32string> expected = {
      {0x03, U" "}, {0x01, U"\U0001D400"}, {0x04, U"fi"}, {0x10, U"A"}, {0x11, U"B"},
      {0x12, U"C"}, {0x20, U"a"},          {0x21, U"b"},  {0x22, U"c"},
  };
  EXPECT_EQ(expand(cmap), expected);  // the cidrange section is ignored
}

TEST(ParseToUnicodeCMap, CodespaceDefaultsAndMalformedRanges) {
  const CMap none = parse_to_unicode_cmap("beginbfchar <01> <0041> endbfchar");
  EXPECT_EQ(none.codespace, (std::vector<CodespaceRange>{{1, 0x00, 0xFF}}));

  const CMap mixed = parse_to_unicode_cmap(
      "begincodespacerange <00> <FFFF> <0000> <FFFF> <> <> <0102030405> <AABBCCDDEE> "
      "endcodespacerange");
  // Unequal and empty ranges are ignored; five bytes keep the last four.
  EXPECT_EQ(mixed.codespace,
            (std::vector<CodespaceRange>{{2, 0x0000, 0xFFFF}, {5, 0x02030405, 0xBBCCDDEE}}));
}

TEST(ParseToUnicodeCMap, BfRangeDestinations) {
  struct Case {
    std::string body;
    std::unordered_map<uint32_t, std::u32string> map;
  };
  const Case cases[] = {
      // Only the first character of a string destination is used.
      {"<01> <02> <00660069>", {{1, U"f"}, {2, U"g"}}},
      // A surrogate pair destination increments as one scalar value.
      {"<01> <02> <D835DC00>", {{1, U"\U0001D400"}, {2, U"\U0001D401"}}},
      // Codes whose character falls on a surrogate or beyond U+10FFFF store nothing.
      {"<01> <03> <D7FF>", {{1, U"\uD7FF"}}},
      {"<01> <03> <DBFFDFFF>", {{1, U"\U0010FFFF"}}},
      {"<05> <04> <0041>", {}},  // high below low
      {"<01> <02> <D835>", {}},  // unpaired surrogate
      {"<01> <02> <004>", {}},   // one byte after pairing
      // Array destinations beyond high are ignored; the next entry is read.
      {"<0000> <0001> [<0041> <0042> <0043>] <0005> <0005> <0044>",
       {{0, U"A"}, {1, U"B"}, {5, U"D"}}},
      // An undecodable array element stores nothing but uses up its code.
      {"<0000> <0002> [<0041> <D800> <0043>]", {{0, U"A"}, {2, U"C"}}},
      {"<0005> <0002> [<0041>]", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(expand(parse_to_unicode_cmap("beginbfrange " + c.body + " endbfrange")), c.map)
        << c.body;
  }
}

TEST(ParseToUnicodeCMap, MalformedEntriesStoreWhatTheirTokensGive) {
  struct Case {
    std::string stream;
    std::unordered_map<uint32_t, std::u32string> map;
  };
  const Case cases[] = {
      {"beginbfchar <02> <D835> <03> <0041> endbfchar", {{3, U"A"}}},
      // A later entry replaces an earlier one.
      {"beginbfchar <03> <0041> <03> <0042> endbfchar", {{3, U"B"}}},
      // A source that is not a hexadecimal string reads as code 0.
      {"beginbfchar foo <0041> endbfchar", {{0, U"A"}}},
      // A stream that ends inside a section ends the section.
      {"beginbfchar <01> <0041> <02>", {{1, U"A"}}},
      {"beginbfrange <01> <02> [<0041>", {{1, U"A"}}},
      // Keywords are case-sensitive, and entries outside sections are ignored.
      {"BEGINBFCHAR <01> <0041> endbfchar <02> <0042>", {}},
      // usecmap and notdef sections are not read.
      {"/Other usecmap beginnotdefrange <00> <1F> 1 endnotdefrange", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(expand(parse_to_unicode_cmap(c.stream)), c.map) << c.stream;
  }
}

TEST(ParseEncodingCMap, ReadsHexAndDecimalDestinations) {
  const EncodingMap encoding = parse_encoding_cmap(R"(
1 begincodespacerange <0000> <FFFF> endcodespacerange
3 beginbfchar <0001> <0010> <> <0011> <0002> <> endbfchar
2 beginbfrange
<0100> <0102> <0010>
<0200> <0202> [<0020> foo]
<0300> <0301> <FFFFFFFF>
endbfrange
2 begincidchar <0400> 7 <0401> x7 <0402> 4294967296 endcidchar
1 begincidrange <0500> <0502> 100 <0600> <0601> -1 endcidrange
)");
  EXPECT_EQ(encoding.codespace, (std::vector<CodespaceRange>{{2, 0x0000, 0xFFFF}}));
  const std::unordered_map<uint32_t, uint32_t> expected = {
      {0x0001, 0x10},       {0x0100, 16},  {0x0101, 17},  {0x0102, 18},
      {0x0200, 0x20},       {0x0201, 0},  // a destination without hexadecimal bytes reads as 0
      {0x0300, 0xFFFFFFFF}, {0x0301, 0},  // 32-bit wrap-around
      {0x0400, 7},          {0x0500, 100}, {0x0501, 101}, {0x0502, 102},
  };
  EXPECT_EQ(expand(encoding), expected);
  EXPECT_EQ(parse_encoding_cmap("").codespace, (std::vector<CodespaceRange>{{1, 0x00, 0xFF}}));
}

// Published CMap files as installed with the CJK data of the PDF tools.
constexpr char kJapanCMapDir[] = "/usr/share/fonts/cmap/adobe-japan1/";

TEST(ParseEncodingCMap, WritingMode) {
  EXPECT_FALSE(parse_encoding_cmap("/CMapName /X def").vertical);
  EXPECT_TRUE(parse_encoding_cmap("/CMapName /X-V def /WMode 1 def").vertical);
  EXPECT_FALSE(parse_encoding_cmap("/WMode 0 def").vertical);
  EXPECT_FALSE(parse_encoding_cmap("/WMode").vertical);
}

TEST(CMapFiles, ReadsAPublishedEncodingCMap) {
  const auto bytes = testing::read_file(std::string(kJapanCMapDir) + "90ms-RKSJ-H");
  if (!bytes) GTEST_SKIP() << "CJK CMap files not installed";
  const EncodingMap encoding = parse_encoding_cmap(*bytes);
  EXPECT_EQ(encoding.codespace,
            (std::vector<CodespaceRange>{
                {1, 0x00, 0x80}, {2, 0x8140, 0x9FFC}, {1, 0xA0, 0xDF}, {2, 0xE040, 0xFCFC}}));
  EXPECT_EQ(expand(encoding).at(0x20), 231u);
  EXPECT_EQ(expand(encoding).at(0x7D), 231u + 0x5D);
  EXPECT_EQ(expand(encoding).at(0x7E), 631u);
  EXPECT_EQ(expand(encoding).at(0x817E), 633u + 0x3E);
  EXPECT_FALSE(expand(encoding).contains(0x00));  // notdef ranges are not read
}

TEST(CMapFiles, ReadsAPublishedUnicodeCMap) {
  const auto bytes = testing::read_file(std::string(kJapanCMapDir) + "90ms-RKSJ-UCS2");
  if (!bytes) GTEST_SKIP() << "CJK CMap files not installed";
  const CMap cmap = parse_to_unicode_cmap(*bytes);
  EXPECT_EQ(cmap.codespace.size(), 5u);
  EXPECT_EQ(expand(cmap).at(0x41), U"A");
  EXPECT_EQ(expand(cmap).at(0xA1), U"\uFF61");
  EXPECT_EQ(expand(cmap).at(0x8142), U"\u3002");
  EXPECT_GT(cmap.size(), 7000u);
}

TEST(CMapGuards, EveryTruncationOfARealStreamReadsSafely) {
  const auto bytes = testing::read_file(std::string(kJapanCMapDir) + "90ms-RKSJ-H");
  if (!bytes) GTEST_SKIP() << "CJK CMap files not installed";
  const std::string_view whole(*bytes);
  const size_t body = whole.find("begincodespacerange");
  ASSERT_NE(body, std::string_view::npos);
  // Cut inside every token of the sections (ranges, tokens and sections
  // that end early), then look at what was read.
  size_t previous_size = 0;
  for (size_t end = body; end <= body + 600 && end <= whole.size(); ++end) {
    const EncodingMap encoding = parse_encoding_cmap(whole.substr(0, end));
    const CMap cmap = parse_to_unicode_cmap(whole.substr(0, end));
    ASSERT_FALSE(encoding.codespace.empty());
    ASSERT_FALSE(cmap.codespace.empty());
    EXPECT_GE(encoding.size(), previous_size) << end;  // a longer prefix reads more
    previous_size = encoding.size();
  }
  EXPECT_GT(previous_size, 0u);
}

TEST(CMapGuards, HostileRangeStoresUpToThePerEntryBound) {
  const CMap cmap = parse_to_unicode_cmap(
      "beginbfrange <00000000> <FFFFFFFF> <D800DC00> endbfrange "
      "beginbfchar <FFFFFFFF> <0042> endbfchar");
  // What the range stored up to the bound is kept, and later entries still count.
  EXPECT_EQ(cmap.size(), kMaxCodesPerCMapRange + 1);
  EXPECT_EQ(expand(cmap).at(0), U"\U00010000");
  EXPECT_EQ(expand(cmap).at(kMaxCodesPerCMapRange - 1), U"\U0001FFFF");
  EXPECT_FALSE(expand(cmap).contains(kMaxCodesPerCMapRange));
  EXPECT_EQ(expand(cmap).at(0xFFFFFFFF), U"B");

  const EncodingMap encoding =
      parse_encoding_cmap("begincidrange <00000000> <FFFFFFFF> 0 endcidrange");
  EXPECT_EQ(encoding.size(), kMaxCodesPerCMapRange);
  EXPECT_EQ(expand(encoding).at(kMaxCodesPerCMapRange - 1), kMaxCodesPerCMapRange - 1);
}

TEST(CMapGuards, HostileStreamStoresUpToThePerStreamBound) {
  // Many huge ranges over distinct codes, then a single entry: the stream
  // budget is spent in order and everything after it stores nothing.
  std::string to_unicode = "beginbfrange\n";
  std::string encoding = "beginbfrange\n";
  for (int i = 0; i < 64; ++i) {
    char line[64];
    snprintf(line, sizeof line, "<%02X000000> <%02XFFFFFF> <D800DC00>\n", i, i);
    to_unicode += line;
    encoding += line;
  }
  to_unicode += "endbfrange beginbfchar <FFFFFFFF> <0042> endbfchar";
  encoding += "endbfrange beginbfchar <FFFFFFFF> <0042> endbfchar";

  const CMap cmap = parse_to_unicode_cmap(to_unicode);
  EXPECT_EQ(cmap.size(), kMaxCodesPerCMap);
  EXPECT_TRUE(expand(cmap).contains(0x03000000));
  EXPECT_FALSE(expand(cmap).contains(0x04000000));
  EXPECT_FALSE(expand(cmap).contains(0xFFFFFFFF));

  const EncodingMap encoding_map = parse_encoding_cmap(encoding);
  EXPECT_EQ(encoding_map.size(), kMaxCodesPerCMap);
  EXPECT_FALSE(expand(encoding_map).contains(0xFFFFFFFF));

  // Replacing the same codes again and again is bounded too.
  std::string repeated = "beginbfrange\n";
  for (int i = 0; i < 10000; ++i) repeated += "<0000> <FFFF> <D800DC00>\n";
  const CMap same = parse_to_unicode_cmap(repeated + "endbfrange");
  EXPECT_EQ(same.size(), 0x10000u);
  EXPECT_EQ(same.runs.size(), 1u);
}

// A range entry costs one run however many codes it covers, so fonts that
// each bring such a map cost little.
TEST(CMapGuards, RangesAreHeldAsRuns) {
  const CMap cmap = parse_to_unicode_cmap(
      "beginbfrange <000000> <00FFFF> <D800DC00> <010000> <01FFFF> <D83CDC00> endbfrange");
  EXPECT_EQ(cmap.size(), 0x20000u);
  EXPECT_EQ(cmap.runs.size(), 2u);
  EXPECT_TRUE(cmap.with_text(0x1FFFF, [](std::u32string_view text) {
    EXPECT_EQ(text, U"\U0002EFFF");  // U+1F000 + 0xFFFF
  }));
  const EncodingMap encoding =
      parse_encoding_cmap("begincidrange <000000> <00FFFF> 1 <010000> <01FFFF> 65537 endcidrange");
  EXPECT_EQ(encoding.size(), 0x20000u);
  // Runs that continue each other are joined.
  EXPECT_EQ(encoding.runs, (std::vector<CodeRun>{{0, 0x1FFFF, 1}}));
  EXPECT_EQ(encoding.cid_of(0x1FFFF), 0x20000u);
  EXPECT_EQ(encoding.cid_of(0x20000), std::nullopt);
}

// Later entries replace what earlier ones mapped, code by code, whatever the
// overlap: random streams over a few codes against a map filled code by code.
TEST(ParseToUnicodeCMap, LaterEntriesReplaceEarlierOnesCodeByCode) {
  std::mt19937 rng(5);
  for (int round = 0; round < 300; ++round) {
    std::string stream;
    std::unordered_map<uint32_t, std::u32string> text_model;
    std::unordered_map<uint32_t, uint32_t> cid_model;
    const int entries = 1 + static_cast<int>(rng() % 8);
    for (int e = 0; e < entries; ++e) {
      const uint32_t low = rng() % 40;
      const uint32_t high = low + rng() % 12;
      // Characters near the surrogates, so that some codes map nothing.
      const char32_t c = rng() % 3 == 0 ? 0xD7F8 + rng() % 16 : 0x41 + rng() % 20;
      const bool surrogate = c >= 0xD800;
      char line[96];
      if (rng() % 3 == 0) {
        snprintf(line, sizeof line, "beginbfchar <%02X> <%04X> endbfchar\n", low,
                 static_cast<unsigned>(c));
        // A lone surrogate is no text: the entry maps nothing.
        if (!surrogate) text_model[low] = std::u32string(1, c);
        cid_model[low] = c;
      } else {
        snprintf(line, sizeof line, "beginbfrange <%02X> <%02X> <%04X> endbfrange\n", low, high,
                 static_cast<unsigned>(c));
        for (uint32_t code = low; code <= high; ++code) {
          const char32_t shown = c + (code - low);
          if (!surrogate && (shown < 0xD800 || shown > 0xDFFF)) {
            text_model[code] = std::u32string(1, shown);
          }
          cid_model[code] = c + (code - low);
        }
      }
      stream += line;
    }
    ASSERT_EQ(expand(parse_to_unicode_cmap(stream)), text_model) << stream;
    ASSERT_EQ(expand(parse_encoding_cmap(stream)), cid_model) << stream;
  }
}

}  // namespace
}  // namespace tressa::fonts
