// PDF text strings (document information, marked-content replacement text,
// annotation contents): UTF-16BE after the byte order mark FE FF, UTF-8
// after EF BB BF, PDFDocEncoding otherwise.
#ifndef TRESSA_BASE_PDF_TEXT_STRING_H_
#define TRESSA_BASE_PDF_TEXT_STRING_H_

#include <string>
#include <string_view>

namespace tressa::base {

// The characters of a text string. Never fails: ill-formed UTF-16 or UTF-8
// gives U+FFFD in place of what cannot be read, and PDFDocEncoding codes the
// encoding leaves undefined give nothing.
std::u32string decode_pdf_text_string(std::string_view bytes);

}  // namespace tressa::base

#endif  // TRESSA_BASE_PDF_TEXT_STRING_H_
