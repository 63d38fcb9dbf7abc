#include "base/pdf_text_string.h"

#include <cstdint>

#include "base/pdf_doc_encoding_table.h"
#include "base/unicode_text.h"
#include "base/utf16.h"

namespace tressa::base {

std::u32string decode_pdf_text_string(std::string_view bytes) {
  if (bytes.starts_with("\xFE\xFF")) return utf16be_lossy(bytes.substr(2));
  if (bytes.starts_with("\xEF\xBB\xBF")) return decode_utf8(bytes.substr(3));
  std::u32string text;
  text.reserve(bytes.size());
  for (char byte : bytes) {
    if (const uint16_t c = kPdfDocEncoding[static_cast<uint8_t>(byte)]) text.push_back(c);
  }
  return text;
}

}  // namespace tressa::base
