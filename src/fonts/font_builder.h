// Font building: turns a PDF font dictionary into a FontMetrics (widths,
// code length rules, Unicode decoding sources, vertical metrics). The fonts
// of an extraction are built once each through FontCache.
#ifndef TRESSA_FONTS_FONT_BUILDER_H_
#define TRESSA_FONTS_FONT_BUILDER_H_

#include "document/stream_decode.h"
#include "fonts/font_metrics.h"
#include "model/object.h"
#include "parser/pdf_doc.h"

namespace tressa::fonts {

// Builds one font from its font dictionary. An empty dictionary gives every
// default of FontMetrics. Never fails: each malformed entry falls back to its
// default.
FontMetrics build_font_metrics(const parser::PdfDoc& doc, const model::Dictionary& font,
                               document::DecodedStreamCache& cache);

}  // namespace tressa::fonts

#endif  // TRESSA_FONTS_FONT_BUILDER_H_
