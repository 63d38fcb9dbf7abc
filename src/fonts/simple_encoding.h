// The "Encoding" entry of simple fonts (every font but Type0) and the base
// code tables it may name. Reading the entry gives the named base table, if
// any, and the glyph names of its "Differences"; turning those into the
// text of each code, together with the font program's own encoding, is the
// work of simple_font_text.h.
#ifndef TRESSA_FONTS_SIMPLE_ENCODING_H_
#define TRESSA_FONTS_SIMPLE_ENCODING_H_

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/object.h"
#include "parser/pdf_doc.h"

namespace tressa::fonts {

// The code tables a simple font's encoding can start from: the three named
// Latin encodings and the built-in encodings of the standard Symbol and
// ZapfDingbats fonts.
enum class BaseEncoding : uint8_t { kWinAnsi, kMacRoman, kStandard, kSymbol, kZapfDingbats };

// What a simple font's "Encoding" entry says.
struct SimpleEncoding {
  // The named base table; nothing when the entry names none (a dictionary
  // without a readable "BaseEncoding"), so that the font's own encoding is
  // the base.
  std::optional<BaseEncoding> base;
  // The glyph names of "Differences" with their codes, in array order; a
  // later name for a code replaces an earlier one.
  std::vector<std::pair<uint8_t, std::string>> differences;
};

// Reads an "Encoding" value, after following one reference:
//  - the names WinAnsiEncoding, MacRomanEncoding and StandardEncoding give
//    that base and no differences; any other name gives nothing;
//  - a dictionary gives its "BaseEncoding" (one of the three names, or a
//    dictionary read the same way, whose differences come first) and the
//    glyph names of its "Differences": an integer 0..255 sets the current
//    code, each name after it takes the current code and moves it on (no
//    further than 255). A dictionary never gives nothing. "BaseEncoding"
//    chains are followed a few levels deep at most, so a self-referencing
//    dictionary terminates;
//  - anything else gives nothing.
std::optional<SimpleEncoding> parse_simple_encoding(const parser::PdfDoc& doc,
                                                    const model::Object& encoding);

// The character of a code in a base table; nothing for codes above 255 and
// for codes the table leaves empty. Allocates nothing.
std::optional<char32_t> base_encoding_char(BaseEncoding base, uint32_t code);

// The WinAnsi table on its own; the TrueType width reader maps codes
// through it, and it decodes the codes of fonts that name no encoding.
std::optional<char32_t> win_ansi_char(uint32_t code);

}  // namespace tressa::fonts

#endif  // TRESSA_FONTS_SIMPLE_ENCODING_H_
