// tressa._core._document_info: the facts of a document that hold before its
// pages are read (PDF version, encryption, whether the password opens it),
// for the command line's `info`.
#ifndef TRESSA_PY_DOCUMENT_INFO_H_
#define TRESSA_PY_DOCUMENT_INFO_H_

#include <nanobind/nanobind.h>

namespace tressa::py {

void bind_document_info(nanobind::module_& m);

}  // namespace tressa::py

#endif  // TRESSA_PY_DOCUMENT_INFO_H_
