/*
 * Runs RE2 over a text or its marked copy, one match at a time. next() resumes at pos_ after each
 * match, one character further after an empty one; range_of turns a slot into text offsets,
 * widening plain matches to whole characters and mapping marked ones back through plain_offset.
 */
#include "index/match_scanner.h"

#include <algorithm>

#include "base/unicode_text.h"

namespace tressa::index {
namespace {

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// `r` widened to the whole characters of `text` it touches: "\C" matches a
// single byte, which may lie inside a character.
ByteRange whole_chars(std::string_view text, ByteRange r) {
  // An empty range stays empty: only its start moves back to its character's first byte, so an
  // empty match inside a character is reported at that character's start.
  const bool empty = r.empty();
  while (r.begin > 0 && r.begin < text.size() && is_continuation_byte(text[r.begin])) --r.begin;
  if (empty) return ByteRange{r.begin, r.begin};
  while (r.end < text.size() && is_continuation_byte(text[r.end])) ++r.end;
  return r;
}

}  // namespace

MatchScanner::MatchScanner(const CompiledPattern& pattern, std::string_view text,
                           const MarkedText* marked, int groups)
    : re_(pattern.re),
      subject_(pattern.form == TextForm::kMarked ? std::string_view(marked->bytes) : text),
      marked_(pattern.form == TextForm::kMarked ? marked : nullptr),
      slot_count_(1 + std::clamp(groups, 0, pattern.re.NumberOfCapturingGroups())) {
  // Two slots fit in narrow_; slots() switches to wide_ once it is non-empty.
  if (slot_count_ > static_cast<int>(narrow_.size()))
    wide_.resize(static_cast<size_t>(slot_count_));
}

bool MatchScanner::next() {
  while (!done_) {
    if (!re_.Match(re2::StringPiece(subject_.data(), subject_.size()), pos_, subject_.size(),
                   RE2::UNANCHORED, slots(), slot_count_)) {
      done_ = true;
      return false;
    }
    const re2::StringPiece& whole = slots()[0];
    size_t begin = static_cast<size_t>(whole.data() - subject_.data());
    size_t end = begin + whole.size();
    if (marked_ == nullptr) {
      const ByteRange widened = whole_chars(subject_, ByteRange{begin, end});
      begin = widened.begin;
      end = widened.end;
    }
    if (begin != end) {
      pos_ = end;
    } else if (end < subject_.size()) {
      pos_ = base::next_char_offset(subject_, end);
    } else {
      done_ = true;
    }
    // In marked text an empty match can fall between a character and its
    // markers; the text has no such position. (A non-empty match always
    // starts and ends between characters.)
    if (marked_ != nullptr && begin == end && !is_char_boundary(*marked_, begin)) continue;
    return true;
  }
  return false;
}

std::optional<ByteRange> MatchScanner::group(int i) const {
  if (i < 1 || i >= slot_count_) return std::nullopt;
  return range_of(i);
}

std::optional<ByteRange> MatchScanner::range_of(int slot) const {
  const re2::StringPiece& piece = slots()[slot];
  if (piece.data() == nullptr) return std::nullopt;
  const size_t begin = static_cast<size_t>(piece.data() - subject_.data());
  const size_t end = begin + piece.size();
  if (marked_ == nullptr) return whole_chars(subject_, ByteRange{begin, end});
  return ByteRange{plain_offset(*marked_, begin), plain_offset(*marked_, end)};
}

bool contains_match(const CompiledPattern& pattern, std::string_view text,
                    const MarkedText* marked) {
  if (pattern.form == TextForm::kPlain) {
    return pattern.re.Match(re2::StringPiece(text.data(), text.size()), 0, text.size(),
                            RE2::UNANCHORED, nullptr, 0);
  }
  // A failed match over the marked copy settles it cheaply; a success is checked by the scanner,
  // which skips empty matches falling between a character and its markers.
  const std::string_view bytes = marked->bytes;
  if (!pattern.re.Match(re2::StringPiece(bytes.data(), bytes.size()), 0, bytes.size(),
                        RE2::UNANCHORED, nullptr, 0)) {
    return false;
  }
  MatchScanner scanner(pattern, text, marked);
  return scanner.next();
}

}  // namespace tressa::index
