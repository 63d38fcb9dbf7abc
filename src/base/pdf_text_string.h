// PDF text strings (form-field values, option labels, marked-content
// replacement text and the like): UTF-16BE after a byte order mark, UTF-8
// after its mark, otherwise PDFDocEncoding.
#ifndef TRESSA_BASE_PDF_TEXT_STRING_H_
#define TRESSA_BASE_PDF_TEXT_STRING_H_

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

namespace tressa::base {

// The characters of a PDF text string. UTF-16BE (after FE FF) pairs its
// surrogates, and an unpaired surrogate or a lone last byte becomes U+FFFD;
// UTF-8 (after EF BB BF) decodes as decode_utf8 does. Other strings are
// PDFDocEncoding, its own glyphs included (0x18 to 0x1F, 0x80 to 0xA0); the
// codes it leaves undefined, the controls other than tab, line feed and
// carriage return among them, are read as U+FFFD. At most `max_chars`
// characters are decoded; the rest is not read.
std::u32string decode_pdf_text_string(std::string_view bytes,
                                      size_t max_chars = std::numeric_limits<size_t>::max());

}  // namespace tressa::base

#endif  // TRESSA_BASE_PDF_TEXT_STRING_H_
