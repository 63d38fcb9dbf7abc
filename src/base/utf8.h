// UTF-8 validation and lossy conversion for names and words read from PDF
// bytes, and the encoding of one character.
#ifndef TRESSA_BASE_UTF8_H_
#define TRESSA_BASE_UTF8_H_

#include <unicode/utf8.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace tressa::base {

bool is_valid_utf8(std::string_view bytes);

// `bytes` as UTF-8 text: valid sequences are kept, and each maximal invalid
// subsequence (as the Unicode standard recommends) becomes one U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// Appends the UTF-8 form of `c`; a value that is not a Unicode scalar value
// (a surrogate or beyond U+10FFFF) is written as U+FFFD, so that the text
// stays valid UTF-8. Inline: extraction calls it once per character.
inline void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
    return;
  }
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
  uint8_t buffer[U8_MAX_LENGTH];
  int32_t length = 0;
  U8_APPEND_UNSAFE(buffer, length, c);
  out.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(length));
}

}  // namespace tressa::base

#endif  // TRESSA_BASE_UTF8_H_
