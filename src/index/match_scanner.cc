#include "index/match_scanner.h"

#include "base/unicode_text.h"

namespace tressa::index {

MatchScanner::MatchScanner(const RE2& re, std::string_view text, bool with_group_1)
    : re_(re), text_(text), groups_(with_group_1 && re.NumberOfCapturingGroups() >= 1 ? 2 : 1) {}

bool MatchScanner::next() {
  if (done_) return false;
  if (!re_.Match(re2::StringPiece(text_.data(), text_.size()), pos_, text_.size(), RE2::UNANCHORED,
                 submatch_.data(), groups_)) {
    done_ = true;
    return false;
  }
  const ByteRange m = match();
  if (!m.empty()) {
    pos_ = m.end;
  } else if (m.end < text_.size()) {
    pos_ = base::next_char_offset(text_, m.end);
  } else {
    done_ = true;
  }
  return true;
}

std::optional<ByteRange> MatchScanner::group_1() const {
  if (groups_ < 2) return std::nullopt;
  return range_of(1);
}

std::optional<ByteRange> MatchScanner::range_of(int group) const {
  const re2::StringPiece& piece = submatch_[group];
  if (piece.data() == nullptr) return std::nullopt;
  const size_t begin = static_cast<size_t>(piece.data() - text_.data());
  return ByteRange{begin, begin + piece.size()};
}

}  // namespace tressa::index
