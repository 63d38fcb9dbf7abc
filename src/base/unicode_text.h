// Unicode over UTF-8 text: stepping over, counting and decoding characters,
// the White_Space property (tests and trimming) and the word-character test
// of the regex dialect, shared by every layer that reads text.
#ifndef TRESSA_BASE_UNICODE_TEXT_H_
#define TRESSA_BASE_UNICODE_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace tressa::base {

// One decoded character and the byte offset just after it. An ill-formed
// sequence decodes to U+FFFD and spans its maximal ill-formed subpart.
struct DecodedChar {
  char32_t ch = 0;
  size_t next = 0;
};

// Decodes the character starting at byte `pos` (< text.size()).
DecodedChar decode_utf8_at(std::string_view text, size_t pos);

// The byte offset just after the character starting at `pos` (< text.size()).
size_t next_char_offset(std::string_view text, size_t pos);

// Every character of `text`, each maximal ill-formed subpart as one U+FFFD.
std::u32string decode_utf8(std::string_view text);

// The Unicode White_Space property beyond ASCII; is_white_space is the test
// to call.
bool is_non_ascii_white_space(char32_t c);

// Unicode White_Space property. ASCII, the common case, is answered inline.
inline bool is_white_space(char32_t c) {
  if (c < 0x80) return (c >= 0x09 && c <= 0x0D) || c == 0x20;
  return is_non_ascii_white_space(c);
}

// A control character: C0 (U+0000 to U+001F), DEL (U+007F) or C1 (U+0080
// to U+009F). Those among them that are white space (tab, line feed, vertical
// tab, form feed, carriage return, U+0085) also pass is_white_space.
inline bool is_control_char(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// The number of characters decode_utf8_at steps through in `text`.
size_t count_chars(std::string_view text);

// A word character as the regex dialect's \w reads it: a letter, a mark, a
// decimal digit or connector punctuation.
bool is_word_char(char32_t c);

// `text` without Unicode white space at either end.
std::string_view trim_white_space(std::string_view text);

}  // namespace tressa::base

#endif  // TRESSA_BASE_UNICODE_TEXT_H_
