// MatchScanner: walks the non-overlapping, leftmost-first matches of a
// compiled expression over one text, resuming one character further after an
// empty match.
#ifndef TRESSA_INDEX_MATCH_SCANNER_H_
#define TRESSA_INDEX_MATCH_SCANNER_H_

#include <re2/re2.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace tressa::index {

struct ByteRange {
  size_t begin = 0;
  size_t end = 0;
  bool empty() const { return begin == end; }
};

class MatchScanner {
 public:
  // with_group_1: also report capture group 1 (when the pattern has one).
  MatchScanner(const RE2& re, std::string_view text, bool with_group_1 = false);

  // Advances to the next match; false when there is none.
  bool next();

  // The whole current match.
  ByteRange match() const { return range_of(0).value_or(ByteRange{}); }
  // Capture group 1 of the current match, absent when the pattern has no
  // group 1 or the group took no part in this match.
  std::optional<ByteRange> group_1() const;

 private:
  std::optional<ByteRange> range_of(int group) const;

  const RE2& re_;
  std::string_view text_;
  int groups_;
  size_t pos_ = 0;
  bool done_ = false;
  std::array<re2::StringPiece, 2> submatch_;
};

}  // namespace tressa::index

#endif  // TRESSA_INDEX_MATCH_SCANNER_H_
