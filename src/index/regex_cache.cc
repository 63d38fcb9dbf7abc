#include "index/regex_cache.h"

#include <unicode/uniset.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "base/insertion_order_cache.h"

namespace tressa::index {
namespace {

// Members of the Unicode classes, written for use inside brackets.
constexpr std::string_view kDigitMembers = "\\p{Nd}";
constexpr std::string_view kWordMembers = "\\p{L}\\p{M}\\p{Nd}\\p{Pc}";
constexpr std::string_view kSpaceMembers = "\\t\\n\\x{B}\\f\\r\\x{85}\\p{Z}";

// The code points outside `members` (an ICU set pattern body), surrogates
// excluded, as a list of ranges for use inside brackets. A negated class
// cannot be nested inside another bracket expression, so it is spelled out.
std::string complement_ranges(const char* members) {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeSet set(icu::UnicodeString::fromUTF8(std::string("[^") + members + "]"), status);
  set.remove(0xD800, 0xDFFF);
  std::string out;
  char buf[40];
  for (int32_t r = 0; U_SUCCESS(status) && r < set.getRangeCount(); ++r) {
    const UChar32 lo = set.getRangeStart(r);
    const UChar32 hi = set.getRangeEnd(r);
    if (lo == hi) {
      std::snprintf(buf, sizeof buf, "\\x{%X}", static_cast<unsigned>(lo));
    } else {
      std::snprintf(buf, sizeof buf, "\\x{%X}-\\x{%X}", static_cast<unsigned>(lo),
                    static_cast<unsigned>(hi));
    }
    out += buf;
  }
  return out;
}

const std::string& non_word_ranges() {
  static const std::string ranges = complement_ranges("\\p{L}\\p{M}\\p{Nd}\\p{Pc}");
  return ranges;
}

const std::string& non_space_ranges() {
  static const std::string ranges = complement_ranges("\\p{White_Space}");
  return ranges;
}

// The replacement for the escape `\c`, or an empty string to keep it.
std::string perl_class_replacement(char c, bool in_brackets) {
  const std::string word(kWordMembers);
  const std::string space(kSpaceMembers);
  switch (c) {
    case 'd':
      return std::string(kDigitMembers);
    case 'D':
      return "\\P{Nd}";
    case 'w':
      return in_brackets ? word : "[" + word + "]";
    case 'W':
      return in_brackets ? non_word_ranges() : "[^" + word + "]";
    case 's':
      return in_brackets ? space : "[" + space + "]";
    case 'S':
      return in_brackets ? non_space_ranges() : "[^" + space + "]";
    default:
      return {};
  }
}

RE2::Options compile_options() {
  RE2::Options options;
  options.set_case_sensitive(false);
  options.set_log_errors(false);
  return options;
}

struct CompiledRegexCache {
  std::mutex mu;
  base::InsertionOrderCache<std::string, CompiledRegex> entries{kCompiledRegexCacheCapacity};
};

CompiledRegexCache& global_cache() {
  static CompiledRegexCache* cache = new CompiledRegexCache;  // never destroyed
  return *cache;
}

std::variant<CompiledRegex, RegexError> compile(std::string_view pattern) {
  const std::optional<std::string> rewritten = with_unicode_perl_classes(pattern);
  if (!rewritten) return RegexError{"pattern too large - compile failed"};  // the engine's words
  auto re = std::make_shared<const RE2>(*rewritten, compile_options());
  if (re->ok()) return CompiledRegex(std::move(re));
  // Describe the error in the caller's own pattern whenever that pattern is
  // itself at fault, so that the message quotes what the caller wrote.
  const RE2 original(re2::StringPiece(pattern.data(), pattern.size()), compile_options());
  return RegexError{original.ok() ? re->error() : original.error()};
}

}  // namespace

std::optional<std::string> with_unicode_perl_classes(std::string_view p) {
  std::string out;
  out.reserve(p.size() + 16);
  bool in_brackets = false;
  bool at_bracket_start = false;  // a ']' here is a literal
  size_t i = 0;
  while (i < p.size()) {
    const char c = p[i];
    if (c == '\\' && i + 1 < p.size()) {
      const char e = p[i + 1];
      if (e == 'Q' && !in_brackets) {  // \Q...\E is literal text
        const size_t close = p.find("\\E", i + 2);
        const size_t stop = close == std::string_view::npos ? p.size() : close + 2;
        out.append(p.substr(i, stop - i));
        i = stop;
        continue;
      }
      const std::string replacement = perl_class_replacement(e, in_brackets);
      out.append(replacement.empty() ? std::string(p.substr(i, 2)) : replacement);
      if (out.size() > kMaxRewrittenPatternSize) return std::nullopt;
      i += 2;
      at_bracket_start = false;
      continue;
    }
    if (in_brackets) {
      if (c == '[' && i + 1 < p.size() && p[i + 1] == ':') {  // [:alpha:]
        const size_t close = p.find(":]", i + 2);
        if (close != std::string_view::npos) {
          out.append(p.substr(i, close + 2 - i));
          i = close + 2;
          at_bracket_start = false;
          continue;
        }
      }
      if (c == ']' && !at_bracket_start) in_brackets = false;
      at_bracket_start = false;
      out.push_back(c);
      ++i;
      continue;
    }
    out.push_back(c);
    ++i;
    if (c == '[') {
      in_brackets = true;
      at_bracket_start = true;
      if (i < p.size() && p[i] == '^') out.push_back(p[i++]);
    }
  }
  return out;
}

std::variant<CompiledRegex, RegexError> compiled_regex(std::string_view pattern) {
  CompiledRegexCache& cache = global_cache();
  std::lock_guard<std::mutex> lock(cache.mu);
  const std::string key(pattern);
  if (const CompiledRegex* hit = cache.entries.find(key)) return *hit;
  auto result = compile(pattern);
  if (const CompiledRegex* re = std::get_if<CompiledRegex>(&result)) cache.entries.insert(key, *re);
  return result;
}

}  // namespace tressa::index
