// The predefined CJK CMaps that a composite font may name as its "Encoding"
// ("90ms-RKSJ-H", "UniGB-UCS2-H", "Identity-V", ...): compiled-in tables of
// their codespace ranges, code -> CID mappings, writing mode and character
// collection. The tables are immutable, so every lookup is thread-safe, and
// no lookup allocates.
//
// Font code holds the PredefinedCMap of a font and, for each shown string,
// calls next_char_code to cut off one code and code_to_cid for its CID.
#ifndef TRESSA_FONTS_PREDEFINED_CMAP_H_
#define TRESSA_FONTS_PREDEFINED_CMAP_H_

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "fonts/character_collection.h"

namespace tressa::fonts {

// A codespace range of a predefined CMap, compared byte by byte: a code of
// `size` bytes belongs to it when each of its bytes lies between the bytes
// of `low` and `high` at the same position. (The CMaps describe their code
// spaces this way; compared as whole numbers, "<8140> <FEFE>" would take
// 0x82 0x30 of GBK2K-H for a two-byte code when it starts a four-byte one.)
struct CodespaceByteRange {
  uint8_t size = 0;  // 1 to 4
  std::array<uint8_t, 4> low{};
  std::array<uint8_t, 4> high{};
};

// One code cut from a string.
struct CMapCode {
  uint32_t value = 0;  // its bytes read big-endian
  uint8_t size = 0;    // bytes it takes: 1 to 4, 0 only for an empty string
  // False when the bytes fall in no codespace range; the code then maps to
  // no CID (see next_char_code for its length).
  bool in_codespace = false;
};

// A predefined CMap: a small handle on the compiled tables, valid for the
// life of the program.
struct PredefinedCMap {
  std::string_view name;
  // The collection its CIDs belong to; nothing for Identity-H and -V, whose
  // CIDs are the font's own.
  std::optional<CharacterCollection> collection;
  int supplement = 0;
  bool vertical = false;  // WMode 1
  std::span<const CodespaceByteRange> codespace;
  uint16_t index = 0;  // position among the compiled CMaps
};

// The CMap of this name (exact, case-sensitive), or nothing. Knows every
// code -> CID CMap of the Adobe-Japan1, -Japan2, -GB1, -CNS1, -Korea1 and
// -KR collections, and Identity-H and Identity-V.
std::optional<PredefinedCMap> find_predefined_cmap(std::string_view name);

// The next code at the start of `bytes`: the shortest length from 1 to 4
// whose bytes fall in a codespace range of that length. When none does, the
// bytes are no code of the CMap; they are taken as one code of the shortest
// range length whose first byte matches (at most what is left), or as one
// byte when no range starts with that byte, so a string is always consumed.
CMapCode next_char_code(const PredefinedCMap& cmap, std::string_view bytes);

// The CID of a code, or nothing when the CMap does not map it (a code
// outside the codespace, a UTF-8 or UTF-16 code that spells no character,
// a code without an entry).
std::optional<uint32_t> code_to_cid(const PredefinedCMap& cmap, const CMapCode& code);

// The CID a code without an entry shows: the CMap's notdef range holding the
// code, else CID 0.
uint32_t notdef_cid(const PredefinedCMap& cmap, const CMapCode& code);

}  // namespace tressa::fonts

#endif  // TRESSA_FONTS_PREDEFINED_CMAP_H_
