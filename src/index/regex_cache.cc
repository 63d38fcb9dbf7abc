#include "index/regex_cache.h"

#include <mutex>
#include <string>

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
    return RegexError{original.ok() ? re->re.error() : original.error()};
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
