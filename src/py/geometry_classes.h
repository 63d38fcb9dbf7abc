// The Python classes Rectangle and Point: constructors, attributes, the
// geometric predicates and constructions, and constrained expansion. Both
// are immutable; a Rectangle hashes by value and iterates over its edges.
#ifndef TRESSA_PY_GEOMETRY_CLASSES_H_
#define TRESSA_PY_GEOMETRY_CLASSES_H_

#include <nanobind/nanobind.h>

namespace tressa::py {

void bind_rectangle(nanobind::module_& m);

// The `__ne__` of the classes with value equality: the negated truth of the
// interpreter's `self == other`.
nanobind::object negated_eq(nanobind::handle self, nanobind::handle other);
void bind_point(nanobind::module_& m);

}  // namespace tressa::py

#endif  // TRESSA_PY_GEOMETRY_CLASSES_H_
