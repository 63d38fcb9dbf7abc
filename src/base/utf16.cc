/*
 * Decodes UTF-16BE byte strings into UTF-32 through one shared loop that reads two bytes per code
 * unit and joins a lead surrogate with the trail surrogate that follows it. An unpaired surrogate
 * or an odd last byte either makes the whole decode fail or becomes U+FFFD. The strict entry point
 * also rejects empty input; the lossy one stops after a caller-given number of characters.
 */
#include "base/utf16.h"

#include <algorithm>
#include <cstdint>

#include "base/utf8.h"

namespace tressa::base {
namespace {

// Big-endian, so the byte at i is the high half: bytes 0x00 0x41 give U+0041. Callers keep i + 1
// below the size.
char16_t unit_at(std::string_view bytes, size_t i) {
  return static_cast<char16_t>((static_cast<uint8_t>(bytes[i]) << 8) |
                               static_cast<uint8_t>(bytes[i + 1]));
}

// Decodes up to `max_chars` characters; an unpaired surrogate or a lone
// last byte gives nothing when `strict`, else U+FFFD.
std::optional<std::u32string> decode(std::string_view bytes, bool strict, size_t max_chars) {
  std::u32string text;
  // Capping at max_chars keeps a small limit over a large input from reserving for the whole
  // input.
  text.reserve(std::min(bytes.size() / 2 + 1, max_chars));
  size_t i = 0;
  for (; i + 1 < bytes.size() && text.size() < max_chars; i += 2) {
    const char16_t unit = unit_at(bytes, i);
    if (!is_surrogate(unit)) {
      text.push_back(unit);
      continue;
    }
    // A lead surrogate needs a full second unit (i + 3 < size) before the trail is read; bytes D8
    // 3D DE 00 combine to U+1F600.
    if (is_lead_surrogate(unit) && i + 3 < bytes.size() &&
        is_trail_surrogate(unit_at(bytes, i + 2))) {
      text.push_back(combine_surrogates(unit, unit_at(bytes, i + 2)));
      // Together with the loop's own step of 2, this passes over both units of the pair.
      i += 2;
      continue;
    }
    if (strict) return std::nullopt;
    text.push_back(kReplacementCharacter);
  }
  // Here i equals size - 1 only for an odd byte count; that lone byte counts as one more character
  // unless the limit is already reached.
  if (i + 1 == bytes.size() && text.size() < max_chars) {
    if (strict) return std::nullopt;
    text.push_back(kReplacementCharacter);
  }
  return text;
}

}  // namespace

std::optional<std::u32string> utf16be_to_string(std::string_view bytes) {
  if (bytes.empty()) return std::nullopt;
  return decode(bytes, true, std::numeric_limits<size_t>::max());
}

std::u32string utf16be_lossy(std::string_view bytes, size_t max_chars) {
  // With strict false, decode has no path that returns nullopt, so the dereference always has a
  // value.
  return *decode(bytes, false, max_chars);
}

}  // namespace tressa::base
