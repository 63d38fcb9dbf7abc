// Text of simple fonts (every font but Type0): reading a font's "Encoding"
// entry and decoding one single-byte code into a character when the font's
// ToUnicode map does not cover it.
//
// The reading is deliberately narrow. Two base tables are known, WinAnsi and
// MacRoman; among the "Differences" only the glyph names of a space
// ("space", "nbspace", "nonbreakingspace") have an effect. Every other glyph
// name is left to the ToUnicode map or to the base table.
#ifndef TRESSA_FONTS_SIMPLE_ENCODING_H_
#define TRESSA_FONTS_SIMPLE_ENCODING_H_

#include <cstdint>
#include <map>
#include <optional>

#include "model/object.h"
#include "parser/pdf_doc.h"

namespace tressa::fonts {

// Per-code overrides of the base table.
using CodeToUnicodeMap = std::map<uint32_t, char32_t>;

// What a simple font's "Encoding" entry says. `mac_roman` picks the base
// table (MacRoman when true, WinAnsi when false); `code_to_unicode` holds the
// overrides from "Differences", always for codes below 256 and always to
// U+0020. The font builder stores both fields in the font it builds.
struct SingleByteEncoding {
  bool mac_roman = false;
  CodeToUnicodeMap code_to_unicode;
};

// Reads an "Encoding" value, after following one reference:
//  - the name MacRomanEncoding or WinAnsiEncoding gives that table and no
//    overrides; any other name gives nothing;
//  - a dictionary gives its "BaseEncoding" (read the same way; WinAnsi when
//    missing or unreadable) plus the space overrides of its "Differences";
//    a dictionary never gives nothing. "BaseEncoding" chains are followed at
//    most a few levels deep, so a self-referencing dictionary terminates;
//  - anything else gives nothing.
// Nothing means: decode with WinAnsi and no overrides.
std::optional<SingleByteEncoding> parse_single_byte_encoding(const parser::PdfDoc& doc,
                                                             const model::Object& encoding);

// The character of a single-byte code: the override when `code_to_unicode`
// holds the code; otherwise, for codes up to 255, the entry of the MacRoman
// (when `mac_roman`) or WinAnsi table; nothing for codes without an entry
// and codes above 255. Allocates nothing.
std::optional<char32_t> decode_single_byte_char(bool mac_roman,
                                                const CodeToUnicodeMap& code_to_unicode,
                                                uint32_t code);

inline std::optional<char32_t> decode_single_byte_char(const SingleByteEncoding& encoding,
                                                       uint32_t code) {
  return decode_single_byte_char(encoding.mac_roman, encoding.code_to_unicode, code);
}

// The plain table entries, without overrides: nothing for codes above 255
// and for codes the table leaves empty. The TrueType width reader maps codes
// through the WinAnsi table.
std::optional<char32_t> win_ansi_char(uint32_t code);
std::optional<char32_t> mac_roman_char(uint32_t code);

}  // namespace tressa::fonts

#endif  // TRESSA_FONTS_SIMPLE_ENCODING_H_
