// The compiled-in tables behind predefined_cmap.h and cid_to_unicode.h. The
// data is generated at build time by tools/gen_cjk_cmaps.py from the CMap and
// cidToUnicode resources of poppler-data, into cjk_tables.cc in the build
// tree.
//
// Mappings. A code is looked up by a 32-bit key (see KeyForm). A mapping
// table holds the keys it maps in pages of one upper 16-bit half each; a page
// holds ranges (keys first..last map to cid, cid + 1, ...) and single keys,
// both sorted by their lower 16 bits. A table with a base holds only where it
// differs from the base: a key it does not hold is looked up in the base, and
// a key it maps to kNoCid has no CID.
#ifndef TRESSA_FONTS_CJK_TABLES_H_
#define TRESSA_FONTS_CJK_TABLES_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "fonts/character_collection.h"
#include "fonts/predefined_cmap.h"

namespace tressa::fonts::cjk_tables {

inline constexpr uint16_t kNoCid = 0xFFFF;
// Most bases under one table (the generator checks it).
inline constexpr size_t kMaxBaseDepth = 3;

// How a code becomes its key.
enum class KeyForm : uint8_t {
  kCodeValue,  // the code's value
  kUtf8,       // the Unicode scalar its UTF-8 bytes spell
  kUtf16,      // the Unicode scalar its UTF-16BE units spell
  kIdentity,   // no table: the code's value is the CID
};

struct KeyPage {
  uint16_t high;
  uint32_t range_begin;
  uint32_t range_count;
  uint32_t single_begin;
  uint32_t single_count;
};

struct MappingTable {
  uint32_t page_begin;
  uint32_t page_count;
  int32_t base;  // index into kTables, or -1
};

// Codes of `size` bytes from first to last (values) show `cid` when unmapped.
struct NotdefRange {
  uint8_t size;
  uint32_t first;
  uint32_t last;
  uint16_t cid;
};

struct CMapRecord {
  std::string_view name;
  std::optional<CharacterCollection> collection;
  uint8_t supplement;
  uint8_t wmode;
  KeyForm key_form;
  uint16_t codespace_begin;
  uint16_t codespace_count;
  uint16_t notdef_begin;
  uint16_t notdef_count;
  int32_t table;  // index into kTables, or -1 (Identity)
};

// A CID whose character lies above U+FFFF.
struct WideCid {
  uint16_t cid;
  uint32_t unicode;
};

// CID -> Unicode of one collection: `bmp` has an entry per CID (0: none or
// above U+FFFF); `wide` is sorted by CID.
struct CidToUnicodeTable {
  CharacterCollection collection;
  std::span<const uint16_t> bmp;
  std::span<const WideCid> wide;
};

// Ranges and singles of every page, one array per field.
extern const std::span<const uint16_t> kRangeFirst;
extern const std::span<const uint16_t> kRangeLast;
extern const std::span<const uint16_t> kRangeCid;
extern const std::span<const uint16_t> kSingleKey;
extern const std::span<const uint16_t> kSingleCid;
extern const std::span<const KeyPage> kPages;
extern const std::span<const MappingTable> kTables;
extern const std::span<const CodespaceByteRange> kCodespaces;
extern const std::span<const NotdefRange> kNotdefRanges;
extern const std::span<const CMapRecord> kCMaps;  // sorted by name
extern const std::span<const CidToUnicodeTable> kCidToUnicode;

}  // namespace tressa::fonts::cjk_tables

#endif  // TRESSA_FONTS_CJK_TABLES_H_
