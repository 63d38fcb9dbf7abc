// The step between a parsed document and the index: text extraction over all
// pages, with the character boxes, page rectangles and diagnostics.
#ifndef TRESSA_PY_RUN_EXTRACTION_H_
#define TRESSA_PY_RUN_EXTRACTION_H_

#include <vector>

#include "parser/pdf_doc.h"
#include "py/value_classes.h"
#include "text/geometry.h"
#include "text/parallel_mode.h"
#include "text/text_block.h"

namespace tressa::py {

struct ExtractionOutput {
  std::vector<text::TextBlock> blocks;
  text::BlockChars chars;  // one list per block
  std::vector<text::Rectangle> page_rects;
  DocumentDiagnostics diagnostics;
};

ExtractionOutput run_extraction(const parser::PdfDoc& doc, text::ParallelMode mode);

}  // namespace tressa::py

#endif  // TRESSA_PY_RUN_EXTRACTION_H_
