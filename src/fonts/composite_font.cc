#include "fonts/composite_font.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fonts/cid_font.h"
#include "fonts/cmap.h"
#include "fonts/font_program.h"
#include "fonts/predefined_cmap.h"

namespace tressa::fonts {
namespace {

using model::Array;
using model::Dictionary;
using model::Object;

// Rounds to the nearest integer, halves away from zero. A NaN gives 0 and
// values beyond the int64_t range saturate, so no input makes the
// conversion undefined.
int64_t round_to_i64(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::round(value);
  // 2^63 is exactly representable; every double below it converts.
  constexpr double kLimit = 9223372036854775808.0;
  if (rounded >= kLimit) return std::numeric_limits<int64_t>::max();
  if (rounded < -kLimit) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(rounded);
}

bool is_identity_cmap_name(const std::string& name) {
  return name == "Identity-H" || name == "Identity-V" || name == "Identity#2DH" ||
         name == "Identity#2DV";
}

// The encoding CMap of a composite font: an embedded stream, Identity, or
// a predefined CMap by name. Sets `encoding` or `predefined_cmap` and the
// writing mode.
void read_composite_encoding(const parser::PdfDoc& doc, const Dictionary& font,
                             document::DecodedStreamCache& cache, ResolvedFont& resolved) {
  const Object* value = doc.get(font, "Encoding");
  if (!value) return;
  if (value->as_stream()) {
    // The entry as stored keys the decoded stream.
    const document::DecodedBytes bytes = cache.decode_stream(doc, *font.find("Encoding"));
    if (!bytes) return;
    resolved.encoding = parse_encoding_cmap(*bytes);
    resolved.vertical = resolved.encoding->vertical;
    return;
  }
  const std::string* name = value->as_name();
  if (!name) return;
  if (is_identity_cmap_name(*name)) {
    EncodingMap identity;
    identity.codespace.push_back(CodespaceRange{2, 0x0000, 0xFFFF});
    identity.vertical = name->back() == 'V';
    resolved.vertical = identity.vertical;
    resolved.encoding = std::move(identity);
    return;
  }
  if (std::optional<PredefinedCMap> cmap = find_predefined_cmap(*name)) {
    resolved.vertical = cmap->vertical;
    resolved.predefined_cmap = cmap;
  }
}

// Walks a "W" array: "c [w1 w2 ...]" gives one range per width starting at
// code c, "c1 c2 w" gives one range for c1..c2. Anything that fits neither
// form is stepped over one element at a time.
std::vector<WidthRange> read_cid_widths(const parser::PdfDoc& doc, const Array& w) {
  std::vector<WidthRange> ranges;
  const size_t n = w.size();
  size_t i = 0;
  while (i < n) {
    std::optional<int64_t> start = doc.get_int(w, i);
    if (!start) {
      ++i;
      continue;
    }
    if (i + 1 >= n) break;
    const Object& next = *doc.get(w, i + 1);
    if (const Array* list = next.as_array()) {
      uint32_t code = static_cast<uint32_t>(*start);
      for (const Object& element : *list) {
        if (std::optional<double> width = element.as_number()) {
          ranges.push_back(WidthRange{round_to_i64(*width), code, code});
        }
        ++code;
      }
      i += 2;
    } else if (std::optional<int64_t> end = next.as_integer()) {
      if (i + 2 >= n) break;
      const double width = doc.get_number(w, i + 2).value_or(0);
      ranges.push_back(WidthRange{round_to_i64(width), static_cast<uint32_t>(*start),
                                  static_cast<uint32_t>(*end)});
      i += 3;
    } else {
      ++i;
    }
  }
  return ranges;
}

// The first element of "DescendantFonts", resolved, when it is a dictionary.
const Dictionary* find_descendant(const parser::PdfDoc& doc, const Dictionary& font) {
  const Array* descendants = doc.get_array(font, "DescendantFonts");
  return descendants ? doc.get_dict(*descendants, 0) : nullptr;
}

void read_descendant_widths(const parser::PdfDoc& doc, const Dictionary& descendant,
                            ResolvedFont& resolved) {
  resolved.default_width = 1000;
  if (std::optional<double> value = doc.get_number(descendant, "DW")) {
    resolved.default_width = round_to_i64(*value);
  }
  if (const Array* w = doc.get_array(descendant, "W")) {
    resolved.cid_widths = read_cid_widths(doc, *w);
  }
}

// Sorted copy of the CID widths, kept only when the ranges do not overlap.
std::optional<std::vector<WidthRange>> sorted_width_ranges(const std::vector<WidthRange>& ranges) {
  if (ranges.size() < 2) return std::nullopt;
  std::vector<WidthRange> sorted = ranges;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const WidthRange& x, const WidthRange& y) { return x.first < y.first; });
  for (size_t i = 1; i < sorted.size(); ++i) {
    if (sorted[i].first <= sorted[i - 1].last) return std::nullopt;
  }
  return sorted;
}

// CID text sources and vertical metrics of a composite font's descendant.
void read_descendant_text(const parser::PdfDoc& doc, const Dictionary& descendant,
                          document::DecodedStreamCache& cache, ResolvedFont& resolved) {
  if (!resolved.collection) resolved.collection = cid_system_collection(doc, descendant);
  const bool has_to_unicode = resolved.to_unicode && !resolved.to_unicode->empty();
  const bool cids_of_collection = resolved.predefined_cmap && resolved.collection;
  if (!has_to_unicode && !cids_of_collection) {
    // A TrueType program's own cmap names its glyphs better than a
    // collection the font may only claim; other programs' CIDs follow the
    // collection when there is one.
    const Dictionary* descriptor = doc.get_dict(descendant, "FontDescriptor");
    if (descriptor && (descriptor->find("FontFile2") || !resolved.collection)) {
      if (std::optional<FontProgram> program = open_font_program(doc, *descriptor, cache)) {
        if (program->truetype || !resolved.collection) {
          resolved.cid_text = cid_characters(doc, descendant, *program, cache);
        }
      }
    }
  }
  if (resolved.vertical) read_vertical_metrics(doc, descendant, resolved);
}

}  // namespace

void read_composite_font(const parser::PdfDoc& doc, const Dictionary& font,
                         document::DecodedStreamCache& cache, FontFacts& facts,
                         ResolvedFont& resolved) {
  const Dictionary* descendant = find_descendant(doc, font);
  if (descendant) facts.program_dict = descendant;
  read_composite_encoding(doc, font, cache, resolved);
  // A predefined CMap's CIDs are those of its collection.
  if (resolved.predefined_cmap) resolved.collection = resolved.predefined_cmap->collection;
  // Without a usable encoding CMap, codes are cut by the ToUnicode map's
  // codespace.
  if (!is_composite(resolved) && resolved.to_unicode) {
    resolved.encoding = EncodingMap{resolved.to_unicode->codespace, {}, false};
  }
  if (descendant && !descendant->empty()) {
    read_descendant_widths(doc, *descendant, resolved);
    read_descendant_text(doc, *descendant, cache, resolved);
  }
  resolved.sorted_cid_widths = sorted_width_ranges(resolved.cid_widths);
  if (!resolved.sorted_cid_widths && resolved.cid_widths.size() > kMaxScannedCidWidths) {
    resolved.cid_width_segments = first_match_width_segments(resolved.cid_widths);
  }
}

}  // namespace tressa::fonts
