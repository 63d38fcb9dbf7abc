// The Python module `tressa`.
#include <nanobind/nanobind.h>

namespace nb = nanobind;

NB_MODULE(tressa, m) {
  m.doc() = "Word-level text blocks with character boxes from PDF documents, and queries on them.";
  m.attr("__all__") = nb::list();
}
