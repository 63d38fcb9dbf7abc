// The two readers of CMap streams: a font's ToUnicode map (code -> text) and
// a composite font's embedded encoding CMap (code -> CID). Both also carry
// the codespace ranges that split a shown string into codes.
#ifndef TRESSA_FONTS_CMAP_H_
#define TRESSA_FONTS_CMAP_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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

// Codes low..high mapped to consecutive values: low -> first, low + 1 ->
// first + 1, ... (32-bit wrap-around).
struct CodeRun {
  uint32_t low = 0;
  uint32_t high = 0;
  uint32_t first = 0;
  friend bool operator==(const CodeRun&, const CodeRun&) = default;
};

// The value the sorted, disjoint `runs` give `code`.
std::optional<uint32_t> find_in_runs(std::span<const CodeRun> runs, uint32_t code);

// A ToUnicode map. `codespace` is never empty: a stream that declares no
// range gets the single range (1, 0x00, 0xFF). The codes are held as runs,
// so that a range entry costs the same however many codes it covers: a run's
// values are characters, or kTextValue + i for a text of several characters,
// texts[i] (such a run holds one code).
struct CMap {
  static constexpr uint32_t kTextValue = 0x80000000;
  std::vector<CodespaceRange> codespace;
  std::vector<CodeRun> runs;  // sorted by code, disjoint
  std::vector<std::u32string> texts;

  bool empty() const { return runs.empty(); }
  // The number of codes mapped.
  size_t size() const;
  // Calls `f(text)` with the text of `code` (one or more characters) and
  // returns true; false, without a call, when the map does not hold `code`.
  template <typename F>
  bool with_text(uint32_t code, F&& f) const {
    const std::optional<uint32_t> value = find_in_runs(runs, code);
    if (!value) return false;
    call_with_text(*value, f);
    return true;
  }
  // Calls `f(code, text)` for every code mapped, in increasing code order.
  template <typename F>
  void for_each(F&& f) const {
    for (const CodeRun& run : runs) {
      for (uint64_t code = run.low; code <= run.high; ++code) {
        const auto offset = static_cast<uint32_t>(code - run.low);
        call_with_text(run.first + offset,
                       [&](std::u32string_view text) { f(static_cast<uint32_t>(code), text); });
      }
    }
  }

 private:
  template <typename F>
  void call_with_text(uint32_t value, F&& f) const {
    if (value >= kTextValue) {
      f(std::u32string_view(texts[value - kTextValue]));
      return;
    }
    const auto c = static_cast<char32_t>(value);
    f(std::u32string_view(&c, 1));
  }
};

// For each character that some code of `cmap` maps to on its own, the
// lowest such code, as runs over characters: a run maps the characters
// low..high to the codes first, first + 1, ...
std::vector<CodeRun> lowest_codes_by_char(const CMap& cmap);

// An encoding CMap of a composite font; `codespace` as in CMap.
struct EncodingMap {
  std::vector<CodespaceRange> codespace;
  std::vector<CodeRun> runs;  // code -> CID, sorted by code, disjoint
  bool vertical = false;      // the stream sets /WMode 1

  bool empty() const { return runs.empty(); }
  // The number of codes mapped.
  size_t size() const;
  std::optional<uint32_t> cid_of(uint32_t code) const { return find_in_runs(runs, code); }
};

// A range entry declares up to 2^32 codes. Real fonts stay far below these
// bounds; a hostile stream stops mapping codes at them and keeps what it
// mapped so far.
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
