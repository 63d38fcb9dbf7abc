// The two readers of CMap streams: a font's ToUnicode map (code -> text) and
// a composite font's embedded encoding CMap (code -> CID). Both also carry
// the codespace ranges that split a shown string into codes.
#ifndef TRESSA_FONTS_CMAP_H_
#define TRESSA_FONTS_CMAP_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tressa::fonts {

// Codes of `byte_count` bytes, read big-endian, from `low` to `high`
// inclusive. Only lengths 1 to 4 ever match a code.
struct CodespaceRange {
  uint32_t byte_count = 0;
  uint32_t low = 0;
  uint32_t high = 0;
  friend bool operator==(const CodespaceRange&, const CodespaceRange&) = default;
};

// A ToUnicode map. `codespace` is never empty: a stream that declares no
// range gets the single range (1, 0x00, 0xFF).
struct CMap {
  std::vector<CodespaceRange> codespace;
  std::unordered_map<uint32_t, std::u32string> map;  // one or more characters
};

// An encoding CMap of a composite font; `codespace` as in CMap.
struct EncodingMap {
  std::vector<CodespaceRange> codespace;
  std::unordered_map<uint32_t, uint32_t> map;  // code -> CID
  bool vertical = false;                       // the stream sets /WMode 1
};

// A range entry declares up to 2^32 codes and each code stores one map
// entry. Real fonts stay far below these bounds; a hostile stream stops
// storing at them and keeps what it stored so far.
//
// Most codes one range entry walks: one full two-byte code space.
inline constexpr uint32_t kMaxCodesPerCMapRange = 1u << 16;
// Most codes one stream stores or walks in all (every entry counts).
inline constexpr uint32_t kMaxCodesPerCMap = 1u << 18;

// Reads a ToUnicode stream: sections bfchar, bfrange (string and array
// destinations, UTF-16BE text) and codespacerange; every other token is
// ignored. A later entry for a code replaces an earlier one. Never fails.
CMap parse_to_unicode_cmap(std::string_view bytes);

// Reads an embedded encoding CMap: codespacerange, bfchar and bfrange with
// hexadecimal destinations read as numbers, cidchar and cidrange with
// decimal CIDs, and the writing mode ("/WMode 1"). Never fails.
EncodingMap parse_encoding_cmap(std::string_view bytes);

}  // namespace tressa::fonts

#endif  // TRESSA_FONTS_CMAP_H_
