/*
 * Picks the decoding of a PDF text string by its leading mark and caps the result at max_chars.
 * The input is cut before decoding, so an oversized string is not read in full.
 */
#include "base/pdf_text_string.h"

#include <cstdint>

#include "base/pdf_doc_encoding_table.h"
#include "base/unicode_text.h"
#include "base/utf16.h"
#include "base/utf8.h"

namespace tressa::base {

std::u32string decode_pdf_text_string(std::string_view bytes, size_t max_chars) {
  if (bytes.starts_with("\xFE\xFF")) {
    std::string_view units = bytes.substr(2);
    // A character takes at most two units.
    if (units.size() / 4 > max_chars) units = units.substr(0, 4 * max_chars);
    return utf16be_lossy(units, max_chars);
  }
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    // A character takes at most four bytes.
    std::string_view utf8 = bytes.substr(3);
    if (utf8.size() / 4 > max_chars) utf8 = utf8.substr(0, 4 * max_chars);
    std::u32string out = decode_utf8(utf8);
    if (out.size() > max_chars) out.resize(max_chars);
    return out;
  }
  // PDFDocEncoding spends one byte per character, so only the first max_chars bytes are needed.
  bytes = bytes.substr(0, max_chars);
  std::u32string out;
  out.reserve(bytes.size());
  for (char byte : bytes) {
    // A table entry of 0 marks an undefined code, which is shown as U+FFFD.
    const uint16_t c = kPdfDocEncoding[static_cast<uint8_t>(byte)];
    out.push_back(c != 0 ? c : kReplacementCharacter);
  }
  return out;
}

}  // namespace tressa::base
