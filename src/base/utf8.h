// UTF-8 validation and lossy conversion for names and words read from PDF
// bytes.
#ifndef TRESSA_BASE_UTF8_H_
#define TRESSA_BASE_UTF8_H_

#include <string>
#include <string_view>

namespace tressa::base {

bool is_valid_utf8(std::string_view bytes);

// `bytes` as UTF-8 text: valid sequences are kept, and each maximal invalid
// subsequence (as the Unicode standard recommends) becomes one U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace tressa::base

#endif  // TRESSA_BASE_UTF8_H_
