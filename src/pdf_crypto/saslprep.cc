#include "pdf_crypto/saslprep.h"

#include <algorithm>
#include <optional>
#include <span>

#include "base/unicode_normalization.h"
#include "base/unicode_properties.h"
#include "base/unicode_tables.h"
#include "base/unicode_text.h"
#include "base/utf8.h"

namespace tressa::pdf_crypto {
namespace {

namespace tables = base::unicode_tables;

bool listed(std::span<const uint32_t> list, char32_t c) {
  return std::binary_search(list.begin(), list.end(), static_cast<uint32_t>(c));
}

bool in_ranges(std::span<const tables::CodePointRange> ranges, char32_t c) {
  const auto it = std::upper_bound(
      ranges.begin(), ranges.end(), c,
      [](char32_t code, const tables::CodePointRange& r) { return code < r.first; });
  return it != ranges.begin() && c <= (it - 1)->last;
}

// The decomposition Unicode 3.2 gave `c` where a later corrigendum changed
// it; nothing for the other characters.
std::optional<char32_t> unicode32_decomposition(char32_t c) {
  const auto& corrections = tables::kUnicode32Corrections;
  const auto it = std::lower_bound(
      corrections.begin(), corrections.end(), c,
      [](const tables::Unicode32Correction& entry, char32_t code) { return entry.code < code; });
  if (it == corrections.end() || it->code != c) return std::nullopt;
  return it->decomposition;
}

// Step 1 of stringprep: the mappings of RFC 4013 section 2.1, and the
// decompositions Unicode 3.2 gave the characters a corrigendum changed,
// which normalization then keeps.
std::u32string map(std::u32string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    if (listed(tables::kMappedToSpace, c)) {
      out.push_back(U' ');
    } else if (const std::optional<char32_t> old = unicode32_decomposition(c)) {
      out.push_back(*old);
    } else if (!listed(tables::kMappedToNothing, c)) {
      out.push_back(c);
    }
  }
  return out;
}

// Step 2: NFKC of each run of characters that Unicode 3.2 assigns; the
// characters it does not are kept as they are and end a run.
std::u32string normalize(std::u32string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (in_ranges(tables::kUnassignedInUnicode32, text[i])) {
      out.push_back(text[i++]);
      continue;
    }
    size_t end = i;
    while (end < text.size() && !in_ranges(tables::kUnassignedInUnicode32, text[end])) ++end;
    out += base::nfkc(text.substr(i, end - i));
    i = end;
  }
  return out;
}

// Step 4: RFC 3454 section 6. Text with a right-to-left character holds no
// left-to-right one and starts and ends with a right-to-left character.
bool bidi_ok(std::u32string_view text) {
  using base::StrongDirection;
  bool right_to_left = false;
  bool left_to_right = false;
  for (char32_t c : text) {
    const StrongDirection d = base::char_properties(c).direction;
    right_to_left |= d == StrongDirection::kRightToLeft;
    left_to_right |= d == StrongDirection::kLeftToRight;
  }
  if (!right_to_left) return true;
  return !left_to_right &&
         base::char_properties(text.front()).direction == StrongDirection::kRightToLeft &&
         base::char_properties(text.back()).direction == StrongDirection::kRightToLeft;
}

}  // namespace

std::optional<std::u32string> saslprep(std::u32string_view text) {
  std::u32string prepared = normalize(map(text));
  // Step 3: prohibited output (C.1.2, C.2.1 to C.9).
  for (char32_t c : prepared) {
    if (in_ranges(tables::kProhibited, c)) return std::nullopt;
  }
  if (!bidi_ok(prepared)) return std::nullopt;
  return prepared;
}

std::optional<std::string> saslprep_utf8(std::string_view password) {
  if (!base::is_valid_utf8(password)) return std::nullopt;
  const std::optional<std::u32string> prepared = saslprep(base::decode_utf8(password));
  if (!prepared) return std::nullopt;
  return base::to_utf8(*prepared);
}

}  // namespace tressa::pdf_crypto
