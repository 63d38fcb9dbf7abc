#include "fonts/font_name.h"

#include <algorithm>
#include <cstdint>

#include "base/unicode_properties.h"
#include "base/unicode_text.h"
#include "base/utf8.h"

namespace tressa::fonts {
namespace {

constexpr size_t kSubsetTagLength = 6;

// The style words of a name (see name_says_bold).
std::string_view style_words(std::string_view name) {
  name = strip_subset_tag(name);
  const size_t separator = name.find_first_of("-,");
  return separator == std::string_view::npos ? name : name.substr(separator + 1);
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether `text` contains `word` (lower-case ASCII), ignoring ASCII case.
bool contains_word(std::string_view text, std::string_view word) {
  if (word.size() > text.size()) return false;
  for (size_t i = 0; i + word.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < word.size() && ascii_lower(text[i + k]) == word[k]) ++k;
    if (k == word.size()) return true;
  }
  return false;
}

bool is_alphanumeric(char32_t c) {
  using base::GeneralCategory;
  const base::CharProperties p = base::char_properties(c);
  return p.alphabetic || p.category == GeneralCategory::kDecimalNumber ||
         p.category == GeneralCategory::kLetterNumber ||
         p.category == GeneralCategory::kOtherNumber;
}

// The full lower-case mapping of `c` alone: no language rules, and a single
// character gives the context rules (final sigma) nothing to act on.
void append_full_lower(char32_t c, std::string& out) {
  std::u32string lower;
  base::append_lowercase(c, lower);
  for (char32_t mapped : lower) base::append_utf8(out, mapped);
}

// Whether `text` holds `word` (case as given) not followed by a lower-case
// letter: the abbreviations "It", "Bd" of "MinionPro-BoldIt",
// "HelveticaNeue-Bd".
bool has_short_word(std::string_view text, std::string_view word) {
  for (size_t i = text.find(word); i != std::string_view::npos; i = text.find(word, i + 1)) {
    const size_t next = i + word.size();
    if (next == text.size() || text[next] < 'a' || text[next] > 'z') return true;
  }
  return false;
}

// The shape letters of a TeX Computer Modern font name ("BX" of "CMBX10",
// "TI" of "CMTI12"): the capitals between "CM" and the design size. Empty
// for other names.
std::string_view computer_modern_shape(std::string_view name) {
  name = strip_subset_tag(name);
  if (!name.starts_with("CM")) return {};
  size_t end = 2;
  while (end < name.size() && name[end] >= 'A' && name[end] <= 'Z') ++end;
  if (end == 2 || end == name.size() || name[end] < '0' || name[end] > '9') return {};
  return name.substr(2, end - 2);
}

}  // namespace

std::string_view strip_subset_tag(std::string_view name) {
  if (name.find('+') != kSubsetTagLength) return name;
  for (size_t i = 0; i < kSubsetTagLength; ++i) {
    if (name[i] < 'A' || name[i] > 'Z') return name;
  }
  return name.substr(kSubsetTagLength + 1);
}

bool name_says_bold(std::string_view name) {
  const std::string_view words = style_words(name);
  if (contains_word(words, "bold") || contains_word(words, "black") ||
      contains_word(words, "heavy") || has_short_word(words, "Bd") ||
      has_short_word(words, "Blk")) {
    return true;
  }
  // "Medi" (not "Medium") names the bold of some URW families.
  for (size_t i = words.find("Medi"); i != std::string_view::npos; i = words.find("Medi", i + 1)) {
    if (words.substr(i + 4, 2) != "um") return true;
  }
  const std::string_view tex = computer_modern_shape(name);
  return tex.find("BX") != std::string_view::npos || tex == "B";
}

bool name_says_italic(std::string_view name) {
  const std::string_view words = style_words(name);
  if (contains_word(words, "ital") || contains_word(words, "oblique") ||
      has_short_word(words, "It") || has_short_word(words, "Obl")) {
    return true;
  }
  const std::string_view tex = computer_modern_shape(name);
  for (std::string_view shape : {"TI", "SL", "MI", "IT"}) {
    if (tex.find(shape) != std::string_view::npos) return true;
  }
  return tex == "U" || (tex.size() > 1 && tex.ends_with('I'));
}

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
    // A malformed sequence decodes to U+FFFD, which is not alphanumeric.
    const base::DecodedChar d = base::decode_utf8_at(name, pos);
    pos = d.next;
    if (is_alphanumeric(d.ch)) append_full_lower(d.ch, out);
  }
  return out;
}

}  // namespace tressa::fonts
