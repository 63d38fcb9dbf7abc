#include "base/unicode_text.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace tressa::base {

DecodedChar decode_utf8_at(std::string_view text, size_t pos) {
  // A character takes at most 4 bytes; the window keeps offsets small.
  const std::string_view window = text.substr(pos, 4);
  const auto* s = reinterpret_cast<const uint8_t*>(window.data());
  int32_t i = 0;
  UChar32 c = 0;
  U8_NEXT(s, i, static_cast<int32_t>(window.size()), c);
  return DecodedChar{c < 0 ? char32_t{0xFFFD} : static_cast<char32_t>(c),
                     pos + static_cast<size_t>(i)};
}

size_t next_char_offset(std::string_view text, size_t pos) {
  return decode_utf8_at(text, pos).next;
}

std::u32string decode_utf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    const DecodedChar d = decode_utf8_at(text, pos);
    out.push_back(d.ch);
    pos = d.next;
  }
  return out;
}

bool is_non_ascii_white_space(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }

size_t count_chars(std::string_view text) {
  size_t count = 0;
  for (size_t pos = 0; pos < text.size(); ++count) {
    pos = static_cast<unsigned char>(text[pos]) < 0x80 ? pos + 1 : next_char_offset(text, pos);
  }
  return count;
}

bool is_word_char(char32_t c) {
  if (c < 0x80) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  }
  constexpr uint32_t kWordCategories = U_GC_L_MASK | U_GC_M_MASK | U_GC_ND_MASK | U_GC_PC_MASK;
  return (U_GET_GC_MASK(static_cast<UChar32>(c)) & kWordCategories) != 0;
}

std::string_view trim_white_space(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size()) {
    const DecodedChar d = decode_utf8_at(text, begin);
    if (!is_white_space(d.ch)) break;
    begin = d.next;
  }
  size_t end = text.size();
  while (end > begin) {
    const size_t window_start = end - begin > 4 ? end - 4 : begin;
    const auto* s = reinterpret_cast<const uint8_t*>(text.data() + window_start);
    int32_t i = static_cast<int32_t>(end - window_start);
    UChar32 c = 0;
    U8_PREV(s, 0, i, c);
    if (c < 0 || !is_white_space(static_cast<char32_t>(c))) break;
    end = window_start + static_cast<size_t>(i);
  }
  return text.substr(begin, end - begin);
}

}  // namespace tressa::base
