// tressa._core._check_pattern: whether a pattern compiles, with the error a
// query raises for it, without an index to query; and that error itself.
#ifndef TRESSA_PY_PATTERN_CHECK_H_
#define TRESSA_PY_PATTERN_CHECK_H_

#include <nanobind/nanobind.h>

#include "index/regex_cache.h"

namespace tressa::py {

// Raises the ValueError "invalid regex pattern: ..." for a pattern the
// engine refused.
[[noreturn]] void raise_invalid_pattern(const index::RegexError& error);

void bind_pattern_check(nanobind::module_& m);

}  // namespace tressa::py

#endif  // TRESSA_PY_PATTERN_CHECK_H_
