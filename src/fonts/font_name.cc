#include "fonts/font_name.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

#include "base/utf8.h"

namespace tressa::fonts {
namespace {

constexpr size_t kSubsetTagLength = 6;

std::string_view strip_subset_tag(std::string_view name) {
  if (name.find('+') != kSubsetTagLength) return name;
  for (size_t i = 0; i < kSubsetTagLength; ++i) {
    if (name[i] < 'A' || name[i] > 'Z') return name;
  }
  return name.substr(kSubsetTagLength + 1);
}

bool is_alphanumeric(UChar32 c) {
  if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
  const int8_t type = u_charType(c);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

// The full lower-case mapping of `c` alone. The root locale keeps the result
// independent of the process's default locale; a single character gives the
// context rules (final sigma) nothing to act on.
void append_full_lower(UChar32 c, std::string& out) {
  UChar source[U16_MAX_LENGTH];
  int32_t source_length = 0;
  U16_APPEND_UNSAFE(source, source_length, c);
  UChar lower[16];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = u_strToLower(lower, 16, source, source_length, "root", &status);
  if (U_FAILURE(status) || length > 16) {
    base::append_utf8(out, static_cast<char32_t>(u_tolower(c)));
    return;
  }
  for (int32_t i = 0; i < length;) {
    UChar32 mapped;
    U16_NEXT(lower, i, length, mapped);
    base::append_utf8(out, static_cast<char32_t>(mapped));
  }
}

}  // namespace

std::string normalize_font_name(std::string_view name) {
  name = strip_subset_tag(name);
  std::string out;
  out.reserve(name.size());
  const auto* bytes = reinterpret_cast<const uint8_t*>(name.data());
  size_t pos = 0;
  while (pos < name.size()) {
    const uint8_t first = bytes[pos];
    if (first < 0x80) {  // ASCII: the Unicode rules reduce to these
      if ((first >= '0' && first <= '9') || (first >= 'a' && first <= 'z')) {
        out.push_back(static_cast<char>(first));
      } else if (first >= 'A' && first <= 'Z') {
        out.push_back(static_cast<char>(first - 'A' + 'a'));
      }
      ++pos;
      continue;
    }
    // Decode one sequence from a window of at most four bytes, so that names
    // of any length are walked with 32-bit ICU indexes.
    const auto window = static_cast<int32_t>(std::min<size_t>(name.size() - pos, 4));
    int32_t used = 0;
    UChar32 c;
    U8_NEXT(bytes + pos, used, window, c);
    pos += static_cast<size_t>(used);
    if (c >= 0 && is_alphanumeric(c)) append_full_lower(c, out);
  }
  return out;
}

}  // namespace tressa::fonts
