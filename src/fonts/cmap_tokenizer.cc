/*
 * Implements the CMap tokenizer and hex-token decoding. next() skips white space and then cuts one
 * token according to its first byte. parse_hex_token chooses a character view: the raw bytes when
 * the token is ASCII, code points otherwise. It hands that view to hex_bytes, which trims the
 * token, checks its brackets and turns character pairs into bytes through hex_pair.
 */
#include "fonts/cmap_tokenizer.h"

#include <algorithm>
#include <cstdint>

#include "base/unicode_text.h"
#include "base/utf8.h"

namespace tressa::fonts {
namespace {

bool is_cmap_white_space(char c) {
  return c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20;
}

bool is_ascii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

int hex_digit_value(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

// One byte from two characters: two hexadecimal digits, or "+" and one digit.
std::optional<uint8_t> hex_pair(char32_t first, char32_t second) {
  // The second character is checked first, so a pair like "+z" fails even though it starts with
  // "+"; "+7" gives the byte 7.
  const int low = hex_digit_value(second);
  if (low < 0) return std::nullopt;
  if (first == '+') return static_cast<uint8_t>(low);
  const int high = hex_digit_value(first);
  if (high < 0) return std::nullopt;
  return static_cast<uint8_t>(high * 16 + low);
}

// parse_hex_token over a sequence of characters (bytes when the token is
// ASCII, code points otherwise).
template <typename Chars>
std::string hex_bytes(const Chars& chars) {
  size_t begin = 0;
  size_t end = chars.size();
  while (begin < end && base::is_white_space(static_cast<char32_t>(chars[begin]))) ++begin;
  while (end > begin && base::is_white_space(static_cast<char32_t>(chars[end - 1]))) --end;
  // Fewer than two characters after trimming, or a missing bracket, gives an empty result.
  if (end - begin < 2 || chars[begin] != '<' || chars[end - 1] != '>') return {};
  const size_t inner_end = end - 1;  // the closing ">"
  std::string bytes;
  // Stopping at i + 1 < inner_end drops an unpaired last character: in "<414>", inner_end is 4, so
  // i = 1 reads "41" and i = 3 stops.
  for (size_t i = begin + 1; i + 1 < inner_end; i += 2) {
    if (auto byte =
            hex_pair(static_cast<char32_t>(chars[i]), static_cast<char32_t>(chars[i + 1]))) {
      bytes.push_back(static_cast<char>(*byte));
    }
  }
  return bytes;
}

}  // namespace

std::optional<std::string> CMapTokenizer::next() {
  while (pos < bytes.size() && is_cmap_white_space(bytes[pos])) ++pos;
  if (pos >= bytes.size()) return std::nullopt;
  const size_t start = pos;
  const char first = bytes[pos];
  if (first == '<') {
    // An unclosed "<" takes every remaining byte.
    const size_t close = bytes.find('>', pos + 1);
    pos = close == std::string_view::npos ? bytes.size() : close + 1;
  } else if (first == '[') {
    ++pos;
    while (pos < bytes.size() && is_cmap_white_space(bytes[pos])) ++pos;
  } else if (first == ']') {
    ++pos;
  } else {
    while (pos < bytes.size() && !is_cmap_white_space(bytes[pos]) && bytes[pos] != '[' &&
           bytes[pos] != ']') {
      ++pos;
    }
  }
  return base::utf8_lossy(bytes.substr(start, pos - start));
}

std::string parse_hex_token(std::string_view token) {
  // Decoding non-ASCII tokens makes a multi-byte character count as one character when pairing.
  if (is_ascii(token)) return hex_bytes(token);
  return hex_bytes(base::decode_utf8(token));
}

}  // namespace tressa::fonts
