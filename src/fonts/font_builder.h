// Font building: resolves a PDF font dictionary into a ResolvedFont (widths,
// code length rules, Unicode decoding sources, vertical metrics, name and
// style). What every font has is read here; the parts of simple and of
// composite fonts by simple_font.h and composite_font.h. The fonts of an
// extraction are resolved once each through FontCache.
#ifndef TRESSA_FONTS_FONT_BUILDER_H_
#define TRESSA_FONTS_FONT_BUILDER_H_

#include "document/stream_decode.h"
#include "fonts/resolved_font.h"
#include "model/object.h"
#include "parser/pdf_doc.h"

namespace tressa::fonts {

// When the embedded program of a simple font is read. A font that cannot do
// without it (no widths, glyphs without height, no ToUnicode map) reads it
// at once either way. Otherwise the program gives the text of codes the
// ToUnicode map does not hold and the widths of codes outside "Widths", and
// kDeferred leaves it unread and marks the font `program_pending` (see
// needs_program): reading it later gives the font kNow would have built.
enum class ProgramReading : uint8_t { kNow, kDeferred };

// Resolves one font from its font dictionary. An empty dictionary gives
// every default of ResolvedFont. Never fails: each malformed entry falls
// back to its default.
ResolvedFont resolve_font(const parser::PdfDoc& doc, const model::Dictionary& font,
                          document::DecodedStreamCache& cache,
                          ProgramReading reading = ProgramReading::kNow);

}  // namespace tressa::fonts

#endif  // TRESSA_FONTS_FONT_BUILDER_H_
