// UTF-8 validation and lossy conversion for names and words read from PDF
// bytes, and the encoding of one character.
#ifndef TRESSA_BASE_UTF8_H_
#define TRESSA_BASE_UTF8_H_

#include <string>
#include <string_view>

namespace tressa::base {

bool is_valid_utf8(std::string_view bytes);

// `bytes` as UTF-8 text: valid sequences are kept, and each maximal invalid
// subsequence (as the Unicode standard recommends) becomes one U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// Appends the UTF-8 form of `c`; a value that is not a Unicode scalar value
// (a surrogate or beyond U+10FFFF) is written as U+FFFD, so that the text
// stays valid UTF-8.
void append_utf8(std::string& out, char32_t c);

}  // namespace tressa::base

#endif  // TRESSA_BASE_UTF8_H_
