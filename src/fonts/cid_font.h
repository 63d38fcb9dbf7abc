// What the descendant CIDFont of a composite font adds beyond its widths:
// the character collection its CIDs belong to, the characters its embedded
// program gives its CIDs (for fonts without a ToUnicode map), and its
// vertical metrics ("W2" and "DW2") for writing mode 1.
#ifndef TRESSA_FONTS_CID_FONT_H_
#define TRESSA_FONTS_CID_FONT_H_

#include <cstdint>
#include <optional>
#include <vector>

#include "document/stream_decode.h"
#include "fonts/character_collection.h"
#include "fonts/font_program.h"
#include "fonts/resolved_font.h"
#include "model/object.h"
#include "parser/pdf_doc.h"

namespace tressa::fonts {

// Most CIDs a font's CID -> character table covers (CIDs are 16-bit in
// every CIDToGIDMap and character collection).
inline constexpr size_t kMaxCids = 1u << 16;

// The collection "CIDSystemInfo" names (Registry "Adobe" and a known
// Ordering), or nothing.
std::optional<CharacterCollection> cid_system_collection(const parser::PdfDoc& doc,
                                                         const model::Dictionary& cid_font);

// The character of each CID (0: none) of a CIDFont whose embedded program
// is open: the CID selects a glyph through "CIDToGIDMap" (Identity when
// missing or a name; a stream gives two bytes per CID) for TrueType
// programs, and is the glyph itself for the others; the glyph gives the
// character its program's Unicode subtables give it, else the one its name
// means. Empty when no CID gets a character, and for CID-keyed CFF
// programs, whose glyphs are reached through the character collection.
std::vector<char32_t> cid_characters(const parser::PdfDoc& doc, const model::Dictionary& cid_font,
                                     const FontProgram& program,
                                     document::DecodedStreamCache& streams);

// "DW2" ([origin_y advance], default [880 -1000]) as the default vertical
// metrics, and "W2" as ranges sorted by first CID: "c [w1y v1x v1y ...]"
// gives one CID per triple from c on, "c1 c2 w1y v1x v1y" one range.
void read_vertical_metrics(const parser::PdfDoc& doc, const model::Dictionary& cid_font,
                           ResolvedFont& metrics);

}  // namespace tressa::fonts

#endif  // TRESSA_FONTS_CID_FONT_H_
