// The obfuscated-text diagnostic: whether the document holds Type 3 fonts
// whose glyph names suggest that the codes they show do not map to real
// characters. Read from the document's objects once all pages are done.
#ifndef TRESSA_EXTRACT_OBFUSCATED_TEXT_H_
#define TRESSA_EXTRACT_OBFUSCATED_TEXT_H_

#include <string_view>

#include "parser/pdf_doc.h"

namespace tressa::extract {

// Whether a glyph name looks made up: anything but plain ASCII letters or a
// uniXXXX / uXXXX[XX] Unicode name.
bool is_suspicious_glyph_name(std::string_view name);

// True when some object of the document is a Type 3 font with glyph
// procedures, without ToUnicode, whose Differences array holds a suspicious
// glyph name.
bool obfuscated_type3_text_present(const parser::PdfDoc& doc);

}  // namespace tressa::extract

#endif  // TRESSA_EXTRACT_OBFUSCATED_TEXT_H_
