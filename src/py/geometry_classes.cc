#include "py/geometry_classes.h"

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
#include "py/call_binding.h"
#include "py/docstrings.h"
#include "py/pickle_support.h"
#include "py/repr_format.h"

namespace tressa::py {

namespace nb = nanobind;
using geometry::Rectangle;

namespace {

// `==` between two Rectangles compares the four fields; anything else is
// left to Python (NotImplemented).
nb::object rectangle_eq(nb::handle self, nb::handle other) {
  if (!nb::isinstance<Rectangle>(other)) return nb::not_implemented();
  nb::ft_object2_guard guard(self, other);
  return nb::bool_(*nb::inst_ptr<Rectangle>(self) == *nb::inst_ptr<Rectangle>(other));
}

// A new Rectangle object holding `r`.
nb::object new_rectangle(const Rectangle& r) {
  nb::object object =
      nb::inst_alloc(nb::handle(reinterpret_cast<PyObject*>(Arguments::bound_type<Rectangle>())));
  new (nb::inst_ptr<Rectangle>(object)) Rectangle(r);
  nb::inst_mark_ready(object);
  return object;
}

nb::object new_point(const geometry::Point& p) {
  nb::object object = nb::inst_alloc(
      nb::handle(reinterpret_cast<PyObject*>(Arguments::bound_type<geometry::Point>())));
  new (nb::inst_ptr<geometry::Point>(object)) geometry::Point(p);
  nb::inst_mark_ready(object);
  return object;
}

nb::object float_object(double value) { return nb::steal(PyFloat_FromDouble(value)); }

nb::object bool_object(bool value) { return nb::borrow(value ? Py_True : Py_False); }

[[noreturn]] void raise_geometry_error(const geometry::GeometryError& error) {
  throw nb::value_error(error.message.c_str());
}

// The parameter lists of the methods.
constexpr const char* kOtherNames[] = {"other"};
constexpr Parameters kDistanceParams{"distance", kOtherNames, 1, 1};
constexpr Parameters kOverlapPercentageParams{"overlap_percentage", kOtherNames, 1, 1};
constexpr Parameters kOverlapsHorizontallyParams{"overlaps_horizontally", kOtherNames, 1, 1};
constexpr Parameters kContainsLeftSideParams{"contains_left_side", kOtherNames, 1, 1};
constexpr const char* kEdgeNames[] = {"top", "left", "bottom", "right"};
constexpr Parameters kWithCoordsParams{"with_coords", kEdgeNames, 0, 0};
constexpr const char* kTopName[] = {"top"};
constexpr const char* kLeftName[] = {"left"};
constexpr const char* kBottomName[] = {"bottom"};
constexpr const char* kRightName[] = {"right"};
constexpr Parameters kWithTopParams{"with_top", kTopName, 1, 1};
constexpr Parameters kWithLeftParams{"with_left", kLeftName, 1, 1};
constexpr Parameters kWithBottomParams{"with_bottom", kBottomName, 1, 1};
constexpr Parameters kWithRightParams{"with_right", kRightName, 1, 1};
constexpr const char* kMarginNames[] = {"top", "bottom", "left", "right"};
constexpr Parameters kWithMarginParams{"with_margin", kMarginNames, 0, 0};
constexpr const char* kExpandNames[] = {"rectangles", "directions", "maximum_bounds"};
constexpr Parameters kExpandParams{"expand", kExpandNames, 3, 3};
constexpr const char* kOverlapsNames[] = {"other", "pct"};
constexpr Parameters kOverlapsParams{"overlaps", kOverlapsNames, 1, 2};
constexpr const char* kMarginsNames[] = {"other", "top", "bottom", "left", "right"};
constexpr Parameters kOverlapsWithMarginsParams{"overlaps_with_margins", kMarginsNames, 1, 5};
constexpr const char* kVerticalOverlapNames[] = {"other", "threshold"};
constexpr Parameters kVerticalOverlapParams{"vertical_overlap", kVerticalOverlapNames, 2, 2};
constexpr const char* kCornerNames[] = {"left_right", "top_bottom"};
constexpr Parameters kCornerParams{"corner", kCornerNames, 2, 2};
constexpr Parameters kPointDistanceParams{"distance", kOtherNames, 1, 1};

constexpr Parameters kRectangleParams{"Rectangle", kEdgeNames, 4, 4};

void construct_rectangle(PyObject* self, const Arguments& args) {
  new (nb::inst_ptr<Rectangle>(self))
      Rectangle{args.to_float(0), args.to_float(1), args.to_float(2), args.to_float(3)};
}

using RectangleConstructor = Constructor<kRectangleParams, &construct_rectangle>;

// A method of Rectangle taking (self, bound arguments) with self locked
// (free-threaded builds) for the duration of the call.
template <const Parameters& Params, auto Body>
nb::object rectangle_method(PyObject* self, PyObject* const* args, size_t nargs,
                            PyObject* kwnames) {
  const Arguments bound(Params, args, nargs, kwnames);
  nb::ft_object_guard guard{nb::handle(self)};
  return Body(initialised_self<Rectangle>(self), bound);
}

// The Rectangle argument `other`, locked together with self.
template <const Parameters& Params, auto Body>
nb::object rectangle_pair_method(PyObject* self, PyObject* const* args, size_t nargs,
                                 PyObject* kwnames) {
  const Arguments bound(Params, args, nargs, kwnames);
  const Rectangle& other = bound.to_instance<Rectangle>(0, "Rectangle");
  nb::ft_object2_guard guard{nb::handle(self), nb::handle(bound[0])};
  return Body(initialised_self<Rectangle>(self), other, bound);
}

nb::object rectangle_reduce(PyObject* self) {
  Rectangle r;
  {
    nb::ft_object_guard guard{nb::handle(self)};
    r = initialised_self<Rectangle>(self);
  }
  return reduce_to_constructor(nb::handle(reinterpret_cast<PyObject*>(Py_TYPE(self))),
                               nb::make_tuple(r.top, r.left, r.bottom, r.right));
}

}  // namespace

nb::object negated_eq(nb::handle self, nb::handle other) {
  PyObject* eq = PyObject_RichCompare(self.ptr(), other.ptr(), Py_EQ);
  if (eq == nullptr) throw nb::python_error();
  const int truth = PyObject_IsTrue(eq);
  Py_DECREF(eq);
  if (truth < 0) throw nb::python_error();
  return nb::bool_(truth == 0);
}

void bind_rectangle(nb::module_& m) {
  static PyType_Slot slots[] = {
      {Py_tp_init, reinterpret_cast<void*>(&RectangleConstructor::init)},
      {kTypeVectorcallSlot, reinterpret_cast<void*>(&RectangleConstructor::vectorcall)},
      {0, nullptr},
  };
  nb::class_<Rectangle> cls(m, "Rectangle", doc::kRectangle, nb::type_slots(slots));
  cls.def_rw("top", &Rectangle::top, nb::lock_self());
  cls.def_rw("left", &Rectangle::left, nb::lock_self());
  cls.def_rw("bottom", &Rectangle::bottom, nb::lock_self());
  cls.def_rw("right", &Rectangle::right, nb::lock_self());

  static PyMethodDef methods[] = {
      method<rectangle_pair_method<kDistanceParams,
                                   [](const Rectangle& self, const Rectangle& other,
                                      const Arguments&) {
                                     return float_object(geometry::distance(self, other));
                                   }>>("distance", doc::kRectangleDistance),
      method<rectangle_method<kWithCoordsParams,
                              [](const Rectangle& self, const Arguments& a) {
                                return new_rectangle(geometry::with_coords(
                                    self, a.to_optional_float(0), a.to_optional_float(1),
                                    a.to_optional_float(2), a.to_optional_float(3)));
                              }>>("with_coords", doc::kWithCoords),
      method<rectangle_method<kWithTopParams,
                              [](const Rectangle& self, const Arguments& a) {
                                return new_rectangle(geometry::with_top(self, a.to_float(0)));
                              }>>("with_top", doc::kWithTop),
      method<rectangle_method<kWithLeftParams,
                              [](const Rectangle& self, const Arguments& a) {
                                return new_rectangle(geometry::with_left(self, a.to_float(0)));
                              }>>("with_left", doc::kWithLeft),
      method<rectangle_method<kWithBottomParams,
                              [](const Rectangle& self, const Arguments& a) {
                                return new_rectangle(geometry::with_bottom(self, a.to_float(0)));
                              }>>("with_bottom", doc::kWithBottom),
      method<rectangle_method<kWithRightParams,
                              [](const Rectangle& self, const Arguments& a) {
                                return new_rectangle(geometry::with_right(self, a.to_float(0)));
                              }>>("with_right", doc::kWithRight),
      method<rectangle_method<kWithMarginParams,
                              [](const Rectangle& self, const Arguments& a) {
                                return new_rectangle(geometry::with_margin(
                                    self,
                                    geometry::Margins{a.to_float(0, 0.0), a.to_float(1, 0.0),
                                                      a.to_float(2, 0.0), a.to_float(3, 0.0)}));
                              }>>("with_margin", doc::kWithMargin),
      method<[](PyObject* self, PyObject* const* args, size_t nargs, PyObject* kwnames) {
        const Arguments a(kExpandParams, args, nargs, kwnames);
        const std::vector<Rectangle> rectangles =
            a.to_instance_sequence<Rectangle>(0, "a sequence of Rectangle");
        const std::vector<std::string> directions = a.to_str_sequence(1);
        const Rectangle bounds = a.to_instance<Rectangle>(2, "Rectangle");
        auto parsed = geometry::parse_directions(directions);
        if (auto* error = std::get_if<geometry::GeometryError>(&parsed))
          raise_geometry_error(*error);
        Rectangle start;
        {
          nb::ft_object_guard guard{nb::handle(self)};
          start = initialised_self<Rectangle>(self);
        }
        auto result = geometry::expand_constrained(
            start, rectangles, std::get<geometry::DirectionSet>(parsed), bounds);
        if (auto* error = std::get_if<geometry::GeometryError>(&result))
          raise_geometry_error(*error);
        return new_rectangle(std::get<Rectangle>(result));
      }>("expand", doc::kExpand),
      method_without_arguments<[](PyObject* self) {
        nb::ft_object_guard guard{nb::handle(self)};
        const auto [x, y] = geometry::get_center(initialised_self<Rectangle>(self));
        nb::object center = nb::steal(PyTuple_New(2));
        if (!center.is_valid()) throw nb::python_error();
        PyTuple_SET_ITEM(center.ptr(), 0, float_object(x).release().ptr());
        PyTuple_SET_ITEM(center.ptr(), 1, float_object(y).release().ptr());
        return center;
      }>("get_center", doc::kGetCenter),
      method<rectangle_pair_method<kOverlapPercentageParams,
                                   [](const Rectangle& self, const Rectangle& other,
                                      const Arguments&) {
                                     return float_object(geometry::overlap_percentage(self, other));
                                   }>>("overlap_percentage", doc::kOverlapPercentage),
      method<rectangle_pair_method<kOverlapsHorizontallyParams,
                                   [](const Rectangle& self, const Rectangle& other,
                                      const Arguments&) {
                                     return bool_object(
                                         geometry::overlaps_horizontally(self, other));
                                   }>>("overlaps_horizontally", doc::kOverlapsHorizontally),
      method<rectangle_pair_method<kContainsLeftSideParams,
                                   [](const Rectangle& self, const Rectangle& other,
                                      const Arguments&) {
                                     return bool_object(geometry::contains_left_side(self, other));
                                   }>>("contains_left_side", doc::kContainsLeftSide),
      method<rectangle_pair_method<kOverlapsParams,
                                   [](const Rectangle& self, const Rectangle& other,
                                      const Arguments& a) {
                                     return bool_object(
                                         geometry::overlaps(self, other, a.to_float(1, 0.0)));
                                   }>>("overlaps", doc::kOverlaps),
      method_without_arguments<[](PyObject* self) {
        nb::ft_object_guard guard{nb::handle(self)};
        return bool_object(geometry::validate(initialised_self<Rectangle>(self)));
      }>("validate", doc::kValidate),
      method<rectangle_pair_method<
          kOverlapsWithMarginsParams,
          [](const Rectangle& self, const Rectangle& other, const Arguments& a) {
            return bool_object(geometry::overlaps_with_margins(
                self, other,
                geometry::Margins{a.to_float(1, 0.0), a.to_float(2, 0.0), a.to_float(3, 0.0),
                                  a.to_float(4, 0.0)}));
          }>>("overlaps_with_margins", doc::kOverlapsWithMargins),
      method<rectangle_pair_method<kVerticalOverlapParams,
                                   [](const Rectangle& self, const Rectangle& other,
                                      const Arguments& a) {
                                     return bool_object(
                                         geometry::vertical_overlap(self, other, a.to_float(1)));
                                   }>>("vertical_overlap", doc::kVerticalOverlap),
      method<rectangle_method<kCornerParams,
                              [](const Rectangle& self, const Arguments& a) {
                                auto result = geometry::corner(self, a.to_str(0), a.to_str(1));
                                if (auto* error = std::get_if<geometry::GeometryError>(&result))
                                  raise_geometry_error(*error);
                                return new_point(std::get<geometry::Point>(result));
                              }>>("corner", doc::kCorner),
      method_without_arguments<&rectangle_reduce>("__reduce__", doc::kReduce),
  };
  add_methods(cls, methods);
  cls.def(
      "__repr__",
      [](const Rectangle& self) {
        std::string out;
        append_rectangle(out, self);
        return out;
      },
      nb::lock_self());
  cls.def("__eq__", &rectangle_eq, nb::sig("def __eq__(self, other: object) -> bool"));
  cls.def("__ne__", &negated_eq, nb::sig("def __ne__(self, other: object) -> bool"));
  // Mutable and compared by value: not hashable.
  cls.attr("__hash__") = nb::none();
}

namespace {

constexpr const char* kPointStateNames[] = {"state"};
constexpr Parameters kPointSetStateParams{"__setstate__", kPointStateNames, 1, 1};

}  // namespace

void bind_point(nb::module_& m) {
  nb::class_<geometry::Point> cls(m, "Point", doc::kPoint);
  cls.def_ro("x", &geometry::Point::x);
  cls.def_ro("y", &geometry::Point::y);
  static PyMethodDef methods[] = {
      method<[](PyObject* self, PyObject* const* args, size_t nargs, PyObject* kwnames) {
        const Arguments a(kPointDistanceParams, args, nargs, kwnames);
        const geometry::Point& other = a.to_instance<geometry::Point>(0, "Point");
        return float_object(geometry::distance(initialised_self<geometry::Point>(self), other));
      }>("distance", doc::kPointDistance),
      method_without_arguments<[](PyObject* self) {
        const geometry::Point& p = initialised_self<geometry::Point>(self);
        return reduce_with_state(self, nb::make_tuple(p.x, p.y));
      }>("__reduce__", doc::kReduce),
      method<[](PyObject* self, PyObject* const* args, size_t nargs, PyObject* kwnames) {
        const Arguments a(kPointSetStateParams, args, nargs, kwnames);
        const auto [x, y] = state_items<double, double>(a[0], "Point");
        restore_in_place<geometry::Point>(self, geometry::Point{x, y});
        return nb::none();
      }>("__setstate__", doc::kSetState),
  };
  add_methods(cls, methods);
  cls.def("__repr__", [](const geometry::Point& self) {
    std::string out = "Point(x=";
    append_float(out, self.x);
    out += ", y=";
    append_float(out, self.y);
    out += ')';
    return out;
  });
}

}  // namespace tressa::py
