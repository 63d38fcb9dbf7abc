/*
 * Answers property queries from a run table. Each entry of kPropertyRuns holds a start code point
 * above kRunShift bits and a record index below them, and decode_record unpacks the 16-bit record
 * into CharProperties. char_properties finds one run by binary search, while code_point_ranges
 * walks all runs. append_lowercase tries the stride runs first, then a table of multi-character
 * expansions.
 */
#include "base/unicode_properties.h"

#include <algorithm>

#include "base/unicode_tables.h"

namespace tressa::base {
namespace {

namespace tables = unicode_tables;

constexpr char32_t kMaxCodePoint = 0x10FFFF;

CharProperties decode_record(uint16_t record) {
  CharProperties p;
  // Record layout: bits 0-4 hold the category, bits 5-9 five flags, bits 10-12 the width and bits
  // 13-14 the direction.
  p.category = static_cast<GeneralCategory>(record & 0x1F);
  p.white_space = (record >> 5) & 1;
  p.lowercase = (record >> 6) & 1;
  p.uppercase = (record >> 7) & 1;
  p.alphabetic = (record >> 8) & 1;
  p.grapheme_extend = (record >> 9) & 1;
  p.east_asian_width = static_cast<EastAsianWidth>((record >> 10) & 7);
  p.direction = static_cast<StrongDirection>((record >> 13) & 3);
  return p;
}

uint16_t record_of_run(uint32_t run) {
  return tables::kPropertyRecords[run & ((uint32_t{1} << tables::kRunShift) - 1)];
}

}  // namespace

CharProperties char_properties(char32_t c) {
  if (c > kMaxCodePoint) return CharProperties{};
  // The last run starting at or before `c`; the first run starts at 0.
  const uint32_t key =
      (static_cast<uint32_t>(c) << tables::kRunShift) | ((uint32_t{1} << tables::kRunShift) - 1);
  const auto it = std::upper_bound(tables::kPropertyRuns.begin(), tables::kPropertyRuns.end(), key);
  return decode_record(record_of_run(*(it - 1)));
}

std::vector<CodePointRange> code_point_ranges(
    const std::function<bool(const CharProperties&)>& test) {
  std::vector<CodePointRange> out;
  const auto runs = tables::kPropertyRuns;
  for (size_t i = 0; i < runs.size(); ++i) {
    if (!test(decode_record(record_of_run(runs[i])))) continue;
    const char32_t first = runs[i] >> tables::kRunShift;
    // A run ends just before the next one starts; the last run reaches U+10FFFF.
    const char32_t last =
        i + 1 < runs.size() ? (runs[i + 1] >> tables::kRunShift) - 1 : kMaxCodePoint;
    // Adjacent passing runs merge into one range, even when their records differ.
    if (!out.empty() && out.back().last + 1 == first) {
      out.back().last = last;
    } else {
      out.push_back(CodePointRange{first, last});
    }
  }
  return out;
}

void append_lowercase(char32_t c, std::u32string& out) {
  const auto& runs = tables::kLowercaseRuns;
  const auto run =
      std::upper_bound(runs.begin(), runs.end(), c,
                       [](char32_t code, const tables::LowercaseRun& r) { return code < r.first; });
  if (run != runs.begin()) {
    const tables::LowercaseRun& r = *(run - 1);
    // A run maps every stride-th code from first to last by adding delta; e.g. with first 0x100
    // and stride 2, it maps 0x100 and 0x102 but not 0x101.
    if (c <= r.last && (c - r.first) % r.stride == 0) {
      out.push_back(static_cast<char32_t>(static_cast<int32_t>(c) + r.delta));
      return;
    }
  }
  const auto& expansions = tables::kLowercaseExpansions;
  const auto expansion = std::lower_bound(
      expansions.begin(), expansions.end(), c,
      [](const tables::LowercaseExpansion& e, char32_t code) { return e.code < code; });
  if (expansion != expansions.end() && expansion->code == c) {
    out.append(expansion->chars, expansion->count);
    return;
  }
  out.push_back(c);
}

}  // namespace tressa::base
