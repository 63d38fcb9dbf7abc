/*
 * Maps keyword text to KeywordKind and back. keyword_kind_text indexes kKeywordTexts, whose order
 * must match the enumeration; lookup_keyword_kind goes through a constant hash table built from
 * that same array at compile time, so the two directions agree. Keyword::as_str and
 * is_content_stream_operator_str are built on these two lookups.
 */
#include "tokenizer/token.h"

#include <array>

namespace tressa::tokenizer {
namespace {

// The text of every kind, in enumeration order (Other last, empty).
constexpr std::array<std::string_view, kKeywordKindCount> kKeywordTexts = {
    "obj", "endobj", "stream", "endstream", "trailer", "R",                      //
    "q",   "Q",      "cm",     "w",         "J",       "j",   "M",  "d",  "ri",  //
    "i",   "gs",                                                                 //
    "m",   "l",      "c",      "v",         "y",       "h",   "re",              //
    "S",   "s",      "f",      "F",         "f*",      "B",   "B*", "b",  "b*",  //
    "n",   "W",      "W*",                                                       //
    "CS",  "cs",     "SC",     "SCN",       "sc",      "scn", "G",  "g",  "RG",  //
    "rg",  "K",      "k",                                                        //
    "sh",                                                                        //
    "BT",  "ET",     "Tc",     "Tw",        "Tz",      "TL",  "Tf", "Tr", "Ts",  //
    "Td",  "TD",     "Tm",     "T*",        "Tj",      "TJ",                     //
    "'",   "\"",                                                                 //
    "d0",  "d1",                                                                 //
    "BI",  "ID",     "EI",                                                       //
    "MP",  "DP",     "BMC",    "BDC",       "EMC",                               //
    "BX",  "EX",                                                                 //
    "Do",                                                                        //
    "",
};

// Spot checks that the text array and the enumeration stay aligned: adding or dropping an entry in
// only one of them shifts later indices and fails the build.
static_assert(kKeywordTexts[static_cast<size_t>(KeywordKind::R)] == "R");
static_assert(kKeywordTexts[static_cast<size_t>(KeywordKind::q)] == "q");
static_assert(kKeywordTexts[static_cast<size_t>(KeywordKind::sh)] == "sh");
static_assert(kKeywordTexts[static_cast<size_t>(KeywordKind::TJ)] == "TJ");
static_assert(kKeywordTexts[static_cast<size_t>(KeywordKind::double_quote)] == "\"");
static_assert(kKeywordTexts[static_cast<size_t>(KeywordKind::Do)] == "Do");

// Keywords of up to 8 bytes are looked up as one 64-bit value (words never
// contain 0x00, so zero padding is unambiguous) in an open-addressing table
// built at compile time. The only longer keyword, endstream, is compared
// directly.
constexpr uint64_t pack_word(std::string_view word) {
  // Little-endian packing: 'cm' becomes 0x6D63, with 'c' in the low byte. A ninth byte would shift
  // by 64 bits, so both callers pass at most 8 bytes.
  uint64_t packed = 0;
  for (size_t i = 0; i < word.size(); ++i) {
    packed |= uint64_t{static_cast<unsigned char>(word[i])} << (8 * i);
  }
  return packed;
}

// 256 slots for fewer than 100 keywords keep the table sparse and probe chains short.
constexpr size_t kSlotBits = 8;
constexpr size_t kSlotCount = size_t{1} << kSlotBits;

constexpr size_t slot_of(uint64_t packed) {
  // Multiplies by a fixed odd constant, wrapping modulo 2^64, and keeps the top kSlotBits bits,
  // giving a slot in 0..255.
  return static_cast<size_t>((packed * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
}

struct KeywordTable {
  std::array<uint64_t, kSlotCount> packed{};
  // Storing kind + 1 lets 0 mark an empty slot even though kind 0, obj, is a real entry.
  std::array<uint8_t, kSlotCount> kind_plus_one{};  // 0: empty slot
};

constexpr KeywordTable build_table() {
  KeywordTable table;
  // Other, the last kind, is not inserted, and endstream is left out by the length test; a
  // collision moves on to the next free slot, wrapping at the end.
  for (int kind = 0; kind < kKeywordKindCount - 1; ++kind) {
    std::string_view text = kKeywordTexts[kind];
    if (text.size() > 8) continue;
    uint64_t packed = pack_word(text);
    size_t slot = slot_of(packed);
    while (table.kind_plus_one[slot] != 0) slot = (slot + 1) % kSlotCount;
    table.packed[slot] = packed;
    table.kind_plus_one[slot] = static_cast<uint8_t>(kind + 1);
  }
  return table;
}

constexpr KeywordTable kTable = build_table();

}  // namespace

std::string_view keyword_kind_text(KeywordKind kind) {
  return kKeywordTexts[static_cast<size_t>(kind)];
}

std::optional<KeywordKind> lookup_keyword_kind(std::string_view word) {
  // Only endstream has nine bytes, so one comparison settles that length, and no longer word can
  // match.
  if (word.empty() || word.size() > 9) return std::nullopt;
  if (word.size() == 9) {
    if (word == "endstream") return KeywordKind::endstream;
    return std::nullopt;
  }
  uint64_t packed = pack_word(word);
  // Follows the same probe sequence as build_table; the first empty slot ends the chain, and empty
  // slots always remain, so the loop terminates.
  for (size_t slot = slot_of(packed);; slot = (slot + 1) % kSlotCount) {
    uint8_t entry = kTable.kind_plus_one[slot];
    if (entry == 0) return std::nullopt;
    if (kTable.packed[slot] == packed) {
      // A word with trailing 0x00 bytes packs like the shorter word.
      auto kind = static_cast<KeywordKind>(entry - 1);
      // e.g. 'q' followed by a 0x00 byte packs exactly as 'q' but has length 2, so it is rejected.
      if (keyword_kind_text(kind).size() != word.size()) return std::nullopt;
      return kind;
    }
  }
}

std::string_view Keyword::as_str() const {
  // Other returns its stored text, which the lexer leaves empty for a word that is not valid
  // UTF-8; every other kind returns its table text.
  if (kind == KeywordKind::Other) return other;
  return keyword_kind_text(kind);
}

bool is_content_stream_operator_str(std::string_view text) {
  // A word outside the table gives nullopt and so false; a table word counts only if
  // is_operator_kind accepts its kind.
  auto kind = lookup_keyword_kind(text);
  return kind && is_operator_kind(*kind);
}

}  // namespace tressa::tokenizer
