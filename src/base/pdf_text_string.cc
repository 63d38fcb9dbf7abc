#include "base/pdf_text_string.h"

#include <unicode/utf16.h>

#include <cstdint>

#include "base/unicode_text.h"
#include "base/utf8.h"

namespace tressa::base {
namespace {

std::u32string decode_utf16be(std::string_view bytes, size_t max_chars) {
  // A character takes at most two units.
  if (bytes.size() / 4 > max_chars) bytes = bytes.substr(0, 4 * max_chars);
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    units.push_back(static_cast<char16_t>((static_cast<uint8_t>(bytes[i]) << 8) |
                                          static_cast<uint8_t>(bytes[i + 1])));
  }
  std::u32string out;
  out.reserve(units.size() + 1);
  const int32_t length = static_cast<int32_t>(units.size());
  for (int32_t i = 0; i < length && out.size() < max_chars;) {
    UChar32 c = 0;
    U16_NEXT(units.data(), i, length, c);
    out.push_back(scalar_or_replacement(static_cast<char32_t>(c)));
  }
  if (bytes.size() % 2 != 0 && out.size() < max_chars) out.push_back(kReplacementCharacter);
  return out;
}

char32_t pdf_doc_char(uint8_t byte) {
  if (byte == '\t' || byte == '\n' || byte == '\r') return byte;
  if ((byte >= 0x20 && byte < 0x7F) || byte >= 0xA1) return byte;
  return kReplacementCharacter;
}

}  // namespace

std::u32string decode_pdf_text_string(std::string_view bytes, size_t max_chars) {
  if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFE &&
      static_cast<uint8_t>(bytes[1]) == 0xFF) {
    return decode_utf16be(bytes.substr(2), max_chars);
  }
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    // A character takes at most four bytes.
    std::string_view utf8 = bytes.substr(3);
    if (utf8.size() / 4 > max_chars) utf8 = utf8.substr(0, 4 * max_chars);
    std::u32string out = decode_utf8(utf8);
    if (out.size() > max_chars) out.resize(max_chars);
    return out;
  }
  bytes = bytes.substr(0, max_chars);
  std::u32string out;
  out.reserve(bytes.size());
  for (char byte : bytes) out.push_back(pdf_doc_char(static_cast<uint8_t>(byte)));
  return out;
}

}  // namespace tressa::base
