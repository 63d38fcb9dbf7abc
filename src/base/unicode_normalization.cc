/*
 * Normalizes text to NFKD and NFKC. nfkd expands each character through the decomposition tables
 * or by Hangul arithmetic, then stably sorts each run of combining marks by class. nfkc takes that
 * output and merges characters back with compose, which builds Hangul syllables by rule and looks
 * other pairs up in a sorted table. canonical_combining_class serves both the sorting and the
 * blocking test.
 */
#include "base/unicode_normalization.h"

#include <algorithm>
#include <optional>

#include "base/unicode_tables.h"

namespace tressa::base {
namespace {

namespace tables = unicode_tables;

// Hangul syllables decompose and compose by rule (Unicode 3.12).
constexpr char32_t kSyllableFirst = 0xAC00;
constexpr char32_t kLeadFirst = 0x1100;
constexpr char32_t kVowelFirst = 0x1161;
constexpr char32_t kTrailBase = 0x11A7;  // one before the first trailing consonant
constexpr char32_t kLeadCount = 19;
constexpr char32_t kVowelCount = 21;
constexpr char32_t kTrailCount = 28;
// 19 * 21 * 28 = 11172 syllables, so the block ends before U+D7A4.
constexpr char32_t kSyllableCount = kLeadCount * kVowelCount * kTrailCount;

bool is_syllable(char32_t c) { return c >= kSyllableFirst && c < kSyllableFirst + kSyllableCount; }

std::optional<char32_t> compose(char32_t first, char32_t second) {
  if (first >= kLeadFirst && first < kLeadFirst + kLeadCount && second >= kVowelFirst &&
      second < kVowelFirst + kVowelCount) {
    // A lead and a vowel form an LV syllable; e.g. U+1100 + U+1161 gives index 0, which is U+AC00.
    return kSyllableFirst +
           ((first - kLeadFirst) * kVowelCount + (second - kVowelFirst)) * kTrailCount;
  }
  // Only an LV syllable (its index a multiple of 28) takes a trailing consonant, from U+11A8 to
  // U+11C2.
  if (is_syllable(first) && (first - kSyllableFirst) % kTrailCount == 0 && second > kTrailBase &&
      second < kTrailBase + kTrailCount) {
    return first + (second - kTrailBase);
  }
  const auto& pairs = tables::kCompositions;
  const auto it =
      std::lower_bound(pairs.begin(), pairs.end(), std::pair{first, second},
                       [](const tables::CompositionPair& p, std::pair<char32_t, char32_t> key) {
                         return std::pair{p.first, p.second} < key;
                       });
  if (it == pairs.end() || it->first != first || it->second != second) return std::nullopt;
  return it->composite;
}

// Sorts each run of non-starters by combining class, keeping the order of
// equal classes.
void order_canonically(std::u32string& text) {
  for (size_t i = 0; i < text.size();) {
    if (canonical_combining_class(text[i]) == 0) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && canonical_combining_class(text[end]) != 0) ++end;
    std::stable_sort(text.begin() + static_cast<std::ptrdiff_t>(i),
                     text.begin() + static_cast<std::ptrdiff_t>(end), [](char32_t a, char32_t b) {
                       return canonical_combining_class(a) < canonical_combining_class(b);
                     });
    i = end;
  }
}

}  // namespace

uint8_t canonical_combining_class(char32_t c) {
  if (c < 0x300) return 0;
  // Each run entry holds a start code point shifted left 8 bits, with the class in the low 8 bits.
  // OR-ing in 0xFF makes upper_bound pass a run that starts exactly at c, so it - 1 is the run
  // holding c.
  const uint32_t key = (static_cast<uint32_t>(c) << 8) | 0xFF;
  const auto& runs = tables::kCombiningClassRuns;
  const auto it = std::upper_bound(runs.begin(), runs.end(), key);
  return static_cast<uint8_t>(*(it - 1) & 0xFF);
}

void append_compatibility_decomposition(char32_t c, std::u32string& out) {
  if (is_syllable(c)) {
    const char32_t index = c - kSyllableFirst;
    // The index splits as lead * 588 + vowel * 28 + trail; e.g. U+AC01 is index 1, giving U+1100,
    // U+1161 and U+11A8.
    out.push_back(kLeadFirst + index / (kVowelCount * kTrailCount));
    out.push_back(kVowelFirst + index % (kVowelCount * kTrailCount) / kTrailCount);
    if (index % kTrailCount != 0) out.push_back(kTrailBase + index % kTrailCount);
    return;
  }
  const auto& codes = tables::kDecompositionCodes;
  const auto it = std::lower_bound(codes.begin(), codes.end(), static_cast<uint32_t>(c));
  if (it == codes.end() || *it != c) {
    out.push_back(c);
    return;
  }
  const size_t i = static_cast<size_t>(it - codes.begin());
  // Entries i and i + 1 of kDecompositionStarts bound the characters of code i in
  // kDecomposedChars.
  out.append(tables::kDecomposedChars.begin() + tables::kDecompositionStarts[i],
             tables::kDecomposedChars.begin() + tables::kDecompositionStarts[i + 1]);
}

std::u32string nfkd(std::u32string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (char32_t c : text) append_compatibility_decomposition(c, out);
  // Ordering runs only after all appends, since marks from neighbouring decompositions can join
  // into one run.
  order_canonically(out);
  return out;
}

std::u32string nfkc(std::u32string_view text) {
  const std::u32string decomposed = nfkd(text);
  std::u32string out;
  out.reserve(decomposed.size());
  // UAX #15 canonical composition: a character joins the last starter when
  // nothing between them blocks it (a character of class 0 or of a class
  // at least its own). The kept characters after the starter are in
  // canonical order, so the last one has the highest class.
  std::optional<size_t> starter;
  uint8_t last_class = 0;
  for (char32_t c : decomposed) {
    const uint8_t cc = canonical_combining_class(c);
    if (starter) {
      const bool adjacent = *starter + 1 == out.size();
      // Either c directly follows the starter, or the last kept character has a lower class. The
      // kept marks are in canonical order, so none of them blocks c.
      if (adjacent || last_class < cc) {
        if (const std::optional<char32_t> composite = compose(out[*starter], c)) {
          out[*starter] = *composite;
          continue;
        }
      }
    }
    // A character that did not compose becomes the new starter if its class is 0. Otherwise it
    // blocks later marks of equal or lower class.
    if (cc == 0) starter = out.size();
    last_class = cc;
    out.push_back(c);
  }
  return out;
}

}  // namespace tressa::base
