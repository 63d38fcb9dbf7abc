/*
 * Sorts trimmed block text into bit flags: numeric for an optional "(", a sign prefix, an integer
 * with optional comma groups, an optional fraction and an optional ")" and "-"; date for two one-
 * or two-digit fields and a two- to four-digit year separated by "/" or "-", optionally a range of
 * two such dates joined by "-". Text can be both.
 */
#include "index/block_text_kind.h"

#include "base/unicode_text.h"

namespace tressa::index {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

size_t digit_run(std::string_view s, size_t pos) {
  size_t end = pos;
  while (end < s.size() && is_digit(s[end])) ++end;
  return end - pos;
}

bool is_sign(char c) { return c == '$' || c == '-'; }

// Skips an optional "$", "-", "$-" or "-$" at `pos`; false when the signs
// are doubled or a third one follows.
bool skip_sign_prefix(std::string_view s, size_t& pos) {
  // E.g. "$-5" and "-$5" pass, "$$5" fails, and "$-$5" fails on the third sign.
  if (pos >= s.size() || !is_sign(s[pos])) return true;
  const char first = s[pos++];
  if (pos >= s.size() || !is_sign(s[pos])) return true;
  if (s[pos] == first) return false;
  ++pos;
  return pos >= s.size() || !is_sign(s[pos]);
}

// Skips ",ddd" groups after an integer part; false when a group is malformed
// or followed by a further digit.
bool skip_thousands_groups(std::string_view s, size_t& pos) {
  while (pos < s.size() && s[pos] == ',') {
    // A fourth digit fails below, so each group holds exactly three: "1,234" passes, "1,2345" and
    // "1,23" fail.
    if (digit_run(s, pos + 1) < 3) return false;
    pos += 4;
    if (pos < s.size() && is_digit(s[pos])) return false;
  }
  return true;
}

bool is_numeric_text(std::string_view s) {
  size_t pos = 0;
  // A lone "(" is not skipped and then fails.
  if (s.size() > 1 && s[0] == '(') ++pos;
  if (!skip_sign_prefix(s, pos)) return false;
  const size_t int_digits = digit_run(s, pos);
  pos += int_digits;
  if (int_digits > 0 && pos < s.size() && s[pos] == ',') {
    if (int_digits > 3 || !skip_thousands_groups(s, pos)) return false;
  }
  size_t frac_digits = 0;
  if (pos < s.size() && s[pos] == '.') {
    frac_digits = digit_run(s, pos + 1);
    pos += 1 + frac_digits;
  }
  // Needs at least one digit: "5." and ".5" pass, "." and "$" fail.
  if (int_digits + frac_digits == 0) return false;
  if (pos < s.size() && s[pos] == ')') ++pos;
  if (pos < s.size() && s[pos] == '-') ++pos;
  return pos == s.size();
}

bool is_date_text(std::string_view s) {
  if (!s.empty() && s.front() == '(') s.remove_prefix(1);
  if (!s.empty() && s.back() == ')') s.remove_suffix(1);
  if (s.empty()) return false;
  const std::optional<size_t> end = parse_date_component(s, 0);
  if (!end) return false;
  if (*end == s.size()) return true;
  if (s[*end] != '-') return false;
  // "-" also separates fields, so "1-2-20" is one date and "1/2/20-3/4/21" a range.
  return parse_date_component(s, *end + 1) == s.size();
}

}  // namespace

uint8_t classify_block_text(std::string_view text) {
  const std::string_view s = base::trim_white_space(text);
  if (s.empty()) return 0;
  uint8_t kind = 0;
  if (is_numeric_text(s)) kind |= kNumericText;
  if (is_date_text(s)) kind |= kDateText;
  return kind;
}

std::optional<size_t> parse_date_component(std::string_view text, size_t start) {
  size_t pos = start;
  for (int field = 0; field < 2; ++field) {
    const size_t digits = pos <= text.size() ? digit_run(text, pos) : 0;
    if (digits < 1 || digits > 2) return std::nullopt;
    pos += digits;
    if (pos >= text.size() || (text[pos] != '/' && text[pos] != '-')) return std::nullopt;
    ++pos;
  }
  const size_t digits = digit_run(text, pos);
  // Anything after the year is left to the caller, e.g. "12/3/24x" from 0 gives 7.
  if (digits < 2 || digits > 4) return std::nullopt;
  return pos + digits;
}

}  // namespace tressa::index
