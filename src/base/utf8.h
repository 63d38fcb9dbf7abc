// UTF-8 for names and words read from PDF bytes: validation, lossy
// conversion, and the encoder every layer writes characters with, which keeps
// its output valid UTF-8 whatever value it is given.
#ifndef TRESSA_BASE_UTF8_H_
#define TRESSA_BASE_UTF8_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace tressa::base {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Whether `c` is a Unicode scalar value: at most U+10FFFF and not a
// surrogate.
constexpr bool is_scalar_value(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

// `c` when it is a Unicode scalar value, U+FFFD otherwise.
constexpr char32_t scalar_or_replacement(char32_t c) {
  return is_scalar_value(c) ? c : kReplacementCharacter;
}

// Appends the UTF-8 form of `c`; a value that is not a Unicode scalar value
// (a surrogate or beyond U+10FFFF) is written as U+FFFD.
inline void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
    return;
  }
  c = scalar_or_replacement(c);
  char buf[4];
  size_t n;
  if (c < 0x800) {
    buf[0] = static_cast<char>(0xC0 | (c >> 6));
    n = 2;
  } else if (c < 0x10000) {
    buf[0] = static_cast<char>(0xE0 | (c >> 12));
    buf[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    n = 3;
  } else {
    buf[0] = static_cast<char>(0xF0 | (c >> 18));
    buf[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    buf[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    n = 4;
  }
  buf[n - 1] = static_cast<char>(0x80 | (c & 0x3F));
  out.append(buf, n);
}

// `text` in UTF-8, each value written as append_utf8 writes it.
std::string to_utf8(std::u32string_view text);

bool is_valid_utf8(std::string_view bytes);

// The UTF-8 sequence that starts `bytes`: its character and length when it
// is well-formed; otherwise U+FFFD and the length of its maximal ill-formed
// subpart (at least 1 byte), as the Unicode standard recommends.
struct Utf8Sequence {
  char32_t ch = kReplacementCharacter;
  size_t size = 0;
  bool well_formed = false;
};

// The first sequence of `bytes`, which is not empty.
Utf8Sequence first_utf8_sequence(std::string_view bytes);

// `bytes` as UTF-8 text: valid sequences are kept, and each maximal invalid
// subsequence (as the Unicode standard recommends) becomes one U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace tressa::base

#endif  // TRESSA_BASE_UTF8_H_
