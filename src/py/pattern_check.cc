/*
 * Checks a regex pattern for the Python function _check_pattern. The pattern is compiled through
 * the shared regex cache with the interpreter lock released. A compile error becomes the same
 * ValueError text that the index queries raise, through raise_invalid_pattern.
 */
#include "py/pattern_check.h"

#include <string>
#include <variant>

#include <nanobind/stl/string.h>

#include "index/regex_cache.h"

namespace tressa::py {

namespace nb = nanobind;

namespace {

constexpr const char* kCheckPatternDoc =
    "Raises the ValueError \"invalid regex pattern: ...\" that a query such as\n"
    "TextBlockIndex.matches raises for `pattern`; returns None when it compiles\n"
    "(it is then cached for the queries).";

void check_pattern(const std::string& pattern) {
  auto compiled = [&] {
    // Compiling touches no Python object, so other threads may run meanwhile.
    nb::gil_scoped_release unlocked;
    return index::compiled_regex(pattern);
  }();
  if (auto* error = std::get_if<index::RegexError>(&compiled)) raise_invalid_pattern(*error);
}

}  // namespace

void raise_invalid_pattern(const index::RegexError& error) {
  throw nb::value_error(("invalid regex pattern: " + error.message).c_str());
}

void bind_pattern_check(nb::module_& m) {
  m.def("_check_pattern", &check_pattern, nb::arg("pattern"),
        nb::sig("def _check_pattern(pattern: str) -> None"), kCheckPatternDoc);
}

}  // namespace tressa::py
