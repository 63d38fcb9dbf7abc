/*
 * Assembles a minimal TrueType font in which each table is a big-endian byte string built by its
 * own function. build_truetype writes a 12-byte header and one 16-byte directory entry per table,
 * then appends the bodies, each padded to four bytes. Glyphs have no outlines (glyf holds four
 * zero bytes and loca is all zeros), so only the advances, the names and the cmap subtables carry
 * information. Tables are listed in tag order.
 */
#include "testing/truetype_writer.h"

#include <algorithm>
#include <utility>

namespace tressa::testing {
namespace {

// Writes the low 16 bits, high byte first; any higher bits are dropped.
void u16(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
  out.push_back(static_cast<char>(v & 0xFF));
}

void u32(std::string& out, uint32_t v) {
  u16(out, v >> 16);
  u16(out, v & 0xFFFF);
}

std::string head_table(const TrueTypeContents& contents) {
  std::string t;
  u32(t, 0x00010000);  // version
  u32(t, 0x00010000);  // font revision
  u32(t, 0);           // checksum adjustment
  u32(t, 0x5F0F3CF5);  // magic
  u16(t, 0);           // flags
  u16(t, contents.units_per_em);
  t.append(16, '\0');  // created, modified
  u16(t, 0);           // xMin, yMin, xMax, yMax
  // A negative int16 is written as two's complement: -200 becomes 0xFF38.
  u16(t, static_cast<uint16_t>(contents.descender));
  u16(t, contents.units_per_em);
  u16(t, static_cast<uint16_t>(contents.ascender));
  u16(t, 0);  // mac style
  u16(t, 8);  // lowest recommended size
  u16(t, 2);  // direction hint
  // indexToLocFormat 0 means 16-bit loca entries, which matches the 2 * (glyphs + 1) zero bytes in
  // build_truetype.
  u16(t, 0);  // short loca offsets
  u16(t, 0);  // glyph data format
  return t;
}

std::string hhea_table(const TrueTypeContents& contents) {
  std::string t;
  u32(t, 0x00010000);
  u16(t, static_cast<uint16_t>(contents.ascender));
  u16(t, static_cast<uint16_t>(contents.descender));
  u16(t, 0);  // line gap
  // advanceWidthMax; advances must not be empty, because the result of max_element is dereferenced
  // (the default holds one entry).
  u16(t, *std::max_element(contents.advances.begin(), contents.advances.end()));
  t.append(22, '\0');  // bearings, extent, caret, reserved, metric format
  // numberOfHMetrics equals the glyph count, so hmtx has a full entry for every glyph.
  u16(t, static_cast<uint16_t>(contents.advances.size()));
  return t;
}

std::string maxp_table(const TrueTypeContents& contents) {
  std::string t;
  u32(t, 0x00010000);
  u16(t, static_cast<uint16_t>(contents.advances.size()));
  // The thirteen uint16 fields that follow numGlyphs in maxp version 1.0, making the table 32
  // bytes.
  for (int i = 0; i < 13; ++i) u16(t, i == 4 ? 2 : 0);  // max zones 2, the rest 0
  return t;
}

std::string hmtx_table(const TrueTypeContents& contents) {
  std::string t;
  for (uint16_t advance : contents.advances) {
    // Advance, then a left side bearing of 0.
    u16(t, advance);
    u16(t, 0);
  }
  return t;
}

std::string post_table(const TrueTypeContents& contents) {
  std::string t;
  u32(t, contents.glyph_names.empty() ? 0x00030000 : 0x00020000);
  t.append(28, '\0');  // angle, underline, fixed pitch, memory hints
  if (contents.glyph_names.empty()) return t;
  // Format 2: numGlyphs, one name index per glyph, then length-prefixed strings for the custom
  // indices in order.
  u16(t, static_cast<uint16_t>(contents.glyph_names.size()));
  std::string strings;
  uint16_t next = 258;  // custom names follow the 258 standard Macintosh names
  for (const std::string& name : contents.glyph_names) {
    // .notdef takes standard index 0 and adds no string, and every other name gets a new custom
    // index, so {".notdef", "A", "B"} gives 0, 258, 259.
    if (name == ".notdef") {
      u16(t, 0);
      continue;
    }
    u16(t, next++);
    strings.push_back(static_cast<char>(name.size()));
    strings += name;
  }
  return t + strings;
}

// Format 4 with one segment per code, then the closing 0xFFFF segment.
std::string format4(const std::map<uint32_t, uint16_t>& glyphs) {
  // One segment per mapped code plus the required final 0xFFFF segment: two codes give 3 segments.
  const auto segments = static_cast<uint16_t>(glyphs.size() + 1);
  std::string t;
  u16(t, 4);
  // 14 header bytes, a 2-byte pad and four arrays of 2 * segments bytes each, so 3 segments give
  // 40.
  u16(t, 16 + 8 * segments);  // length
  u16(t, 0);                  // language
  u16(t, 2 * segments);
  // With 3 segments: segCountX2 = 6, searchRange = 4, entrySelector = 2 - 1 = 1, rangeShift = 6 -
  // 4 = 2.
  uint16_t search = 2;
  while (search * 2 <= 2 * segments) search *= 2;
  u16(t, search);
  uint16_t selector = 0;
  while ((2u << selector) <= search) ++selector;
  u16(t, selector - 1);
  u16(t, 2 * segments - search);
  // Each code is both the end and the start of its own segment; std::map yields the codes in
  // ascending order.
  for (const auto& [code, glyph] : glyphs) u16(t, code);  // end codes
  u16(t, 0xFFFF);
  u16(t, 0);                                              // reserved pad
  for (const auto& [code, glyph] : glyphs) u16(t, code);  // start codes
  u16(t, 0xFFFF);
  // glyph minus code modulo 65536: code 0x41 mapped to glyph 3 stores 0xFFC2, and adding 0x41 back
  // modulo 65536 gives 3.
  for (const auto& [code, glyph] : glyphs) u16(t, (glyph - code) & 0xFFFF);  // deltas
  // A delta of 1 sends 0xFFFF to (0xFFFF + 1) mod 65536 = glyph 0.
  u16(t, 1);
  // With every idRangeOffset at 0, glyph ids come from the deltas alone.
  for (size_t i = 0; i < segments; ++i) u16(t, 0);  // range offsets
  return t;
}

std::string cmap_table(const TrueTypeContents& contents) {
  std::string header;
  std::string bodies;
  u16(header, 0);
  u16(header, static_cast<uint16_t>(contents.cmaps.size()));
  // Offsets count from the start of the cmap table: with two one-code subtables, the first body
  // starts at 4 + 16 = 20 and the second at 20 + 32 = 52.
  const size_t first_body = 4 + 8 * contents.cmaps.size();
  for (const TrueTypeContents::Subtable& subtable : contents.cmaps) {
    u16(header, subtable.platform);
    u16(header, subtable.encoding);
    u32(header, static_cast<uint32_t>(first_body + bodies.size()));
    bodies += format4(subtable.glyphs);
  }
  return header + bodies;
}

}  // namespace

std::string build_truetype(const TrueTypeContents& contents) {
  std::vector<std::pair<std::string, std::string>> tables = {
      {"cmap", cmap_table(contents)},
      {"glyf", std::string(4, '\0')},
      {"head", head_table(contents)},
      {"hhea", hhea_table(contents)},
      {"hmtx", hmtx_table(contents)},
      {"loca", std::string(2 * (contents.advances.size() + 1), '\0')},
      {"maxp", maxp_table(contents)},
      {"post", post_table(contents)},
  };
  std::string out;
  u32(out, 0x00010000);
  u16(out, static_cast<uint16_t>(tables.size()));
  // 128 = 16 * 8 for eight tables, entrySelector 3 = log2 8, and rangeShift 8 * 16 - 128 = 0; the
  // values are fixed because the list always holds eight tables.
  u16(out, 128);  // search range for 8 tables
  u16(out, 3);
  u16(out, 0);
  // The first body starts after the 12-byte header and 8 * 16 directory bytes, at offset 140.
  size_t offset = 12 + 16 * tables.size();
  std::string data;
  for (const auto& [tag, body] : tables) {
    out += tag;
    u32(out, 0);  // checksum (not checked by readers)
    u32(out, static_cast<uint32_t>(offset + data.size()));
    u32(out, static_cast<uint32_t>(body.size()));
    data += body;
    // Keeps every table offset four-byte aligned, while the recorded length stays unpadded: the
    // 54-byte head gets 2 pad bytes.
    data.append((4 - body.size() % 4) % 4, '\0');
  }
  return out + data;
}

}  // namespace tressa::testing
