/*
 * Validates and repairs UTF-8 with one classifier, sequence_length. It checks a lead byte and the
 * allowed ranges of its trail bytes, and returns either the length of a well-formed sequence or,
 * negated, the length of the maximal ill-formed subpart. is_valid_utf8 and utf8_lossy first skip
 * the leading ASCII run eight bytes at a time, then step through the rest with that classifier.
 * first_utf8_sequence decodes the value of one sequence from its length, and to_utf8 encodes
 * through append_utf8.
 */
#include "base/utf8.h"

#include <cstdint>
#include <cstring>

namespace tressa::base {
namespace {

// Length of the valid UTF-8 sequence at the start of `s`, or, when it is
// invalid, minus the length of its maximal invalid prefix (at least 1).
int sequence_length(const unsigned char* s, size_t size) {
  unsigned char b = s[0];
  if (b < 0x80) return 1;
  int needed;
  // The narrowed second-byte ranges reject overlong forms (E0, F0), surrogates (ED) and values
  // past U+10FFFF (F4). After the second byte, every trail byte goes back to 80..BF.
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    needed = 1;
  } else if (b >= 0xE0 && b <= 0xEF) {
    needed = 2;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    needed = 3;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    // C0, C1, F5..FF and a stray trail byte each form a one-byte ill-formed subpart.
    return -1;
  }
  for (int k = 1; k <= needed; ++k) {
    // Running out of bytes or meeting a bad byte at offset k leaves only the k bytes before it in
    // the subpart. For E2 82 41 this returns -2, so 41 is read again as a character of its own.
    if (static_cast<size_t>(k) >= size) return -k;
    unsigned char c = s[k];
    if (c < lo || c > hi) return -k;
    lo = 0x80;
    hi = 0xBF;
  }
  return needed + 1;
}

size_t ascii_prefix(std::string_view bytes) {
  size_t i = 0;
  const char* p = bytes.data();
  // Each step tests eight bytes for any high bit; memcpy avoids an unaligned load. The byte loop
  // below finishes the tail and the word in which the first non-ASCII byte was found.
  for (; i + 8 <= bytes.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    if (word & 0x8080808080808080ull) break;
  }
  while (i < bytes.size() && static_cast<unsigned char>(p[i]) < 0x80) ++i;
  return i;
}

}  // namespace

std::string to_utf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) append_utf8(out, c);
  return out;
}

Utf8Sequence first_utf8_sequence(std::string_view bytes) {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const int len = sequence_length(s, bytes.size());
  if (len < 0) return Utf8Sequence{kReplacementCharacter, static_cast<size_t>(-len), false};
  // The lead byte keeps 7, 5, 4 or 3 value bits; each trail byte 6.
  char32_t c = s[0] & (0xFF >> (len == 1 ? 1 : len + 1));
  // For C3 A9 the mask leaves 0x03 and the trail adds 0x29, giving (0x03 << 6) | 0x29 = U+00E9.
  for (int k = 1; k < len; ++k) c = (c << 6) | (s[k] & 0x3F);
  return Utf8Sequence{c, static_cast<size_t>(len), true};
}

bool is_valid_utf8(std::string_view bytes) {
  size_t i = ascii_prefix(bytes);
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  while (i < bytes.size()) {
    int len = sequence_length(s + i, bytes.size() - i);
    if (len < 0) return false;
    i += static_cast<size_t>(len);
  }
  return true;
}

std::string utf8_lossy(std::string_view bytes) {
  size_t i = ascii_prefix(bytes);
  // The ASCII run is copied in one piece and needs no classifying.
  std::string out(bytes.substr(0, i));
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  while (i < bytes.size()) {
    int len = sequence_length(s + i, bytes.size() - i);
    if (len > 0) {
      out.append(bytes.data() + i, static_cast<size_t>(len));
      i += static_cast<size_t>(len);
    } else {
      // These are the UTF-8 bytes of U+FFFD, written once per ill-formed subpart. Since -len is at
      // least 1, the loop always advances.
      out.append("\xEF\xBF\xBD");
      i += static_cast<size_t>(-len);
    }
  }
  return out;
}

}  // namespace tressa::base
