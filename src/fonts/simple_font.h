// The parts of a resolved font that only simple fonts (Type1, TrueType,
// Type3 and the like: one byte per code) have: the text of each code from
// its encoding, its ToUnicode map and its embedded program, the program's
// metrics, the widths of the codes its "Widths" leave out, and the vertical
// extent of Type 3 fonts without a descriptor.
#ifndef TRESSA_FONTS_SIMPLE_FONT_H_
#define TRESSA_FONTS_SIMPLE_FONT_H_

#include "document/stream_decode.h"
#include "fonts/font_builder.h"
#include "fonts/font_facts.h"
#include "fonts/resolved_font.h"
#include "model/object.h"
#include "parser/pdf_doc.h"

namespace tressa::fonts {

// Type 3 fonts without a descriptor take their vertical extent from
// "FontBBox". A box whose height in text space is implausible (outside 0.2
// to 3, or not a number) is replaced by one text-space unit centred on it.
void apply_type3_bbox(const parser::PdfDoc& doc, const model::Dictionary& font, FontScale scale,
                      ResolvedFont& resolved);

// Text and program metrics of a simple font (`descriptor` may be null). The
// program is read when something needs it: no widths, glyphs without
// height, or (unless deferred) the text of codes; `facts` learns its
// metrics.
void read_simple_font(const parser::PdfDoc& doc, const model::Dictionary& font,
                      const model::Dictionary* descriptor, document::DecodedStreamCache& cache,
                      ProgramReading reading, FontFacts& facts, ResolvedFont& resolved);

// Widths of a simple font's codes that its width source leaves out. Widths
// from the "Widths" array (`own_widths`) stand as given; the codes outside
// it take "MissingWidth", else a width from the program or a
// metric-compatible standard font. Widths taken from elsewhere (a program,
// the built-in tables) are completed where they are 0 and the code has text.
void complete_simple_widths(const FontFacts& facts, bool own_widths, ResolvedFont& resolved);

}  // namespace tressa::fonts

#endif  // TRESSA_FONTS_SIMPLE_FONT_H_
