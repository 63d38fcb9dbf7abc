#include "py/run_extraction.h"

namespace tressa::py {

ExtractionOutput run_extraction(const parser::PdfDoc&, text::ParallelMode) {
  return {};  // Placeholder until the extraction driver (text::extract_text) replaces it.
}

}  // namespace tressa::py
