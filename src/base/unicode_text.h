// Small UTF-8 helpers for the index: stepping over one character, decoding,
// Unicode White_Space tests and trimming, and the word-character test of the
// regex dialect.
#ifndef TRESSA_BASE_UNICODE_TEXT_H_
#define TRESSA_BASE_UNICODE_TEXT_H_

#include <cstddef>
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

// The number of characters decode_utf8_at steps through in `text`.
size_t count_chars(std::string_view text);

// Unicode White_Space property.
bool is_white_space(char32_t c);

// A word character as the regex dialect's \w reads it: a letter, a mark, a
// decimal digit or connector punctuation.
bool is_word_char(char32_t c);

// `text` without Unicode white space at either end.
std::string_view trim_white_space(std::string_view text);

}  // namespace tressa::base

#endif  // TRESSA_BASE_UNICODE_TEXT_H_
