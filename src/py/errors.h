// The exception classes of the module (tressa.PdfError and its subclasses,
// from the API table), created when the module loads, and the raising of the
// document layer's errors as them.
#ifndef TRESSA_PY_ERRORS_H_
#define TRESSA_PY_ERRORS_H_

#include <string>
#include <string_view>

#include <nanobind/nanobind.h>

#include "parser/parse_error.h"

namespace tressa::py {

// Creates the exception classes of api::kErrors in `m`, named as members of
// `tressa` so that they pickle by that name.
void bind_errors(nanobind::module_& m);

// Raises the exception class `name` of api::kErrors with `message`.
[[noreturn]] void raise_error(std::string_view name, const std::string& message);

// The exception a document-layer error raises: the name of its class in
// api::kErrors (empty: the builtin ValueError) and its message. A missing
// password (`password_given` false) is told from a wrong one.
struct ErrorText {
  std::string_view error_class;
  std::string message;
};
ErrorText parse_error_text(const parser::ParseError& error, bool password_given);

// Raises the exception of parse_error_text.
[[noreturn]] void parse_error_to_py(const parser::ParseError& error, bool password_given);

}  // namespace tressa::py

#endif  // TRESSA_PY_ERRORS_H_
