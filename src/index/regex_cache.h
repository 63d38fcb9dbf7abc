// The process-wide cache of compiled regular expressions (256 patterns,
// insertion-order eviction, one mutex), and the pattern dialect: RE2 syntax,
// case-insensitive by default, with \d \w \s and their negations made
// Unicode-aware before compiling.
#ifndef TRESSA_INDEX_REGEX_CACHE_H_
#define TRESSA_INDEX_REGEX_CACHE_H_

#include <re2/re2.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tressa::index {

inline constexpr size_t kCompiledRegexCacheCapacity = 256;

// A compiled expression; clones share one immutable RE2, safe on any thread.
using CompiledRegex = std::shared_ptr<const RE2>;

// The engine's description of why it rejected a pattern.
struct RegexError {
  std::string message;
  friend bool operator==(const RegexError&, const RegexError&) = default;
};

// The compiled expression for `pattern`, from the cache or compiled now
// (and then cached). A rejected pattern is never cached.
std::variant<CompiledRegex, RegexError> compiled_regex(std::string_view pattern);

// Rewrites the Perl classes \d \D \w \W \s \S, inside and outside brackets,
// into Unicode classes: \d = \p{Nd}, \w = [\p{L}\p{M}\p{Nd}\p{Pc}], \s = the
// White_Space characters. Escaped backslashes and \Q...\E stay literal.
// \b and \B keep the engine's ASCII word boundary. Absent when the result
// would exceed kMaxRewrittenPatternSize bytes (a negated class inside
// brackets is spelled out as several kilobytes of ranges).
std::optional<std::string> with_unicode_perl_classes(std::string_view pattern);

inline constexpr size_t kMaxRewrittenPatternSize = size_t{1} << 20;

}  // namespace tressa::index

#endif  // TRESSA_INDEX_REGEX_CACHE_H_
