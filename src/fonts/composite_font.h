// The parts of a resolved font that only composite (Type0) fonts have: the
// encoding CMap that cuts shown strings into codes and maps them to CIDs
// (embedded, Identity or predefined), and what the descendant CIDFont gives:
// the CID widths ("W", "DW"), the characters of its CIDs and its vertical
// metrics (cid_font.h).
#ifndef TRESSA_FONTS_COMPOSITE_FONT_H_
#define TRESSA_FONTS_COMPOSITE_FONT_H_

#include "document/stream_decode.h"
#include "fonts/font_facts.h"
#include "fonts/resolved_font.h"
#include "model/object.h"
#include "parser/pdf_doc.h"

namespace tressa::fonts {

// Reads a Type0 font: its encoding CMap (without a usable one, codes are cut
// by the ToUnicode map's codespace), its descendant's widths, CID text and
// vertical metrics, and the CID widths' lookup tables. The descendant
// becomes `facts.program_dict`.
void read_composite_font(const parser::PdfDoc& doc, const model::Dictionary& font,
                         document::DecodedStreamCache& cache, FontFacts& facts,
                         ResolvedFont& resolved);

}  // namespace tressa::fonts

#endif  // TRESSA_FONTS_COMPOSITE_FONT_H_
