/*
 * Turns a caller's or the environment's word into a ParallelMode, then decides from the mode, the
 * page count and the processors whether pages run in parallel.
 */
#include "extract/parallel_mode.h"

#include <string>

#include "base/unicode_text.h"

namespace tressa::extract {

std::optional<ParallelMode> parse_parallel_mode(std::string_view text) {
  std::string folded(base::trim_white_space(text));
  for (char& c : folded) {
    // Only ASCII letters are lowered, so "ON" matches.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (folded == "on") return ParallelMode::On;
  if (folded == "off") return ParallelMode::Off;
  if (folded == "auto") return ParallelMode::Auto;
  return std::nullopt;
}

ParallelMode parallel_mode_from_env_value(const char* value) {
  if (!value) return ParallelMode::Auto;
  return parse_parallel_mode(value).value_or(ParallelMode::Auto);
}

bool should_extract_in_parallel(ParallelMode mode, size_t page_count,
                                size_t available_parallelism) {
  bool parallel = false;
  switch (mode) {
    case ParallelMode::Auto:
      parallel = page_count >= 4;
      break;
    case ParallelMode::On:
      parallel = page_count >= 2;
      break;
    case ParallelMode::Off:
      break;
  }
  // Even On stays serial with one processor. Example: On with 10 pages and available_parallelism 1
  // gives false.
  return parallel && available_parallelism > 1;
}

}  // namespace tressa::extract
