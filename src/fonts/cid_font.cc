/*
 * Derives CIDFont details from its dictionary and embedded program. cid_characters builds a
 * CID-indexed character table: glyph_chars_with_names gives each glyph a character, and for
 * TrueType programs with a CIDToGIDMap stream each CID is routed through the glyph numbers that
 * cid_to_gid_map decodes through the shared stream cache. cid_system_collection turns
 * CIDSystemInfo into a collection, and read_vertical_metrics fills a ResolvedFont's vertical
 * default and ranges from DW2 and W2.
 */
#include "fonts/cid_font.h"

#include <algorithm>
#include <string>

#include "fonts/simple_font_text.h"

namespace tressa::fonts {
namespace {

using model::Array;
using model::Dictionary;
using model::Object;

// The glyph of each CID from a "CIDToGIDMap" stream (two bytes per CID), or
// nothing when the entry is missing or not a stream (Identity).
std::optional<std::vector<uint16_t>> cid_to_gid_map(const parser::PdfDoc& doc,
                                                    const Dictionary& cid_font,
                                                    document::DecodedStreamCache& streams) {
  // A missing entry, or one that is not a stream such as a name, gives nothing, which the caller
  // treats as Identity.
  if (!doc.get_stream(cid_font, "CIDToGIDMap")) return std::nullopt;
  // The entry as stored keys the decoded stream.
  const document::DecodedBytes bytes = streams.decode_stream(doc, *cid_font.find("CIDToGIDMap"));
  std::vector<uint16_t> gids;
  // A stream that fails to decode yields an empty map rather than nothing, so the font then gets
  // no characters instead of falling back to Identity.
  if (!bytes) return gids;
  // An odd trailing byte is dropped, and at most kMaxCids CIDs are read; for example, 7 bytes give
  // 3 CIDs.
  const size_t count = std::min(bytes->size() / 2, kMaxCids);
  gids.resize(count);
  for (size_t cid = 0; cid < count; ++cid) {
    // Each pair of bytes is read big-endian, so the bytes 0x01 0x2C give glyph 300.
    gids[cid] = static_cast<uint16_t>((static_cast<uint8_t>((*bytes)[2 * cid]) << 8) |
                                      static_cast<uint8_t>((*bytes)[2 * cid + 1]));
  }
  return gids;
}

// The character of each glyph: the Unicode subtables first, then the
// glyph's name.
std::vector<char32_t> glyph_chars_with_names(FT_Face face) {
  std::vector<char32_t> chars = glyph_characters(face);
  if (!FT_HAS_GLYPH_NAMES(face)) return chars;
  const size_t glyphs =
      std::min<size_t>(static_cast<size_t>(std::max<FT_Long>(face->num_glyphs, 0)), kMaxCids);
  chars.resize(std::max(chars.size(), glyphs), 0);
  // Glyph 0 is skipped, and glyphs that already have a character from the Unicode subtables keep
  // it.
  for (size_t glyph = 1; glyph < glyphs; ++glyph) {
    if (chars[glyph] != 0) continue;
    const std::u32string text = glyph_name_text(glyph_name(face, static_cast<FT_UInt>(glyph)));
    // Names that spell more than one character, or a control character below U+0020, leave the
    // glyph at 0.
    if (text.size() == 1 && text[0] >= 0x20) chars[glyph] = text[0];
  }
  return chars;
}

}  // namespace

std::optional<CharacterCollection> cid_system_collection(const parser::PdfDoc& doc,
                                                         const Dictionary& cid_font) {
  const Dictionary* info = doc.get_dict(cid_font, "CIDSystemInfo");
  if (!info) return std::nullopt;
  const std::string* registry = doc.get_string(*info, "Registry");
  const std::string* ordering = doc.get_string(*info, "Ordering");
  // Both entries must be strings; a missing or non-string one gives nothing.
  if (!registry || !ordering) return std::nullopt;
  return character_collection(*registry, *ordering);
}

std::vector<char32_t> cid_characters(const parser::PdfDoc& doc, const Dictionary& cid_font,
                                     const FontProgram& program,
                                     document::DecodedStreamCache& streams) {
  FT_Face face = program.face.get();
  if (FT_IS_CID_KEYED(face)) return {};
  const std::vector<char32_t> glyph_chars = glyph_chars_with_names(face);
  std::vector<char32_t> chars;
  if (program.truetype) {
    if (std::optional<std::vector<uint16_t>> gids = cid_to_gid_map(doc, cid_font, streams)) {
      chars.resize(gids->size(), 0);
      for (size_t cid = 0; cid < gids->size(); ++cid) {
        // A glyph number past the program's glyph table leaves its CID at 0.
        if ((*gids)[cid] < glyph_chars.size()) chars[cid] = glyph_chars[(*gids)[cid]];
      }
    } else {
      chars = glyph_chars;
    }
  } else {
    chars = glyph_chars;
  }
  // An all-zero table, including an empty one, is reported as empty.
  if (std::all_of(chars.begin(), chars.end(), [](char32_t c) { return c == 0; })) return {};
  return chars;
}

void read_vertical_metrics(const parser::PdfDoc& doc, const Dictionary& cid_font,
                           ResolvedFont& metrics) {
  // DW2 stores origin_y first and then the advance; the default is set only when both are numbers,
  // otherwise it stays unchanged.
  if (const Array* values = doc.get_array(cid_font, "DW2")) {
    std::optional<double> origin_y = doc.get_number(*values, 0);
    std::optional<double> advance = doc.get_number(*values, 1);
    if (origin_y && advance) metrics.vertical_default = {*advance, 0, *origin_y};
  }
  const Array* w2 = doc.get_array(cid_font, "W2");
  if (!w2) return;
  std::vector<VerticalRange>& ranges = metrics.vertical_ranges;
  const size_t n = w2->size();
  for (size_t i = 0; i < n;) {
    std::optional<int64_t> first = doc.get_int(*w2, i);
    // A non-integer first element, or one with nothing after it, is skipped alone.
    if (!first || i + 1 >= n) {
      ++i;
      continue;
    }
    const Object& next = *doc.get(*w2, i + 1);
    if (const Array* list = next.as_array()) {
      auto cid = static_cast<uint32_t>(*first);
      // A trailing partial triple is ignored, and cid advances even past a triple that is not all
      // numbers; for example, 5 [a b c d e f] gives CIDs 5 and 6.
      for (size_t k = 0; k + 2 < list->size(); k += 3, ++cid) {
        std::optional<double> advance = doc.get_number(*list, k);
        std::optional<double> x = doc.get_number(*list, k + 1);
        std::optional<double> y = doc.get_number(*list, k + 2);
        if (advance && x && y) ranges.push_back({cid, cid, {*advance, *x, *y}});
      }
      i += 2;
    } else if (std::optional<int64_t> last = next.as_integer()) {
      std::optional<double> advance = doc.get_number(*w2, i + 2);
      std::optional<double> x = doc.get_number(*w2, i + 3);
      std::optional<double> y = doc.get_number(*w2, i + 4);
      if (advance && x && y) {
        ranges.push_back(
            {static_cast<uint32_t>(*first), static_cast<uint32_t>(*last), {*advance, *x, *y}});
      }
      // Steps over all five elements even when some are not numbers.
      i += 5;
    } else {
      // Neither an array nor an integer follows, so only the first element is skipped and parsing
      // retries at the next one.
      ++i;
    }
  }
  // The stable sort keeps ranges that share a first CID in their W2 order.
  std::stable_sort(
      ranges.begin(), ranges.end(),
      [](const VerticalRange& a, const VerticalRange& b) { return a.first < b.first; });
}

}  // namespace tressa::fonts
