// UTF-16 big-endian text as PDF files store it (ToUnicode destinations, text
// strings with a byte order mark, TrueType name records).
#ifndef TRESSA_BASE_UTF16_H_
#define TRESSA_BASE_UTF16_H_

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace tressa::base {

// UTF-16 code units: surrogates, the lead (high) and trail (low) halves, and
// the supplementary character a lead and a trail stand for.
constexpr bool is_surrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }
constexpr bool is_lead_surrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool is_trail_surrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
constexpr char32_t combine_surrogates(char32_t lead, char32_t trail) {
  return 0x10000 + ((lead - 0xD800) << 10) + (trail - 0xDC00);
}

// Decodes UTF-16BE bytes. Empty input, an odd number of bytes and any
// unpaired surrogate give nothing.
std::optional<std::u32string> utf16be_to_string(std::string_view bytes);

// Decodes UTF-16BE bytes whatever they hold: an unpaired surrogate and a
// lone last byte become U+FFFD. At most `max_chars` characters are decoded;
// the rest is not read.
std::u32string utf16be_lossy(std::string_view bytes,
                             size_t max_chars = std::numeric_limits<size_t>::max());

}  // namespace tressa::base

#endif  // TRESSA_BASE_UTF16_H_
