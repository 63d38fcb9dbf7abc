// One page interpreted: its content streams, read as one stream within the
// page's share of the work bounds, then the appearance streams of its
// annotations, all feeding one block accumulator.
#ifndef TRESSA_EXTRACT_PAGE_INTERPRETATION_H_
#define TRESSA_EXTRACT_PAGE_INTERPRETATION_H_

#include <cstdint>

#include "document/stream_decode.h"
#include "extract/page_work_limits.h"
#include "fonts/font_cache.h"
#include "model/object.h"
#include "parser/pdf_doc.h"
#include "text/block_accumulator.h"
#include "text/diagnostics.h"

namespace tressa::extract {

// Interprets one page: its content streams, then its annotation appearances,
// within the page's budget in `limits` (none for a page that another stands
// for). `ocr_layer` keeps render mode 3 text (see ExtractTextOptions).
void interpret_page(const parser::PdfDoc& doc, uint64_t page_index, const model::Dictionary& page,
                    text::BlockAccumulator& accumulator,
                    text::LargeImageDiagnosticsAccumulator* large_images, fonts::FontCache& fonts,
                    document::DecodedStreamCache& streams,
                    const PageWorkLimits& limits = PageWorkLimits{}, bool ocr_layer = false);

}  // namespace tressa::extract

#endif  // TRESSA_EXTRACT_PAGE_INTERPRETATION_H_
