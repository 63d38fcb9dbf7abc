// Unicode normalization (UAX #15) over the compiled-in character database
// (unicode_tables.h): canonical combining classes, the compatibility
// decomposition of one character, and the NFKD and NFKC forms of a text.
#ifndef TRESSA_BASE_UNICODE_NORMALIZATION_H_
#define TRESSA_BASE_UNICODE_NORMALIZATION_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace tressa::base {

// The canonical combining class of `c`; 0 for a starter.
uint8_t canonical_combining_class(char32_t c);

// Appends the full compatibility decomposition of `c` (its NFKD form, with
// Hangul syllables split into their jamo); `c` itself when it has none.
void append_compatibility_decomposition(char32_t c, std::u32string& out);

// Normalization Form KD: every character fully decomposed, combining marks
// in canonical order.
std::u32string nfkd(std::u32string_view text);

// Normalization Form KC: NFKD followed by canonical composition.
std::u32string nfkc(std::u32string_view text);

}  // namespace tressa::base

#endif  // TRESSA_BASE_UNICODE_NORMALIZATION_H_
