#include "fonts/predefined_cmap.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "fonts/cid_to_unicode.h"
#include "fonts/cjk_tables.h"

namespace tressa::fonts {
namespace {

using namespace std::literals;

PredefinedCMap cmap_named(std::string_view name) {
  std::optional<PredefinedCMap> cmap = find_predefined_cmap(name);
  EXPECT_TRUE(cmap.has_value()) << name;
  return cmap.value_or(PredefinedCMap{});
}

// The codes of a whole string, as font code cuts them.
std::vector<CMapCode> codes_of(const PredefinedCMap& cmap, std::string_view bytes) {
  std::vector<CMapCode> codes;
  while (!bytes.empty()) {
    codes.push_back(next_char_code(cmap, bytes));
    bytes.remove_prefix(codes.back().size);
  }
  return codes;
}

TEST(PredefinedCMap, BytesGiveCidsAndCharacters) {
  struct Case {
    std::string cmap;
    std::string bytes;  // exactly one code
    std::optional<uint32_t> cid;
    std::optional<char32_t> unicode;
  };
  const Case cases[] = {
      {"90ms-RKSJ-H", "\x82\xA0"s, 843, U'\u3042'},  // hiragana a
      {"90ms-RKSJ-H", "A"s, 264, U'A'},
      {"90ms-RKSJ-H", "\xB1"s, 343, U'\uFF71'},  // half-width katakana a
      {"90ms-RKSJ-H", "\x81\x41"s, 634, U'\u3001'},
      // Vertical CMaps map their own forms and fall back on the horizontal one.
      {"90ms-RKSJ-V", "\x81\x41"s, 7887, U'\uFE11'},
      {"90ms-RKSJ-V", "\x82\xA0"s, 843, U'\u3042'},
      {"EUC-H", "\xA4\xA2"s, 843, U'\u3042'},
      {"EUC-V", "\xA4\xA2"s, 843, U'\u3042'},
      {"UniJIS-UCS2-H", "\x30\x42"s, 843, U'\u3042'},
      {"UniJIS-UCS2-H", "\x00\x41"s, 34, U'A'},
      {"UniJIS-UTF8-H", "\xE3\x81\x82"s, 843, U'\u3042'},
      {"UniJIS-UTF16-H", "\xD8\x40\xDC\x0B"s, 13839, U'\U0002000B'},
      {"UniJIS-UTF32-H", "\x00\x00\x30\x42"s, 843, U'\u3042'},
      {"UniJIS-UTF32-H", "\x00\x02\x0B\x9F"s, 13803, U'\U00020B9F'},
      {"UniJIS-UTF16-V", "\x30\x01"s, 7887, U'\uFE11'},
      // The UCS-2 and UTF-16 forms of one CMap differ in places, and the
      // UCS-2 form leaves some codes unmapped that the UTF-16 form maps.
      {"UniJIS-UCS2-H", "\x00\x7C"s, 93, U'\u00A6'},
      {"UniJIS-UTF16-H", "\x00\x7C"s, 99, U'|'},
      {"UniJIS-UCS2-H", "\x00\xA0"s, std::nullopt, std::nullopt},
      {"UniJIS-UTF16-H", "\x00\xA0"s, 1, U'\u00A0'},
      {"GBK-EUC-H", "\xB0\xA1"s, 940, U'\u554A'},
      {"GBK-EUC-H", "A"s, 846, U'\uFF21'},
      {"GBK-EUC-V", "\xB0\xA1"s, 940, U'\u554A'},
      {"GB-EUC-H", "\xB0\xA1"s, 940, U'\u554A'},
      {"GBK2K-H", "\x81\x39\xEF\x30"s, 22530, U'\u3401'},
      {"UniGB-UCS2-H", "\x55\x4A"s, 940, U'\u554A'},
      {"UniGB-UCS2-H", "\x30\x01"s, 97, U'\u3001'},
      {"UniGB-UCS2-V", "\x30\x01"s, 575, U'\uFE11'},
      {"B5pc-H", "\xA4\x40"s, 595, U'\u4E00'},
      {"ETen-B5-H", "\xA4\x40"s, 595, U'\u4E00'},
      {"CNS-EUC-H", "\x8E\xA2\xA1\xA1"s, 5996, U'\u4E42'},
      {"UniCNS-UCS2-H", "\x4E\x00"s, 595, U'\u4E00'},
      {"KSC-EUC-H", "\xB0\xA1"s, 1086, U'\uAC00'},
      {"KSCms-UHC-H", "\x81\x41"s, 9333, U'\uAC02'},
      {"KSC-Johab-H", "\x88\x61"s, 1086, U'\uAC00'},
      {"UniKS-UCS2-H", "\xAC\x00"s, 1086, U'\uAC00'},
      // Codes in the codespace that map to nothing.
      {"GBK2K-H", "\x81\x30\x81\x30"s, std::nullopt, std::nullopt},
      {"UniCNS-UTF16-H", "\xD8\x40\xDC\x00"s, std::nullopt, std::nullopt},
      {"90ms-RKSJ-H", "\x01"s, std::nullopt, std::nullopt},
      {"UniJIS-UTF16-H", "\xDB\xFF\xDF\xFF"s, std::nullopt, std::nullopt},
      {"UniJIS-UTF32-H", "\x00\x10\xFF\xFF"s, std::nullopt, std::nullopt},
      // UTF-8 codes in the codespace that spell no character: overlong forms
      // and a surrogate.
      {"UniJIS-UTF8-H", "\xC1\x81"s, std::nullopt, std::nullopt},
      {"UniJIS-UTF8-H", "\xE0\x81\x81"s, std::nullopt, std::nullopt},
      {"UniJIS-UTF8-H", "\xED\xA0\x80"s, std::nullopt, std::nullopt},
      // Identity: the code is the CID, whatever the font's collection.
      {"Identity-H", "\x12\x34"s, 0x1234, std::nullopt},
      {"Identity-V", "\xFF\xFF"s, 0xFFFF, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cmap);
    const PredefinedCMap cmap = cmap_named(c.cmap);
    const CMapCode code = next_char_code(cmap, c.bytes + "\x01");
    EXPECT_EQ(code.size, c.bytes.size());
    EXPECT_TRUE(code.in_codespace);
    const std::optional<uint32_t> cid = code_to_cid(cmap, code);
    EXPECT_EQ(cid, c.cid);
    if (cid && cmap.collection) {
      EXPECT_EQ(cid_to_unicode(*cmap.collection, *cid), c.unicode);
    }
  }
}

TEST(PredefinedCMap, NamesCollectionsAndWritingModes) {
  struct Case {
    std::string name;
    std::optional<CharacterCollection> collection;
    bool vertical;
  };
  const Case cases[] = {
      {"90ms-RKSJ-H", CharacterCollection::kJapan1, false},
      {"90ms-RKSJ-V", CharacterCollection::kJapan1, true},
      {"EUC-V", CharacterCollection::kJapan1, true},
      {"UniJIS-UCS2-V", CharacterCollection::kJapan1, true},
      {"GBK-EUC-H", CharacterCollection::kGB1, false},
      {"UniGB-UCS2-H", CharacterCollection::kGB1, false},
      {"GB-EUC-H", CharacterCollection::kGB1, false},
      {"B5pc-V", CharacterCollection::kCNS1, true},
      {"ETen-B5-H", CharacterCollection::kCNS1, false},
      {"UniCNS-UCS2-H", CharacterCollection::kCNS1, false},
      {"KSC-EUC-V", CharacterCollection::kKorea1, true},
      {"UniKS-UCS2-H", CharacterCollection::kKorea1, false},
      {"UniAKR-UTF16-H", CharacterCollection::kKR, false},
      {"Hojo-V", CharacterCollection::kJapan2, true},
      {"Adobe-Japan1-6", CharacterCollection::kJapan1, false},
      {"Identity-H", std::nullopt, false},
      {"Identity-V", std::nullopt, true},
  };
  for (const Case& c : cases) {
    const std::optional<PredefinedCMap> cmap = find_predefined_cmap(c.name);
    ASSERT_TRUE(cmap.has_value()) << c.name;
    EXPECT_EQ(cmap->name, c.name);
    EXPECT_EQ(cmap->collection, c.collection) << c.name;
    EXPECT_EQ(cmap->vertical, c.vertical) << c.name;
    EXPECT_FALSE(cmap->codespace.empty()) << c.name;
  }
  // Unknown names, other cases, and resources that map codes to text.
  for (std::string_view name :
       {""sv, "90ms-RKSJ-h"sv, "90ms-RKSJ"sv, "Identity"sv, "Identity#2DH"sv, "Adobe-Japan1-UCS2"sv,
        "90ms-RKSJ-UCS2"sv, "Identity-UTF16-H"sv, "90ms-RKSJ-H\0"sv}) {
    EXPECT_FALSE(find_predefined_cmap(name).has_value()) << name;
  }
}

TEST(PredefinedCMap, CodespaceSplitsStringsByteByByte) {
  struct Case {
    std::string cmap;
    std::string bytes;
    std::vector<uint8_t> sizes;
    std::vector<bool> in_codespace;
  };
  const Case cases[] = {
      {"90ms-RKSJ-H", "A\x82\xA0\xB1\x81\x41"s, {1, 2, 1, 2}, {true, true, true, true}},
      // A lead byte whose second byte is out of range still takes the length
      // of the range it starts; a lead byte at the end takes what is left.
      {"90ms-RKSJ-H",
       "\x81\x20"
       "A\x81"s,
       {2, 1, 1},
       {false, true, false}},
      // GBK2K-H: 0x82 0x30 starts a four-byte code; read as whole numbers it
      // would also pass for a two-byte one.
      {"GBK2K-H",
       "\x82\x30\x81\x30"
       "\xB0\xA1"s,
       {4, 2},
       {true, true}},
      {"GBK2K-H", "\x82\x30\x20"s, {2, 1}, {false, true}},
      {"UniJIS-UTF16-H", "\x30\x42\xD8\x40\xDC\x0B\xD8\x00"s, {2, 4, 2}, {true, true, false}},
      {"UniJIS-UTF8-H", "a\xE3\x81\x82\xF0\xA0\x80\x8B"s, {1, 3, 4}, {true, true, true}},
      {"UniJIS-UTF8-H", "\x80\xFF"s, {1, 1}, {false, false}},
      {"CNS-EUC-H", "\x8E\xA2\xA1\xA1\xC4\xA1"s, {4, 2}, {true, true}},
      {"Identity-H", "\x00\x01\x02"s, {2, 1}, {true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cmap);
    const PredefinedCMap cmap = cmap_named(c.cmap);
    std::vector<uint8_t> sizes;
    std::vector<bool> in_codespace;
    for (const CMapCode& code : codes_of(cmap, c.bytes)) {
      sizes.push_back(code.size);
      in_codespace.push_back(code.in_codespace);
      if (!code.in_codespace) {
        EXPECT_FALSE(code_to_cid(cmap, code).has_value());
      }
    }
    EXPECT_EQ(sizes, c.sizes);
    EXPECT_EQ(in_codespace, c.in_codespace);
  }
  EXPECT_EQ(next_char_code(cmap_named("90ms-RKSJ-H"), "").size, 0);
}

TEST(PredefinedCMap, NotdefRangesGiveTheCidOfUnmappedCodes) {
  const PredefinedCMap sjis = cmap_named("90ms-RKSJ-H");
  const CMapCode control = next_char_code(sjis, "\x01");
  EXPECT_FALSE(code_to_cid(sjis, control).has_value());
  EXPECT_EQ(notdef_cid(sjis, control), 231u);
  EXPECT_EQ(notdef_cid(sjis, next_char_code(sjis, "\x82\xA0")), 0u);

  const PredefinedCMap ucs2 = cmap_named("UniJIS-UCS2-H");
  EXPECT_EQ(notdef_cid(ucs2, next_char_code(ucs2, "\x00\x1F"s)), 1u);
  EXPECT_EQ(notdef_cid(ucs2, next_char_code(ucs2, "\x00\x20"s)), 0u);
  // A handle not made by find_predefined_cmap maps nothing.
  PredefinedCMap forged = sjis;
  forged.index = 60000;
  EXPECT_FALSE(code_to_cid(forged, next_char_code(sjis, "\x82\xA0")).has_value());
  EXPECT_EQ(notdef_cid(forged, control), 0u);
}

// The number of CIDs of a collection's CID -> Unicode table, 0 without one.
size_t cid_count(CharacterCollection collection) {
  for (const auto& table : cjk_tables::kCidToUnicode) {
    if (table.collection == collection) return table.bmp.size();
  }
  return 0;
}

// Every compiled CMap takes any bytes apart into codes of one to four bytes
// that cover the string. The CMaps from character codes map only to CIDs
// with a place in the collection's CID -> Unicode table (the
// Adobe-<collection>-<supplement> CMaps also reach CIDs of no character).
TEST(PredefinedCMap, EveryCMapConsumesRandomBytes) {
  std::mt19937 random(7);
  std::string bytes(1 << 14, '\0');
  for (char& b : bytes) b = static_cast<char>(random());
  size_t mapped = 0;
  ASSERT_GT(cjk_tables::kCMaps.size(), 150u);
  for (const auto& record : cjk_tables::kCMaps) {
    SCOPED_TRACE(record.name);
    const PredefinedCMap cmap = cmap_named(record.name);
    const bool by_cid = record.name.starts_with("Adobe-");
    const size_t cids = cmap.collection && !by_cid ? cid_count(*cmap.collection) : 0;
    size_t total = 0;
    for (const CMapCode& code : codes_of(cmap, bytes)) {
      ASSERT_GE(code.size, 1);
      ASSERT_LE(code.size, 4);
      total += code.size;
      if (std::optional<uint32_t> cid = code_to_cid(cmap, code)) {
        ++mapped;
        if (cids > 0) {
          EXPECT_LT(*cid, cids);
        }
      }
    }
    EXPECT_EQ(total, bytes.size());
  }
  EXPECT_GT(mapped, 0u);
}

}  // namespace
}  // namespace tressa::fonts
