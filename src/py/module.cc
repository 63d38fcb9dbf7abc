// The native core of the package `tressa`, the module `tressa._core`: it
// registers the classes in their public order and lists them in `__all__`.
// The classes present themselves as members of `tressa` (their __module__),
// which re-exports them: reprs, pickles and the type stubs name them there.
#include <nanobind/nanobind.h>

#include "py/api_signatures.h"
#include "py/document_info.h"
#include "py/errors.h"
#include "py/geometry_classes.h"
#include "py/pattern_check.h"
#include "py/text_block_index.h"
#include "py/text_match.h"
#include "py/value_classes.h"

namespace nb = nanobind;

NB_MODULE(_core, m) {
  m.doc() = "";
  tressa::py::bind_text_block_index(m);
  tressa::py::bind_rectangle(m);
  tressa::py::bind_point(m);
  tressa::py::bind_text_block(m);
  tressa::py::bind_text_char(m);
  tressa::py::bind_document_diagnostics(m);
  tressa::py::bind_text_match(m);
  tressa::py::bind_document_info(m);
  tressa::py::bind_pattern_check(m);
  nb::list all;
  for (const char* name : tressa::py::api::kClassNames) {
    m.attr(name).attr("__module__") = "tressa";
    all.append(name);
  }
  tressa::py::bind_errors(m);
  for (const auto& error : tressa::py::api::kErrors) all.append(error.name);
  m.attr("__all__") = all;
}
