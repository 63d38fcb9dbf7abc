#include "index/regex_cache.h"

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/insertion_order_cache.h"

namespace tressa::index {
namespace {

constexpr const char* kTooLarge = "pattern too large - compile failed";  // the engine's words

// The memory budget of a marked pattern, in multiples of the engine's
// default.
constexpr int64_t kMarkedMemoryFactor = 4;

RE2::Options compile_options() {
  RE2::Options options;
  options.set_case_sensitive(false);
  options.set_log_errors(false);
  return options;
}

// Whether the engine rejected a pattern for `syntax`: its error is of the
// kind the construct causes and points at the construct.
bool rejected_for(const RE2& re, const UnsupportedSyntax& syntax) {
  RE2::ErrorCode expected = RE2::ErrorBadPerlOp;
  if (syntax.construct == UnsupportedConstruct::kPossessive) expected = RE2::ErrorRepeatOp;
  if (syntax.construct == UnsupportedConstruct::kBackreference && !syntax.text.starts_with("(")) {
    expected = RE2::ErrorBadEscape;
  }
  return re.error_code() == expected && !re.error_arg().empty() &&
         syntax.text.starts_with(re.error_arg());
}

// Why the engine rejected `pattern`, which `re` failed to compile: what RE2
// syntax lacks in plain words when the pattern uses a construct of another
// dialect, else the engine's own description.
std::string rejection_message(const RE2& re, std::string_view pattern) {
  const std::optional<UnsupportedSyntax> syntax = first_unsupported_syntax(pattern);
  if (!syntax || !rejected_for(re, *syntax)) return re.error();
  std::string what;
  switch (syntax->construct) {
    case UnsupportedConstruct::kLookAround:
      what = "look-around assertions such as " + std::string(syntax->text) + "...)";
      break;
    case UnsupportedConstruct::kBackreference:
      what = "backreferences such as " + std::string(syntax->text);
      break;
    case UnsupportedConstruct::kPossessive:
      what = "possessive quantifiers such as " + std::string(syntax->text);
      break;
    case UnsupportedConstruct::kAtomicGroup:
      what = "atomic groups such as (?>...)";
      break;
  }
  return what +
         " are not supported (tressa uses RE2 syntax: linear-time matching without look-around "
         "or backreferences)";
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
  if (!rewritten) return RegexError{kTooLarge};
  auto re =
      std::make_shared<const CompiledPattern>(*rewritten, compile_options(), TextForm::kPlain);
  if (!re->re.ok()) {
    // Describe the error in the caller's own pattern whenever that pattern is
    // itself at fault, so that the message quotes what the caller wrote.
    const RE2 original(re2::StringPiece(pattern.data(), pattern.size()), compile_options());
    return RegexError{original.ok() ? re->re.error() : rejection_message(original, pattern)};
  }
  if (!uses_word_boundary(*rewritten)) return CompiledRegex(std::move(re));
  // The pattern is valid; its marked form runs instead. Each atom grows by
  // its markers, so the size budget grows with it.
  const std::optional<std::string> marked = with_marked_atoms(*rewritten);
  if (!marked) return RegexError{kTooLarge};
  RE2::Options options = compile_options();
  options.set_max_mem(options.max_mem() * kMarkedMemoryFactor);
  auto marked_re = std::make_shared<const CompiledPattern>(*marked, options, TextForm::kMarked);
  if (!marked_re->re.ok()) return RegexError{marked_re->re.error()};
  return CompiledRegex(std::move(marked_re));
}

}  // namespace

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
