// One resolved font as text showing reads it: widths, the rules that split a
// shown string into codes, the sources of a code's Unicode text and the
// vertical extent of its glyphs. The small pure functions below answer the
// per-code questions (code length, width code, width, text) and allocate
// nothing, so the text-showing loop can call them for every glyph.
#ifndef TRESSA_FONTS_RESOLVED_FONT_H_
#define TRESSA_FONTS_RESOLVED_FONT_H_

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fonts/character_collection.h"
#include "fonts/cmap.h"
#include "fonts/predefined_cmap.h"

namespace tressa::fonts {

// Codes `first` to `last` (inclusive, compared as unsigned values) have the
// width `width` in glyph units, already rounded to an integer.
struct WidthRange {
  int64_t width = 0;
  uint32_t first = 0;
  uint32_t last = 0;
  friend bool operator==(const WidthRange&, const WidthRange&) = default;
};

// Where a glyph of vertical writing (writing mode 1) sits and how far it
// moves the text position, in glyph units: the position vector (`origin_x`,
// `origin_y`) from the glyph's horizontal origin to its vertical origin, and
// the vertical displacement `advance` (negative: downwards).
struct VerticalMetrics {
  double advance = -1000;
  double origin_x = 0;
  double origin_y = 880;
  friend bool operator==(const VerticalMetrics&, const VerticalMetrics&) = default;
};

// CIDs `first` to `last` (inclusive) have the vertical metrics `metrics`.
struct VerticalRange {
  uint32_t first = 0;
  uint32_t last = 0;
  VerticalMetrics metrics;
  friend bool operator==(const VerticalRange&, const VerticalRange&) = default;
};

// What characters shown with a font carry besides their text: the font's
// name as users know it and whether it is bold or italic.
struct FontStyle {
  std::string name;  // BaseFont (the descendant's for a composite font) without a subset tag
  bool bold = false;
  bool italic = false;
  friend bool operator==(const FontStyle&, const FontStyle&) = default;
};

// One resolved font. A font is composite exactly when it has `encoding` or
// `predefined_cmap`.
struct ResolvedFont {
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
  // Widths of the codes of a simple font that `widths` leaves out, by code
  // (256 entries), taken from the descriptor's "MissingWidth", the embedded
  // program or the tables of a standard font of the same metrics; empty
  // when none of them gives one.
  std::vector<double> fallback_widths;
  // The ToUnicode map: codespace ranges and code -> text.
  std::optional<CMap> to_unicode;
  // The encoding CMap of a composite font, embedded or Identity: codespace
  // ranges and code -> CID.
  std::optional<EncodingMap> encoding;
  // The predefined CMap a composite font names instead ("90ms-RKSJ-H").
  std::optional<PredefinedCMap> predefined_cmap;
  // Text of each code of a simple font (256 entries), the characters
  // is_hidden_code_char names left out: the ToUnicode entry when the map
  // holds the code, else what its encoding and program give. Empty: the
  // code's text is looked up as for composite fonts (see code_text).
  std::vector<std::u32string> simple_text;
  // The codes of a simple font that its ToUnicode map holds.
  std::bitset<256> to_unicode_codes;
  // Characters of a composite font's CIDs, indexed by CID (0: none), read
  // from its embedded program.
  std::vector<char32_t> cid_text;
  // The character collection a composite font's CIDs belong to.
  std::optional<CharacterCollection> collection;
  // Writing mode 1: glyphs advance downwards.
  bool vertical = false;
  // A simple font built without reading its embedded program, which may
  // still give the text or width of some codes (see needs_program).
  bool program_pending = false;
  // Vertical metrics of CIDs (from "W2"), sorted by first CID, and the
  // default (from "DW2") of the others; `origin_x` of the default is half
  // the glyph's width, whatever `vertical_default` says.
  std::vector<VerticalRange> vertical_ranges;
  VerticalMetrics vertical_default;
  // Top and bottom of the glyph box in glyph units.
  double ascent = 800;
  double descent = -200;
  // Factor from glyph units to text-space units.
  double glyph_scale = 0.001;
  FontStyle style;
};

// A character code read from a shown string and the number of bytes it took.
struct CharCode {
  uint32_t code = 0;
  size_t length = 0;
  // False when a predefined CMap's codespace does not hold the bytes.
  bool in_codespace = true;
};

inline bool is_composite(const ResolvedFont& font) {
  return font.encoding.has_value() || font.predefined_cmap.has_value();
}

// Reads the code at the start of `bytes` with the given codespace ranges:
// for k = 1, 2, 3, 4 in turn (only while k bytes remain) the next k bytes
// read big-endian are a code of length k when some range of byte length k
// holds them (ranges in stored order). When no k succeeds, or `ranges` is
// empty, the code is the next single byte. `length` is 0 only when `bytes`
// is empty.
CharCode read_char_code(std::span<const CodespaceRange> ranges, std::string_view bytes);

// Reads the code at the start of `bytes` with the font's rules: the
// predefined CMap or the codespace ranges of `encoding` of a composite
// font; one byte per code for a simple font, whatever codespace its
// ToUnicode map declares.
CharCode read_char_code(const ResolvedFont& font, std::string_view bytes);

// The code under which the font's width tables hold the width of `code`:
// the code's CID for a font with a predefined CMap (the CMap's notdef CID
// for a code it does not map) or whose `encoding` has a non-empty code map
// (the code itself when the map has no entry); otherwise the code itself.
uint32_t width_code(const ResolvedFont& font, const CharCode& code);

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
int64_t cid_width(const ResolvedFont& font, uint32_t cid);

// The width in glyph units of a width code (see width_code). Below 256 the
// simple width `widths`[c - first_char] is final for a simple font, and for
// any font when it is not 0; a code of a simple font outside `widths` takes
// its `fallback_widths` entry (0 without one). Otherwise, and for codes of
// 256 and above, cid_width decides. Multiply by `glyph_scale` for the
// advance in text space before size and spacing.
double glyph_width(const ResolvedFont& font, uint32_t width_code);

// The vertical metrics of a CID of a vertical font whose horizontal width
// is `width` glyph units: its "W2" range, else the default with the origin
// at half the width.
VerticalMetrics vertical_metrics(const ResolvedFont& font, uint32_t cid, double width);

// True when the text or width of `code` may depend on the unread program
// of a font with `program_pending`: its ToUnicode map does not hold the
// code, or `widths` does not cover it.
bool needs_program(const ResolvedFont& font, const CharCode& code);

// True for the characters a code never shows: U+FFFD REPLACEMENT CHARACTER
// (a mapping writers use for "unknown") and the C0 controls U+0000 to
// U+001F.
inline bool is_hidden_code_char(char32_t c) { return c < 0x20 || c == 0xFFFD; }

// Writes the text of `code` (the code as read from the string, not the
// width code) into `out`, replacing its contents: the `simple_text` entry
// of a simple font that has them; otherwise
//  1. the ToUnicode string when the font's ToUnicode map is non-empty and
//     holds the code's value;
//  2. for a composite font, the character of the code's CID: from
//     `cid_text` when the font has one, else from `collection`; a
//     composite font with neither decodes codes up to 255 with WinAnsi;
//  3. for a simple font, WinAnsi.
// Characters is_hidden_code_char names are left out (possibly leaving
// nothing). Reuse `out` across calls so that no call allocates once it has
// grown to the longest mapping.
void code_text(const ResolvedFont& font, const CharCode& code, std::u32string& out);

}  // namespace tressa::fonts

#endif  // TRESSA_FONTS_RESOLVED_FONT_H_
