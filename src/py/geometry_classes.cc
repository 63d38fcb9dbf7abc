/*
 * Binds geometry::Rectangle and geometry::Point as Python classes that cannot be changed after
 * construction. Rectangle gets its init and vectorcall from Constructor, plus hash and iteration
 * slots and edge properties whose setters always raise. Its methods go in a PyMethodDef table.
 * Each entry binds its arguments against an api parameter list, calls a geometry function, and
 * wraps the result with new_rectangle, new_point, float_object or bool_object. A geometry error
 * becomes ValueError. Rectangle pickles as a constructor call on its edge tuple, while Point
 * pickles through reduce_with_state and restores through __setstate__.
 */
#include "py/geometry_classes.h"

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nanobind/stl/optional.h>
#include <nanobind/stl/pair.h>
#include <nanobind/stl/string.h>
#include <nanobind/stl/string_view.h>
#include <nanobind/stl/vector.h>

#include "geometry/geometry.h"
#include "geometry/rectangle_expand.h"
#include "py/api_signatures.h"
#include "py/call_binding.h"
#include "py/docstrings.h"
#include "py/pickle_support.h"
#include "py/repr_format.h"

namespace tressa::py {

namespace nb = nanobind;
using geometry::Rectangle;

namespace {

// `==` between two Rectangles compares the four fields; anything else is
// left to Python (NotImplemented). A Rectangle never changes after its
// construction, so it is read without a lock.
nb::object rectangle_eq(nb::handle self, nb::handle other) {
  // Returning NotImplemented lets Python try the other operand's reflected __eq__ and then fall
  // back to identity.
  if (!nb::isinstance<Rectangle>(other)) return nb::not_implemented();
  return nb::bool_(*nb::inst_ptr<Rectangle>(self) == *nb::inst_ptr<Rectangle>(other));
}

// (top, left, bottom, right) as a tuple of floats.
nb::object rectangle_tuple(const Rectangle& r) {
  // PyTuple_New starts with empty slots and each PyTuple_SET_ITEM takes over the new float's
  // reference. If a float fails partway, the nb::object releases the partly filled tuple, whose
  // deallocation tolerates empty slots.
  nb::object tuple = nb::steal(PyTuple_New(4));
  if (!tuple.is_valid()) throw nb::python_error();
  // rectangle_reduce passes this tuple as the constructor's arguments, so the order must stay the
  // parameter order of api::kRectangle.
  const double edges[] = {r.top, r.left, r.bottom, r.right};
  for (Py_ssize_t i = 0; i < 4; ++i) {
    PyObject* edge = PyFloat_FromDouble(edges[i]);
    if (edge == nullptr) throw nb::python_error();
    PyTuple_SET_ITEM(tuple.ptr(), i, edge);
  }
  return tuple;
}

// The hash of the tuple of the four edges, which agrees with `==`: equal
// edges hash equal, 0.0 and -0.0 alike. A rectangle with a NaN edge equals
// nothing, itself included, and hashes by identity, as NaN floats do.
Py_hash_t rectangle_hash(PyObject* self) noexcept {
  // tp_hash is called straight from C without nanobind's exception translation. Every C++
  // exception therefore has to become a set Python error, returning -1 as CPython requires.
  try {
    const Rectangle& r = initialised_self<Rectangle>(self);
    if (std::isnan(r.top) || std::isnan(r.left) || std::isnan(r.bottom) || std::isnan(r.right)) {
      return PyBaseObject_Type.tp_hash(self);
    }
    return PyObject_Hash(rectangle_tuple(r).ptr());
  } catch (...) {
    set_error_from_current_exception();
    return -1;
  }
}

// iter(rect): the edges top, left, bottom, right.
PyObject* rectangle_iter(PyObject* self) noexcept {
  // Iteration runs over a fresh tuple, so it yields four floats in the same order as as_tuple. Any
  // failure sets the error and returns null.
  try {
    return PyObject_GetIter(rectangle_tuple(initialised_self<Rectangle>(self)).ptr());
  } catch (...) {
    set_error_from_current_exception();
    return nullptr;
  }
}

// The setter of an edge: a Rectangle is immutable.
template <const char* Edge>
void refuse_edge_change(Rectangle&, nb::handle) {
  // For Edge "top" the message names Rectangle.top and suggests rect.with_top(...) or
  // rect.with_coords(top=...).
  PyErr_Format(PyExc_AttributeError,
               "cannot set Rectangle.%s: a Rectangle is immutable; use rect.with_%s(...) or "
               "rect.with_coords(%s=...) to get a changed copy",
               Edge, Edge, Edge);
  throw nb::python_error();
}
// A const char* template argument needs an object with linkage, not a string literal. That is why
// each edge name is a named constexpr array.
constexpr char kTop[] = "top";
constexpr char kLeft[] = "left";
constexpr char kBottom[] = "bottom";
constexpr char kRight[] = "right";

// A new Rectangle object holding `r`.
nb::object new_rectangle(const Rectangle& r) {
  // inst_alloc makes an unconstructed instance of the bound Rectangle type. Placement new builds
  // the value and inst_mark_ready lets nanobind treat the instance as constructed. Results are
  // always plain Rectangle, even when self is a subclass.
  nb::object object =
      nb::inst_alloc(nb::handle(reinterpret_cast<PyObject*>(Arguments::bound_type<Rectangle>())));
  new (nb::inst_ptr<Rectangle>(object)) Rectangle(r);
  nb::inst_mark_ready(object);
  return object;
}

// Builds the same way as new_rectangle, but for the bound Point type.
nb::object new_point(const geometry::Point& p) {
  nb::object object = nb::inst_alloc(
      nb::handle(reinterpret_cast<PyObject*>(Arguments::bound_type<geometry::Point>())));
  new (nb::inst_ptr<geometry::Point>(object)) geometry::Point(p);
  nb::inst_mark_ready(object);
  return object;
}

// Steals the new reference from PyFloat_FromDouble, so no extra increment is needed.
nb::object float_object(double value) { return nb::steal(PyFloat_FromDouble(value)); }

// borrow adds a reference to the shared True or False singleton before returning it.
nb::object bool_object(bool value) { return nb::borrow(value ? Py_True : Py_False); }

// All GeometryError results from the methods below surface in Python as ValueError carrying the
// geometry message.
[[noreturn]] void raise_geometry_error(const geometry::GeometryError& error) {
  throw nb::value_error(error.message.c_str());
}

// Builds the Rectangle in self's storage from the four floats that Constructor bound against
// api::kRectangle.
void construct_rectangle(PyObject* self, const Arguments& args) {
  new (nb::inst_ptr<Rectangle>(self))
      Rectangle{args.to_float(0), args.to_float(1), args.to_float(2), args.to_float(3)};
}

using RectangleConstructor = Constructor<api::kRectangle, &construct_rectangle>;

// A method of Rectangle taking (self, bound arguments). Rectangles are
// immutable, so neither self nor an argument needs a lock.
template <const Parameters& Params, auto Body>
nb::object rectangle_method(PyObject* self, PyObject* const* args, size_t nargs,
                            PyObject* kwnames) {
  // Binds positional arguments and vectorcall keyword names against Params before Body runs, so a
  // bad call raises before any geometry work.
  const Arguments bound(Params, args, nargs, kwnames);
  return Body(initialised_self<Rectangle>(self), bound);
}

// The same with the Rectangle argument `other` first.
template <const Parameters& Params, auto Body>
nb::object rectangle_pair_method(PyObject* self, PyObject* const* args, size_t nargs,
                                 PyObject* kwnames) {
  const Arguments bound(Params, args, nargs, kwnames);
  // Argument 0 must be a Rectangle. The "Rectangle" text names the expected type in the error
  // raised otherwise.
  const Rectangle& other = bound.to_instance<Rectangle>(0, "Rectangle");
  return Body(initialised_self<Rectangle>(self), other, bound);
}

nb::object rectangle_reduce(PyObject* self) {
  const Rectangle& r = initialised_self<Rectangle>(self);
  // The reduce value uses type(self), not the base type, so unpickling calls type(self)(top, left,
  // bottom, right) and keeps a subclass.
  return reduce_to_constructor(nb::handle(reinterpret_cast<PyObject*>(Py_TYPE(self))),
                               rectangle_tuple(r));
}

}  // namespace

nb::object negated_eq(nb::handle self, nb::handle other) {
  // The result comes from a full == comparison, so the reflected and identity fallbacks apply. For
  // example, Rectangle != 5 gets False from == through identity, and so returns True.
  PyObject* eq = PyObject_RichCompare(self.ptr(), other.ptr(), Py_EQ);
  if (eq == nullptr) throw nb::python_error();
  const int truth = PyObject_IsTrue(eq);
  Py_DECREF(eq);
  if (truth < 0) throw nb::python_error();
  // PyObject_IsTrue returns -1 on error, which is handled above, so truth here is 0 or 1 and only
  // 0 gives True.
  return nb::bool_(truth == 0);
}

void bind_rectangle(nb::module_& m) {
  // The slot table supplies init and vectorcall from RectangleConstructor plus hash and iteration,
  // and ends with the {0, nullptr} entry.
  static PyType_Slot slots[] = {
      {Py_tp_init, reinterpret_cast<void*>(&RectangleConstructor::init)},
      {kTypeVectorcallSlot, reinterpret_cast<void*>(&RectangleConstructor::vectorcall)},
      {Py_tp_hash, reinterpret_cast<void*>(&rectangle_hash)},
      {Py_tp_iter, reinterpret_cast<void*>(&rectangle_iter)},
      {0, nullptr},
  };
  nb::class_<Rectangle> cls(m, "Rectangle", doc::kRectangle, nb::type_slots(slots));
  // Each edge is made read-write only so that assignment reaches refuse_edge_change and its hint
  // about the with_ methods.
  cls.def_prop_rw(
      "top", [](const Rectangle& r) { return r.top; }, &refuse_edge_change<kTop>,
      nb::sig(api::kRectangleTopSig), doc::kEdge);
  cls.def_prop_rw(
      "left", [](const Rectangle& r) { return r.left; }, &refuse_edge_change<kLeft>,
      nb::sig(api::kRectangleLeftSig), doc::kEdge);
  cls.def_prop_rw(
      "bottom", [](const Rectangle& r) { return r.bottom; }, &refuse_edge_change<kBottom>,
      nb::sig(api::kRectangleBottomSig), doc::kEdge);
  cls.def_prop_rw(
      "right", [](const Rectangle& r) { return r.right; }, &refuse_edge_change<kRight>,
      nb::sig(api::kRectangleRightSig), doc::kEdge);
  // width, height and area are computed from the edges by the geometry functions on each access
  // and are not stored.
  cls.def_prop_ro(
      "width", [](const Rectangle& r) { return geometry::width(r); },
      nb::sig(api::kRectangleWidthSig), doc::kWidth);
  cls.def_prop_ro(
      "height", [](const Rectangle& r) { return geometry::height(r); },
      nb::sig(api::kRectangleHeightSig), doc::kHeight);
  cls.def_prop_ro(
      "area", [](const Rectangle& r) { return geometry::area(r); }, nb::sig(api::kRectangleAreaSig),
      doc::kArea);

  // The table is static because CPython keeps pointers to PyMethodDef entries for as long as the
  // methods exist.
  static PyMethodDef methods[] = {
      method_without_arguments<[](PyObject* self) {
        return rectangle_tuple(initialised_self<Rectangle>(self));
      }>("as_tuple", doc::kAsTuple),
      method<rectangle_pair_method<api::kRectangleDistance,
                                   [](const Rectangle& self, const Rectangle& other,
                                      const Arguments&) {
                                     return float_object(geometry::distance(self, other));
                                   }>>("distance", doc::kRectangleDistance),
      method<rectangle_method<api::kRectangleWithCoords,
                              [](const Rectangle& self, const Arguments& a) {
                                // Arguments 0 to 3 are read as optional floats in
                                // api::kRectangleWithCoords order, so a caller may give only some
                                // edges. geometry::with_coords decides how an empty edge is
                                // handled.
                                return new_rectangle(geometry::with_coords(
                                    self, a.to_optional_float(0), a.to_optional_float(1),
                                    a.to_optional_float(2), a.to_optional_float(3)));
                              }>>("with_coords", doc::kWithCoords),
      method<rectangle_method<api::kRectangleWithTop,
                              [](const Rectangle& self, const Arguments& a) {
                                return new_rectangle(geometry::with_top(self, a.to_float(0)));
                              }>>("with_top", doc::kWithTop),
      method<rectangle_method<api::kRectangleWithLeft,
                              [](const Rectangle& self, const Arguments& a) {
                                return new_rectangle(geometry::with_left(self, a.to_float(0)));
                              }>>("with_left", doc::kWithLeft),
      method<rectangle_method<api::kRectangleWithBottom,
                              [](const Rectangle& self, const Arguments& a) {
                                return new_rectangle(geometry::with_bottom(self, a.to_float(0)));
                              }>>("with_bottom", doc::kWithBottom),
      method<rectangle_method<api::kRectangleWithRight,
                              [](const Rectangle& self, const Arguments& a) {
                                return new_rectangle(geometry::with_right(self, a.to_float(0)));
                              }>>("with_right", doc::kWithRight),
      method<rectangle_method<api::kRectangleWithMargin,
                              [](const Rectangle& self, const Arguments& a) {
                                // The four margins are taken from arguments 0 to 3 in the field
                                // order of geometry::Margins.
                                return new_rectangle(geometry::with_margin(
                                    self, geometry::Margins{a.to_float(0), a.to_float(1),
                                                            a.to_float(2), a.to_float(3)}));
                              }>>("with_margin", doc::kWithMargin),
      method<[](PyObject* self, PyObject* const* args, size_t nargs, PyObject* kwnames) {
        // All three arguments are converted before anything is parsed, so a wrong type raises
        // TypeError-style binding errors before any direction error.
        const Arguments a(api::kRectangleExpand, args, nargs, kwnames);
        const std::vector<Rectangle> rectangles =
            a.to_instance_sequence<Rectangle>(0, "a sequence of Rectangle");
        const std::vector<std::string> directions = a.to_str_sequence(1);
        const Rectangle bounds = a.to_instance<Rectangle>(2, "Rectangle");
        // Invalid direction names fail here as ValueError, before expand_constrained runs. The
        // expansion starts from self and is limited by `bounds` and `rectangles`.
        auto parsed = geometry::parse_directions(directions);
        if (auto* error = std::get_if<geometry::GeometryError>(&parsed))
          raise_geometry_error(*error);
        const Rectangle& start = initialised_self<Rectangle>(self);
        auto result = geometry::expand_constrained(
            start, rectangles, std::get<geometry::DirectionSet>(parsed), bounds);
        if (auto* error = std::get_if<geometry::GeometryError>(&result))
          raise_geometry_error(*error);
        return new_rectangle(std::get<Rectangle>(result));
      }>("expand", doc::kExpand),
      method_without_arguments<[](PyObject* self) {
        // PyTuple_SET_ITEM takes over the references released from the two float objects, so the
        // tuple owns both.
        const auto [x, y] = geometry::get_center(initialised_self<Rectangle>(self));
        nb::object center = nb::steal(PyTuple_New(2));
        if (!center.is_valid()) throw nb::python_error();
        PyTuple_SET_ITEM(center.ptr(), 0, float_object(x).release().ptr());
        PyTuple_SET_ITEM(center.ptr(), 1, float_object(y).release().ptr());
        return center;
      }>("get_center", doc::kGetCenter),
      method<rectangle_pair_method<api::kRectangleOverlapPercentage,
                                   [](const Rectangle& self, const Rectangle& other,
                                      const Arguments&) {
                                     return float_object(geometry::overlap_percentage(self, other));
                                   }>>("overlap_percentage", doc::kOverlapPercentage),
      method<rectangle_pair_method<api::kRectangleOverlapsHorizontally,
                                   [](const Rectangle& self, const Rectangle& other,
                                      const Arguments&) {
                                     return bool_object(
                                         geometry::overlaps_horizontally(self, other));
                                   }>>("overlaps_horizontally", doc::kOverlapsHorizontally),
      method<rectangle_pair_method<api::kRectangleContainsLeftSide,
                                   [](const Rectangle& self, const Rectangle& other,
                                      const Arguments&) {
                                     return bool_object(geometry::contains_left_side(self, other));
                                   }>>("contains_left_side", doc::kContainsLeftSide),
      method<rectangle_pair_method<api::kRectangleOverlaps,
                                   [](const Rectangle& self, const Rectangle& other,
                                      const Arguments& a) {
                                     // Argument 0 is `other`, and argument 1 is the float that
                                     // geometry::overlaps receives.
                                     return bool_object(
                                         geometry::overlaps(self, other, a.to_float(1)));
                                   }>>("overlaps", doc::kOverlaps),
      method_without_arguments<[](PyObject* self) {
        return bool_object(geometry::validate(initialised_self<Rectangle>(self)));
      }>("validate", doc::kValidate),
      method<rectangle_pair_method<
          api::kRectangleOverlapsWithMargins,
          [](const Rectangle& self, const Rectangle& other, const Arguments& a) {
            // The margins come from arguments 1 to 4, after `other`, in the same Margins field
            // order as with_margin.
            return bool_object(geometry::overlaps_with_margins(
                self, other,
                geometry::Margins{a.to_float(1), a.to_float(2), a.to_float(3), a.to_float(4)}));
          }>>("overlaps_with_margins", doc::kOverlapsWithMargins),
      method<rectangle_pair_method<api::kRectangleVerticalOverlap,
                                   [](const Rectangle& self, const Rectangle& other,
                                      const Arguments& a) {
                                     return bool_object(
                                         geometry::vertical_overlap(self, other, a.to_float(1)));
                                   }>>("vertical_overlap", doc::kVerticalOverlap),
      method<rectangle_method<api::kRectangleCorner,
                              [](const Rectangle& self, const Arguments& a) {
                                // The two strings choose the corner. A pair that geometry::corner
                                // rejects raises ValueError, and any other pair gives a new Point.
                                auto result = geometry::corner(self, a.to_str(0), a.to_str(1));
                                if (auto* error = std::get_if<geometry::GeometryError>(&result))
                                  raise_geometry_error(*error);
                                return new_point(std::get<geometry::Point>(result));
                              }>>("corner", doc::kCorner),
      method_without_arguments<&rectangle_reduce>("__reduce__", doc::kReduce),
  };
  add_methods(cls, methods);
  // The repr text is built by append_rectangle from repr_format.
  cls.def("__repr__", [](const Rectangle& self) {
    std::string out;
    append_rectangle(out, self);
    return out;
  });
  // __eq__ and __ne__ are plain methods with explicit signatures, and __ne__ reuses the shared
  // negated_eq.
  cls.def("__eq__", &rectangle_eq, nb::sig(api::kRectangleEqSig));
  cls.def("__ne__", &negated_eq, nb::sig(api::kRectangleNeSig));
}

void bind_point(nb::module_& m) {
  // Point's x and y are read-only via def_ro, and Point gets neither hash nor iteration slots
  // here.
  nb::class_<geometry::Point> cls(m, "Point", doc::kPoint);
  cls.def_ro("x", &geometry::Point::x, nb::sig(api::kPointXSig));
  cls.def_ro("y", &geometry::Point::y, nb::sig(api::kPointYSig));
  static PyMethodDef methods[] = {
      method<[](PyObject* self, PyObject* const* args, size_t nargs, PyObject* kwnames) {
        const Arguments a(api::kPointDistance, args, nargs, kwnames);
        const geometry::Point& other = a.to_instance<geometry::Point>(0, "Point");
        return float_object(geometry::distance(initialised_self<geometry::Point>(self), other));
      }>("distance", doc::kPointDistance),
      method_without_arguments<[](PyObject* self) {
        const geometry::Point& p = initialised_self<geometry::Point>(self);
        // The state is the tuple (x, y). Unpickling passes it back to __setstate__ below, which
        // unpacks the same two items.
        return reduce_with_state(self, nb::make_tuple(p.x, p.y));
      }>("__reduce__", doc::kReduce),
      method<[](PyObject* self, PyObject* const* args, size_t nargs, PyObject* kwnames) {
        const Arguments a(api::kSetState, args, nargs, kwnames);
        // state_items checks that the state is two floats. "Point" names the class in the error it
        // raises otherwise.
        const auto [x, y] = state_items<double, double>(a[0], "Point");
        // restore_in_place builds the Point from the unpickled pair directly in self's storage.
        restore_in_place<geometry::Point>(self, geometry::Point{x, y});
        return nb::none();
      }>("__setstate__", doc::kSetState),
  };
  add_methods(cls, methods);
  cls.def("__repr__", [](const geometry::Point& self) {
    // Shows as Point(x=…, y=…), with each coordinate written by append_float.
    std::string out = "Point(x=";
    append_float(out, self.x);
    out += ", y=";
    append_float(out, self.y);
    out += ')';
    return out;
  });
}

}  // namespace tressa::py
