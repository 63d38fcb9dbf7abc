// tressa._core._check_pattern: whether a pattern compiles, with the error a
// query raises for it, without an index to query.
#ifndef TRESSA_PY_PATTERN_CHECK_H_
#define TRESSA_PY_PATTERN_CHECK_H_

#include <nanobind/nanobind.h>

namespace tressa::py {

void bind_pattern_check(nanobind::module_& m);

}  // namespace tressa::py

#endif  // TRESSA_PY_PATTERN_CHECK_H_
