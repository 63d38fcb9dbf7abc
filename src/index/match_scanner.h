// MatchScanner: walks the non-overlapping, leftmost-first matches of a
// compiled expression over one text, resuming one character further after an
// empty match. Matches and groups are reported as the whole characters they
// touch (a "\C" matches one byte of a character). A pattern that tests word boundaries runs over
// the marked copy of the text; its matches are reported in offsets of the text all the same.
#ifndef TRESSA_INDEX_MATCH_SCANNER_H_
#define TRESSA_INDEX_MATCH_SCANNER_H_

#include <re2/re2.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "index/marked_text.h"
#include "index/regex_cache.h"

namespace tressa::index {

struct ByteRange {
  size_t begin = 0;
  size_t end = 0;
  bool empty() const { return begin == end; }
};

class MatchScanner {
 public:
  // `marked` is the marked copy of `text`; it is read only when the pattern's
  // form is TextForm::kMarked, and must then be given. `groups`: how many
  // capture groups (from 1) to report besides the whole match; more than the
  // pattern has are reported absent.
  MatchScanner(const CompiledPattern& pattern, std::string_view text, const MarkedText* marked,
               int groups = 0);

  // Advances to the next match; false when there is none.
  bool next();

  // The whole current match.
  ByteRange match() const { return range_of(0).value_or(ByteRange{}); }
  // Capture group i (1 … groups) of the current match, absent when the group
  // took no part in it.
  std::optional<ByteRange> group(int i) const;

 private:
  std::optional<ByteRange> range_of(int slot) const;
  re2::StringPiece* slots() { return wide_.empty() ? narrow_.data() : wide_.data(); }
  const re2::StringPiece* slots() const { return wide_.empty() ? narrow_.data() : wide_.data(); }

  const RE2& re_;
  std::string_view subject_;  // the text or its marked copy
  const MarkedText* marked_;  // set when scanning the marked copy
  int slot_count_;            // the whole match and the groups reported
  size_t pos_ = 0;
  bool done_ = false;
  std::array<re2::StringPiece, 2> narrow_;
  std::vector<re2::StringPiece> wide_;  // used when more than two slots
};

// Whether `pattern` matches anywhere in `text` (an empty match counts);
// `marked` as for MatchScanner.
bool contains_match(const CompiledPattern& pattern, std::string_view text,
                    const MarkedText* marked);

}  // namespace tressa::index

#endif  // TRESSA_INDEX_MATCH_SCANNER_H_
