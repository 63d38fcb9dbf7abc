// Lookups in the compiled predefined CMaps (see predefined_cmap.h and, for
// the layout of the data, cjk_tables.h).
#include "fonts/predefined_cmap.h"

#include <algorithm>

#include "base/utf16.h"
#include "base/utf8.h"
#include "fonts/cjk_tables.h"

namespace tressa::fonts {
namespace {

using cjk_tables::CMapRecord;
using cjk_tables::KeyForm;

// The compiled record of a handle; nothing for a handle that
// find_predefined_cmap did not make.
const CMapRecord* record_of(const PredefinedCMap& cmap) {
  // The handle is trusted only when its index lies within kCMaps and the record there carries the
  // same name, so a handle not made by find_predefined_cmap yields no record rather than another
  // CMap's tables.
  if (cmap.index >= cjk_tables::kCMaps.size()) return nullptr;
  const CMapRecord& record = cjk_tables::kCMaps[cmap.index];
  return record.name == cmap.name ? &record : nullptr;
}

// Reads range.size bytes, so the caller must hold at least that many; each byte is checked against
// its own bounds, so 0x82 0x30 fails <8140> <FEFE> at the second byte because 0x30 is below 0x40.
bool in_range(const CodespaceByteRange& range, std::string_view bytes) {
  for (size_t i = 0; i < range.size; ++i) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    if (b < range.low[i] || b > range.high[i]) return false;
  }
  return true;
}

// Folds bytes most significant first: 0x81 0x40 gives 0x8140; callers pass at most four bytes, so
// the value fits.
uint32_t big_endian(std::string_view bytes) {
  uint32_t value = 0;
  for (char c : bytes) value = (value << 8) | static_cast<uint8_t>(c);
  return value;
}

// The key of a code, or nothing when a UTF code spells no character.
std::optional<uint32_t> key_of(KeyForm form, const CMapCode& code) {
  switch (form) {
    // Code-value and Identity CMaps use the code's number itself as the key.
    case KeyForm::kCodeValue:
    case KeyForm::kIdentity:
      return code.value;
    case KeyForm::kUtf8: {
      // The bytes are rebuilt from the big-endian value: size 3 and value 0xE38182 give 0xE3,
      // 0x81, 0x82; code_to_cid has already limited size to 4.
      char bytes[4];
      for (int i = 0; i < code.size; ++i) {
        bytes[i] = static_cast<char>((code.value >> (8 * (code.size - 1 - i))) & 0xFF);
      }
      const base::Utf8Sequence sequence =
          base::first_utf8_sequence(std::string_view(bytes, static_cast<size_t>(code.size)));
      // A key exists only when the whole code is exactly one well-formed sequence; a truncated
      // sequence, or one that leaves bytes over, gives none.
      if (!sequence.well_formed || sequence.size != static_cast<size_t>(code.size)) {
        return std::nullopt;
      }
      return static_cast<uint32_t>(sequence.ch);
    }
    case KeyForm::kUtf16: {
      // A two-byte code is one UTF-16 unit, and a lone surrogate spells no character.
      if (code.size == 2) {
        if (base::is_surrogate(code.value)) return std::nullopt;
        return code.value;
      }
      // A four-byte code must be a lead surrogate followed by a trail one: 0xD83DDE00 splits into
      // 0xD83D and 0xDE00, which combine to U+1F600.
      const char32_t lead = code.value >> 16;
      const char32_t trail = code.value & 0xFFFF;
      if (code.size != 4 || !base::is_lead_surrogate(lead) || !base::is_trail_surrogate(trail)) {
        return std::nullopt;
      }
      return static_cast<uint32_t>(base::combine_surrogates(lead, trail));
    }
  }
  return std::nullopt;
}

// The entry of `key` in one table, without its base: its CID, kNoCid for a
// key the table hides, nothing for a key the table does not hold.
std::optional<uint16_t> find_in_table(const cjk_tables::MappingTable& table, uint32_t key) {
  // A key splits into a 16-bit page (its high half) and an offset in it; a table's pages are
  // sorted by high half, so lower_bound finds the page or proves it absent.
  const auto pages = cjk_tables::kPages.subspan(table.page_begin, table.page_count);
  const auto high = static_cast<uint16_t>(key >> 16);
  const auto low = static_cast<uint16_t>(key & 0xFFFF);
  auto page = std::lower_bound(pages.begin(), pages.end(), high,
                               [](const cjk_tables::KeyPage& p, uint16_t h) { return p.high < h; });
  if (page == pages.end() || page->high != high) return std::nullopt;

  // A page's ranges are sorted by first key, so the range just before upper_bound is the only one
  // that can hold low; its CIDs run consecutively, so a range starting at 0x8140 with CID 633 maps
  // 0x8142 to 635.
  const auto firsts = cjk_tables::kRangeFirst.subspan(page->range_begin, page->range_count);
  auto range = std::upper_bound(firsts.begin(), firsts.end(), low);
  if (range != firsts.begin()) {
    const size_t i = page->range_begin + static_cast<size_t>(range - firsts.begin()) - 1;
    if (low <= cjk_tables::kRangeLast[i]) {
      const uint16_t first_cid = cjk_tables::kRangeCid[i];
      // A hiding range maps every key in it to kNoCid itself, never kNoCid plus an offset.
      if (first_cid == cjk_tables::kNoCid) return first_cid;
      return static_cast<uint16_t>(first_cid + (low - *(range - 1)));
    }
  }
  // Keys no range holds are searched among the page's single keys, also sorted.
  const auto keys = cjk_tables::kSingleKey.subspan(page->single_begin, page->single_count);
  auto single = std::lower_bound(keys.begin(), keys.end(), low);
  if (single == keys.end() || *single != low) return std::nullopt;
  return cjk_tables::kSingleCid[page->single_begin + static_cast<size_t>(single - keys.begin())];
}

}  // namespace

std::optional<PredefinedCMap> find_predefined_cmap(std::string_view name) {
  const auto cmaps = cjk_tables::kCMaps;
  // kCMaps is sorted by name as byte strings, so only an exact, case-sensitive match is found.
  auto it = std::lower_bound(cmaps.begin(), cmaps.end(), name,
                             [](const CMapRecord& r, std::string_view n) { return r.name < n; });
  if (it == cmaps.end() || it->name != name) return std::nullopt;
  PredefinedCMap cmap;
  cmap.name = it->name;
  cmap.collection = it->collection;
  cmap.supplement = it->supplement;
  cmap.vertical = it->wmode == 1;
  cmap.codespace = cjk_tables::kCodespaces.subspan(it->codespace_begin, it->codespace_count);
  // Kept so that record_of can reach the record again without a search.
  cmap.index = static_cast<uint16_t>(it - cmaps.begin());
  return cmap;
}

CMapCode next_char_code(const PredefinedCMap& cmap, std::string_view bytes) {
  if (bytes.empty()) return {};
  // Lengths are tried shortest first, each against every range, so a one-byte range wins over a
  // longer range sharing that first byte; the size bound keeps in_range from reading past the end.
  for (uint8_t size = 1; size <= 4 && size <= bytes.size(); ++size) {
    for (const auto& range : cmap.codespace) {
      if (range.size == size && in_range(range, bytes)) {
        return {big_endian(bytes.substr(0, size)), size, true};
      }
    }
  }
  // No range held the bytes: the shortest range whose first byte matches sets the length, keeping
  // a malformed multi-byte code in step with the string.
  uint8_t size = 0;
  for (const auto& range : cmap.codespace) {
    if (in_range({1, range.low, range.high}, bytes) && (size == 0 || range.size < size)) {
      size = range.size;
    }
  }
  // The lower bound covers no range matching the first byte (size still 0); the upper keeps a
  // truncated code inside the bytes, so two-byte ranges with one byte left give length 1.
  size = static_cast<uint8_t>(std::clamp<size_t>(size, 1, bytes.size()));
  return {big_endian(bytes.substr(0, size)), size, false};
}

std::optional<uint32_t> code_to_cid(const PredefinedCMap& cmap, const CMapCode& code) {
  // The size bound also keeps key_of's four-byte buffer in range.
  if (!code.in_codespace || code.size == 0 || code.size > 4) return std::nullopt;
  const CMapRecord* record = record_of(cmap);
  if (!record) return std::nullopt;
  const std::optional<uint32_t> key = key_of(record->key_form, code);
  if (!key) return std::nullopt;
  if (record->key_form == KeyForm::kIdentity) return *key;
  int32_t table = record->table;
  // The generator keeps every chain of bases within kMaxBaseDepth.
  for (size_t depth = 0; depth <= cjk_tables::kMaxBaseDepth && table >= 0; ++depth) {
    const auto& mapping = cjk_tables::kTables[static_cast<size_t>(table)];
    if (const std::optional<uint16_t> cid = find_in_table(mapping, *key)) {
      if (*cid == cjk_tables::kNoCid) return std::nullopt;
      return *cid;
    }
    table = mapping.base;
  }
  return std::nullopt;
}

uint32_t notdef_cid(const PredefinedCMap& cmap, const CMapCode& code) {
  const CMapRecord* record = record_of(cmap);
  if (!record) return 0;
  for (const auto& range :
       cjk_tables::kNotdefRanges.subspan(record->notdef_begin, record->notdef_count)) {
    // Size and value must both match, so a one-byte 0x20 and a two-byte 0x0020 fall in different
    // notdef ranges.
    if (range.size == code.size && code.value >= range.first && code.value <= range.last) {
      return range.cid;
    }
  }
  return 0;
}

}  // namespace tressa::fonts
