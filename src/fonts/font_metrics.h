// One resolved font as text showing reads it: widths, the rules that split a
// shown string into codes, the sources of a code's Unicode text and the
// vertical extent of its glyphs. The small pure functions below answer the
// per-code questions (code length, width code, width, text) and allocate
// nothing, so the text-showing loop can call them for every glyph.
#ifndef TRESSA_FONTS_FONT_METRICS_H_
#define TRESSA_FONTS_FONT_METRICS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fonts/cmap.h"
#include "fonts/simple_encoding.h"

namespace tressa::fonts {

// Codes `first` to `last` (inclusive, compared as unsigned values) have the
// width `width` in glyph units, already rounded to an integer.
struct WidthRange {
  int64_t width = 0;
  uint32_t first = 0;
  uint32_t last = 0;
  friend bool operator==(const WidthRange&, const WidthRange&) = default;
};

// One resolved font. A font is composite exactly when it has `encoding`.
struct FontMetrics {
  // Simple widths in glyph units; entry i belongs to code first_char + i.
  std::vector<double> widths;
  int64_t first_char = 0;
  // CID width ranges in the order the font's "W" array gives them.
  std::vector<WidthRange> cid_widths;
  // The same ranges sorted by first code; present only when there are at
  // least two ranges and, once sorted, no two of them overlap. Lets the width
  // lookup binary-search instead of scanning.
  std::optional<std::vector<WidthRange>> sorted_cid_widths;
  // Only when the ranges overlap (no sorted copy) and are too many to scan
  // for every glyph: disjoint ranges sorted by first code that give each
  // code the width of the first range of `cid_widths` holding it, so that a
  // hostile font cannot make each glyph cost a scan of millions of ranges.
  std::optional<std::vector<WidthRange>> cid_width_segments;
  // Width for codes that no table covers.
  int64_t default_width = 1000;
  // The ToUnicode map: codespace ranges and code -> text.
  std::optional<CMap> to_unicode;
  // The encoding CMap of a composite font: codespace ranges and code -> CID.
  std::optional<EncodingMap> encoding;
  // Per-code overrides of the single-byte table (from "Differences").
  CodeToUnicodeMap code_to_unicode;
  // Single-byte table: MacRoman when true, WinAnsi when false.
  bool mac_roman = false;
  // Top and bottom of the glyph box in glyph units.
  double ascent = 800;
  double descent = -200;
  // Factor from glyph units to text-space units.
  double glyph_scale = 0.001;
};

// A character code read from a shown string and the number of bytes it took.
struct CharCode {
  uint32_t code = 0;
  size_t length = 0;
};

// Reads the code at the start of `bytes` with the given codespace ranges:
// for k = 1, 2, 3, 4 in turn (only while k bytes remain) the next k bytes
// read big-endian are a code of length k when some range of byte length k
// holds them (ranges in stored order). When no k succeeds, or `ranges` is
// empty, the code is the next single byte. `length` is 0 only when `bytes`
// is empty.
CharCode read_char_code(std::span<const CodespaceRange> ranges, std::string_view bytes);

// Reads the code at the start of `bytes` with the font's rules: the
// codespace ranges of `encoding` when the font has one, else those of
// `to_unicode`, else one byte per code.
CharCode read_char_code(const FontMetrics& font, std::string_view bytes);

// The code under which the font's width tables hold the width of `code`:
// for a font whose `encoding` has a non-empty code map, the code's CID (the
// code itself when the map has no entry); otherwise the code itself.
uint32_t width_code(const FontMetrics& font, uint32_t code);

// Fonts with more overlapping CID width ranges than this get
// `cid_width_segments`.
inline constexpr size_t kMaxScannedCidWidths = 16;

// The disjoint equivalent of `ranges` for a first-match lookup: sorted by
// first code, adjacent segments merged when they come from the same range;
// ranges whose first code exceeds their last hold nothing. O(n log n).
std::vector<WidthRange> first_match_width_segments(const std::vector<WidthRange>& ranges);

// The width of a CID from the font's CID width ranges: with a sorted copy,
// the last range whose first code is <= cid when it also holds cid (binary
// search); without, the first range in stored order that holds cid (through
// `cid_width_segments` when present). `default_width` when no range holds
// it.
int64_t cid_width(const FontMetrics& font, uint32_t cid);

// The width in glyph units of a width code (see width_code). Below 256 the
// simple width `widths`[c - first_char] (0 outside the list) is final for a
// font without `encoding`, and for any font when it is not 0. Otherwise,
// and for codes of 256 and above, cid_width decides. Multiply by
// `glyph_scale` for the advance in text space before size and spacing.
double glyph_width(const FontMetrics& font, uint32_t width_code);

// Writes the text of `code` (the code as read from the string, not the
// width code) into `out`, replacing its contents: the ToUnicode string when
// the font's ToUnicode map is non-empty and holds the code, with every
// U+FFFD REPLACEMENT CHARACTER removed (possibly leaving nothing); otherwise
// decode_single_byte_char's character, or nothing. Reuse `out` across calls
// so that no call allocates once it has grown to the longest mapping.
void code_text(const FontMetrics& font, uint32_t code, std::u32string& out);

// decode_single_byte_char with the font's `mac_roman` and `code_to_unicode`.
inline std::optional<char32_t> decode_single_byte_char(const FontMetrics& font, uint32_t code) {
  return decode_single_byte_char(font.mac_roman, font.code_to_unicode, code);
}

}  // namespace tressa::fonts

#endif  // TRESSA_FONTS_FONT_METRICS_H_
