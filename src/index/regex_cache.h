// The process-wide cache of compiled regular expressions (256 patterns,
// insertion-order eviction, one mutex), and the pattern dialect: RE2 syntax,
// case-insensitive by default, with \d \w \s and their negations made
// Unicode-aware before compiling, and \b and \B testing Unicode word
// characters (such patterns run over marked text, marked_text.h).
#ifndef TRESSA_INDEX_REGEX_CACHE_H_
#define TRESSA_INDEX_REGEX_CACHE_H_

#include <re2/re2.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "index/pattern_rewrite.h"

namespace tressa::index {

inline constexpr size_t kCompiledRegexCacheCapacity = 256;

// What a compiled expression runs over.
enum class TextForm {
  kPlain,   // the text itself
  kMarked,  // the marked copy of the text (the pattern tests word boundaries)
};

struct CompiledPattern {
  CompiledPattern(const std::string& pattern, const RE2::Options& options, TextForm form)
      : re(pattern, options), form(form) {}
  RE2 re;
  TextForm form;
};

// A compiled expression; clones share one immutable pattern, safe on any
// thread.
using CompiledRegex = std::shared_ptr<const CompiledPattern>;

// Why the engine rejected a pattern: what RE2 syntax lacks, in plain words,
// for a construct of another dialect (look-around, backreferences,
// possessive quantifiers, atomic groups), else the engine's own description.
struct RegexError {
  std::string message;
  friend bool operator==(const RegexError&, const RegexError&) = default;
};

// The compiled expression for `pattern`, from the cache or compiled now
// (and then cached). A rejected pattern is never cached.
std::variant<CompiledRegex, RegexError> compiled_regex(std::string_view pattern);

}  // namespace tressa::index

#endif  // TRESSA_INDEX_REGEX_CACHE_H_
