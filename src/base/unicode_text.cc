/*
 * UTF-8 helpers built on first_utf8_sequence. Forward decoding steps through decode_utf8_at, while
 * trim_white_space decodes backward by trying each sequence length that could end at a position.
 */
#include "base/unicode_text.h"

#include <optional>

#include "base/unicode_properties.h"
#include "base/utf8.h"

namespace tressa::base {
namespace {

// The well-formed sequence whose last byte is just before `end`, not
// starting before `begin`. Nothing when the bytes there end an ill-formed
// sequence.
std::optional<Utf8Sequence> sequence_ending_at(std::string_view text, size_t begin, size_t end) {
  // Tries lengths 1 to 4 and accepts the first that decodes as one well-formed sequence of exactly
  // that length; it never looks before begin.
  for (size_t size = 1; size <= 4 && size <= end - begin; ++size) {
    const Utf8Sequence sequence = first_utf8_sequence(text.substr(end - size, size));
    if (sequence.well_formed && sequence.size == size) return sequence;
  }
  return std::nullopt;
}

}  // namespace

DecodedChar decode_utf8_at(std::string_view text, size_t pos) {
  const Utf8Sequence sequence = first_utf8_sequence(text.substr(pos));
  // next advances by the size that first_utf8_sequence reports, whether the bytes are well formed
  // or not.
  return DecodedChar{sequence.ch, pos + sequence.size};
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

bool is_non_ascii_white_space(char32_t c) { return char_properties(c).white_space; }

size_t count_chars(std::string_view text) {
  size_t count = 0;
  for (size_t pos = 0; pos < text.size(); ++count) {
    // ASCII bytes skip decoding; each step still counts one character, as decode_utf8 would.
    pos = static_cast<unsigned char>(text[pos]) < 0x80 ? pos + 1 : next_char_offset(text, pos);
  }
  return count;
}

bool is_word_char(char32_t c) {
  // ASCII is tested directly, without the property tables.
  if (c < 0x80) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  }
  return in_categories(c, kWordCategories);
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
    const std::optional<Utf8Sequence> last = sequence_ending_at(text, begin, end);
    // An ill-formed tail stops trimming, so those bytes are kept.
    if (!last || !is_white_space(last->ch)) break;
    end -= last->size;
  }
  return text.substr(begin, end - begin);
}

}  // namespace tressa::base
