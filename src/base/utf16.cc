#include "base/utf16.h"

#include <unicode/utf16.h>

#include <cstdint>

#include "base/utf8.h"

namespace tressa::base {
namespace {

char16_t unit_at(std::string_view bytes, size_t i) {
  return static_cast<char16_t>((static_cast<uint8_t>(bytes[i]) << 8) |
                               static_cast<uint8_t>(bytes[i + 1]));
}

// Decodes the units of `bytes` (an even count); an unpaired surrogate gives
// nothing when `strict`, else U+FFFD.
std::optional<std::u32string> decode(std::string_view bytes, bool strict) {
  std::u32string text;
  text.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const char16_t unit = unit_at(bytes, i);
    if (!U16_IS_SURROGATE(unit)) {
      text.push_back(unit);
      continue;
    }
    if (U16_IS_SURROGATE_LEAD(unit) && i + 3 < bytes.size() &&
        U16_IS_TRAIL(unit_at(bytes, i + 2))) {
      text.push_back(static_cast<char32_t>(U16_GET_SUPPLEMENTARY(unit, unit_at(bytes, i + 2))));
      i += 2;
      continue;
    }
    if (strict) return std::nullopt;
    text.push_back(kReplacementCharacter);
  }
  return text;
}

}  // namespace

std::optional<std::u32string> utf16be_to_string(std::string_view bytes) {
  if (bytes.empty() || bytes.size() % 2 != 0) return std::nullopt;
  return decode(bytes, true);
}

std::u32string utf16be_lossy(std::string_view bytes) { return *decode(bytes, false); }

}  // namespace tressa::base
