/*
 * Answers the per-glyph questions of text showing from one ResolvedFont: how many bytes the next
 * code takes, under which code its width is stored, its width and vertical metrics, and its
 * Unicode text. A shown string is cut by read_char_code; the CharCode then goes to width_code,
 * whose result feeds glyph_width and, as a CID, vertical_metrics, while code_text and
 * needs_program take the code as read. first_match_width_segments turns overlapping width ranges
 * into the disjoint sorted list that cid_width can binary-search.
 */
#include "fonts/resolved_font.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <queue>

#include "base/utf8.h"
#include "fonts/cid_to_unicode.h"
#include "fonts/simple_encoding.h"

namespace tressa::fonts {

CharCode read_char_code(std::span<const CodespaceRange> ranges, std::string_view bytes) {
  if (bytes.empty()) return CharCode{};
  const size_t max_length = std::min<size_t>(4, bytes.size());
  uint32_t candidate = 0;
  // The candidate grows one byte per pass: 0x81 0x40 gives 0x81 at k=1 and 0x8140 at k=2, each
  // tried only against ranges of that byte length.
  for (size_t k = 1; k <= max_length; ++k) {
    candidate = (candidate << 8) | static_cast<unsigned char>(bytes[k - 1]);
    for (const CodespaceRange& range : ranges) {
      if (range.byte_count == k && range.low <= candidate && candidate <= range.high) {
        return CharCode{candidate, k};
      }
    }
  }
  // No prefix matched: one byte is taken, so the caller always advances.
  return CharCode{static_cast<unsigned char>(bytes[0]), 1};
}

CharCode read_char_code(const ResolvedFont& font, std::string_view bytes) {
  if (font.predefined_cmap) {
    const CMapCode code = next_char_code(*font.predefined_cmap, bytes);
    // in_codespace is carried over so width_code can later send such a code to the notdef CID.
    return CharCode{code.value, code.size, code.in_codespace};
  }
  if (font.encoding) return read_char_code(font.encoding->codespace, bytes);
  // With no ranges nothing matches, so every byte is one code.
  return read_char_code(std::span<const CodespaceRange>{}, bytes);
}

uint32_t width_code(const ResolvedFont& font, const CharCode& code) {
  if (font.predefined_cmap) {
    const CMapCode cmap_code{code.code, static_cast<uint8_t>(code.length), code.in_codespace};
    // A code the CMap does not map, including one outside its codespace, takes the CID of the
    // notdef range holding it, else 0.
    return code_to_cid(*font.predefined_cmap, cmap_code)
        .value_or(notdef_cid(*font.predefined_cmap, cmap_code));
  }
  if (!font.encoding) return code.code;
  // A code with no entry in the encoding's map keeps its own value.
  return font.encoding->cid_of(code.code).value_or(code.code);
}

std::vector<WidthRange> first_match_width_segments(const std::vector<WidthRange>& ranges) {
  // Between two consecutive boundaries the set of ranges holding a code does
  // not change; the first of them in stored order (lowest index) wins.
  std::vector<uint64_t> boundaries;
  std::vector<size_t> by_first;
  for (size_t i = 0; i < ranges.size(); ++i) {
    // Inverted ranges hold nothing and make no boundaries.
    if (ranges[i].first > ranges[i].last) continue;
    boundaries.push_back(ranges[i].first);
    // Computed in 64 bits so a range ending at 0xFFFFFFFF gets boundary 2^32 instead of wrapping
    // to 0.
    boundaries.push_back(uint64_t{ranges[i].last} + 1);
    by_first.push_back(i);
  }
  std::sort(boundaries.begin(), boundaries.end());
  boundaries.erase(std::unique(boundaries.begin(), boundaries.end()), boundaries.end());
  std::sort(by_first.begin(), by_first.end(),
            [&](size_t x, size_t y) { return ranges[x].first < ranges[y].first; });

  std::vector<WidthRange> segments;
  // Started ranges by index; ended ones are dropped once they reach the top.
  std::priority_queue<size_t, std::vector<size_t>, std::greater<size_t>> started;
  size_t next = 0;
  // ranges.size() is no real index, so it means no winner; the first covered span and any span
  // after a gap start a new segment.
  size_t previous_winner = ranges.size();
  for (size_t k = 0; k + 1 < boundaries.size(); ++k) {
    const uint64_t start = boundaries[k];
    while (next < by_first.size() && ranges[by_first[next]].first <= start) {
      started.push(by_first[next++]);
    }
    while (!started.empty() && ranges[started.top()].last < start) started.pop();
    if (started.empty()) {
      previous_winner = ranges.size();
      continue;
    }
    // The heap's top is the lowest-index range that has started and not ended. With range 0 =
    // 10..20 width 500 and range 1 = 0..30 width 700, boundaries 0, 10, 21, 31 give 0..9 at 700,
    // 10..20 at 500 and 21..30 at 700.
    const size_t winner = started.top();
    // The largest boundary is at most 2^32, so end fits in 32 bits.
    const auto end = static_cast<uint32_t>(boundaries[k + 1] - 1);
    if (winner == previous_winner) {
      // Only reached when previous_winner was set by an earlier push, so segments.back() exists.
      segments.back().last = end;
    } else {
      segments.push_back(WidthRange{ranges[winner].width, static_cast<uint32_t>(start), end});
      previous_winner = winner;
    }
  }
  return segments;
}

int64_t cid_width(const ResolvedFont& font, uint32_t cid) {
  // Both lists are disjoint and sorted by first code, so either allows the binary search; only
  // plain cid_widths needs a scan.
  const std::vector<WidthRange>* sorted = font.sorted_cid_widths    ? &*font.sorted_cid_widths
                                          : font.cid_width_segments ? &*font.cid_width_segments
                                                                    : nullptr;
  if (sorted) {
    // First range whose first code is greater than cid; the one before it is
    // the last range starting at or below cid.
    auto after = std::upper_bound(sorted->begin(), sorted->end(), cid,
                                  [](uint32_t c, const WidthRange& r) { return c < r.first; });
    if (after != sorted->begin() && cid <= std::prev(after)->last) return std::prev(after)->width;
    return font.default_width;
  }
  // First match in stored order, which first_match_width_segments reproduces.
  for (const WidthRange& range : font.cid_widths) {
    if (range.first <= cid && cid <= range.last) return range.width;
  }
  return font.default_width;
}

double glyph_width(const ResolvedFont& font, uint32_t width_code) {
  const bool composite = is_composite(font);
  if (width_code < 256) {
    const int64_t c = width_code;
    // c - first_char fits in uint64_t even when first_char is very negative.
    const uint64_t index = static_cast<uint64_t>(c) - static_cast<uint64_t>(font.first_char);
    if (font.first_char <= c && index < font.widths.size()) {
      const double w = font.widths[index];
      // A composite font treats a simple width of 0 as absent and falls through to its CID ranges;
      // a simple font keeps even 0.
      if (!composite || w != 0) return w;
    } else if (!composite) {
      // A simple font never reaches the CID ranges for a code below 256.
      return width_code < font.fallback_widths.size() ? font.fallback_widths[width_code] : 0;
    }
  }
  return static_cast<double>(cid_width(font, width_code));
}

VerticalMetrics vertical_metrics(const ResolvedFont& font, uint32_t cid, double width) {
  const std::vector<VerticalRange>& ranges = font.vertical_ranges;
  auto after = std::upper_bound(ranges.begin(), ranges.end(), cid,
                                [](uint32_t c, const VerticalRange& r) { return c < r.first; });
  if (after != ranges.begin() && cid <= std::prev(after)->last) return std::prev(after)->metrics;
  VerticalMetrics metrics = font.vertical_default;
  // origin_x is always half the width passed in, whatever vertical_default holds: width 1000 gives
  // 500.
  metrics.origin_x = width / 2;
  return metrics;
}

bool needs_program(const ResolvedFont& font, const CharCode& code) {
  if (!font.program_pending) return false;
  // Codes of 256 and above lie outside the bitset and always count as needing the program.
  if (code.code >= font.to_unicode_codes.size() || !font.to_unicode_codes[code.code]) return true;
  const int64_t c = code.code;
  // The same coverage test glyph_width uses for widths.
  return c < font.first_char || static_cast<uint64_t>(c - font.first_char) >= font.widths.size();
}

namespace {

void append_shown(std::u32string_view text, std::u32string& out) {
  for (char32_t c : text) {
    if (!is_hidden_code_char(c)) out.push_back(c);
  }
}

void append_cid_text(const ResolvedFont& font, const CharCode& code, std::u32string& out) {
  // Text is keyed by CID, while the WinAnsi fallback below uses the code as read.
  const uint32_t cid = width_code(font, code);
  if (!font.cid_text.empty()) {
    // An entry of 0 means no character; a font with cid_text never falls back to the collection or
    // WinAnsi.
    if (cid < font.cid_text.size() && font.cid_text[cid] != 0) out.push_back(font.cid_text[cid]);
    return;
  }
  if (font.collection) {
    std::optional<char32_t> c = cid_to_unicode(*font.collection, cid);
    if (c && !is_hidden_code_char(*c)) out.push_back(*c);
    return;
  }
  if (std::optional<char32_t> c = win_ansi_char(code.code)) out.push_back(*c);
}

}  // namespace

void code_text(const ResolvedFont& font, const CharCode& code, std::u32string& out) {
  // simple_text already folds in the ToUnicode map, so it answers alone; a code past its entries
  // gives empty text.
  if (!font.simple_text.empty() && !is_composite(font)) {
    if (code.code < font.simple_text.size()) {
      out.assign(font.simple_text[code.code]);
    } else {
      out.clear();
    }
    return;
  }
  // Cleared, not replaced, so its capacity carries over between calls.
  out.clear();
  // When the map holds the code its string decides, even when append_shown leaves nothing of it;
  // the fallbacks below run only otherwise.
  if (font.to_unicode && font.to_unicode->with_text(code.code, [&](std::u32string_view text) {
        append_shown(text, out);
      })) {
    return;
  }
  if (is_composite(font)) {
    append_cid_text(font, code, out);
  } else if (std::optional<char32_t> c = win_ansi_char(code.code)) {
    out.push_back(*c);
  }
}

}  // namespace tressa::fonts
