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

#include "py/repr_format.h"
#include "geometry/geometry.h"
#include "geometry/rectangle_expand.h"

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
  nb::class_<Rectangle> cls(m, "Rectangle", "Rectangle(top, left, bottom, right)\n--\n\n");
  cls.def(nb::init<double, double, double, double>(), nb::arg("top"), nb::arg("left"),
          nb::arg("bottom"), nb::arg("right"),
          nb::sig("def __init__(self, top: float, left: float, bottom: float, right: float) "
                  "-> None"));
  cls.def_rw("top", &Rectangle::top, nb::lock_self());
  cls.def_rw("left", &Rectangle::left, nb::lock_self());
  cls.def_rw("bottom", &Rectangle::bottom, nb::lock_self());
  cls.def_rw("right", &Rectangle::right, nb::lock_self());

  cls.def(
      "distance",
      [](const Rectangle& self, const Rectangle& other) { return geometry::distance(self, other); },
      nb::arg("other").lock(), nb::lock_self(),
      nb::sig("def distance(self, other: Rectangle) -> float"));
  cls.def(
      "with_coords",
      [](const Rectangle& self, std::optional<double> top, std::optional<double> left,
         std::optional<double> bottom,
         std::optional<double> right) { return geometry::with_coords(self, top, left, bottom, right); },
      nb::kw_only(), nb::arg("top") = nb::none(), nb::arg("left") = nb::none(),
      nb::arg("bottom") = nb::none(), nb::arg("right") = nb::none(), nb::lock_self(),
      nb::sig("def with_coords(self, *, top: float | None = None, left: float | None = None, "
              "bottom: float | None = None, right: float | None = None) -> Rectangle"));
  cls.def(
      "with_top", [](const Rectangle& self, double v) { return geometry::with_top(self, v); },
      nb::arg("top"), nb::lock_self(), nb::sig("def with_top(self, top: float) -> Rectangle"));
  cls.def(
      "with_left", [](const Rectangle& self, double v) { return geometry::with_left(self, v); },
      nb::arg("left"), nb::lock_self(), nb::sig("def with_left(self, left: float) -> Rectangle"));
  cls.def(
      "with_bottom", [](const Rectangle& self, double v) { return geometry::with_bottom(self, v); },
      nb::arg("bottom"), nb::lock_self(),
      nb::sig("def with_bottom(self, bottom: float) -> Rectangle"));
  cls.def(
      "with_right", [](const Rectangle& self, double v) { return geometry::with_right(self, v); },
      nb::arg("right"), nb::lock_self(),
      nb::sig("def with_right(self, right: float) -> Rectangle"));
  cls.def(
      "with_margin",
      [](const Rectangle& self, double top, double bottom, double left, double right) {
        return geometry::with_margin(self, geometry::Margins{top, bottom, left, right});
      },
      nb::kw_only(), nb::arg("top") = 0.0, nb::arg("bottom") = 0.0, nb::arg("left") = 0.0,
      nb::arg("right") = 0.0, nb::lock_self(),
      nb::sig("def with_margin(self, *, top: float = 0.0, bottom: float = 0.0, "
              "left: float = 0.0, right: float = 0.0) -> Rectangle"));
  cls.def(
      "expand",
      [](const Rectangle& self, const std::vector<Rectangle>& rectangles,
         const std::vector<std::string>& directions, const Rectangle& maximum_bounds) {
        auto parsed = geometry::parse_directions(directions);
        if (auto* error = std::get_if<geometry::GeometryError>(&parsed)) {
          throw nb::value_error(error->message.c_str());
        }
        auto result = geometry::expand_constrained(
            self, rectangles, std::get<geometry::DirectionSet>(parsed), maximum_bounds);
        if (auto* error = std::get_if<geometry::GeometryError>(&result)) {
          throw nb::value_error(error->message.c_str());
        }
        return std::get<Rectangle>(result);
      },
      nb::arg("rectangles"), nb::arg("directions"), nb::arg("maximum_bounds").lock(),
      nb::lock_self(),
      nb::sig("def expand(self, rectangles: collections.abc.Sequence[Rectangle], "
              "directions: collections.abc.Sequence[str], maximum_bounds: Rectangle) "
              "-> Rectangle"));
  cls.def(
      "get_center", [](const Rectangle& self) { return geometry::get_center(self); }, nb::lock_self(),
      nb::sig("def get_center(self) -> tuple[float, float]"));
  cls.def(
      "overlap_percentage",
      [](const Rectangle& self, const Rectangle& other) {
        return geometry::overlap_percentage(self, other);
      },
      nb::arg("other").lock(), nb::lock_self(),
      nb::sig("def overlap_percentage(self, other: Rectangle) -> float"));
  cls.def(
      "overlaps_horizontally",
      [](const Rectangle& self, const Rectangle& other) {
        return geometry::overlaps_horizontally(self, other);
      },
      nb::arg("other").lock(), nb::lock_self(),
      nb::sig("def overlaps_horizontally(self, other: Rectangle) -> bool"));
  cls.def(
      "contains_left_side",
      [](const Rectangle& self, const Rectangle& other) {
        return geometry::contains_left_side(self, other);
      },
      nb::arg("other").lock(), nb::lock_self(),
      nb::sig("def contains_left_side(self, other: Rectangle) -> bool"));
  cls.def(
      "overlaps",
      [](const Rectangle& self, const Rectangle& other, double pct) {
        return geometry::overlaps(self, other, pct);
      },
      nb::arg("other").lock(), nb::arg("pct") = 0.0, nb::lock_self(),
      nb::sig("def overlaps(self, other: Rectangle, pct: float = 0.0) -> bool"));
  cls.def(
      "validate", [](const Rectangle& self) { return geometry::validate(self); }, nb::lock_self(),
      nb::sig("def validate(self) -> bool"));
  cls.def(
      "overlaps_with_margins",
      [](const Rectangle& self, const Rectangle& other, double top, double bottom, double left,
         double right) {
        return geometry::overlaps_with_margins(self, other, geometry::Margins{top, bottom, left, right});
      },
      nb::arg("other").lock(), nb::arg("top") = 0.0, nb::arg("bottom") = 0.0, nb::arg("left") = 0.0,
      nb::arg("right") = 0.0, nb::lock_self(),
      nb::sig("def overlaps_with_margins(self, other: Rectangle, top: float = 0.0, "
              "bottom: float = 0.0, left: float = 0.0, right: float = 0.0) -> bool"));
  cls.def(
      "vertical_overlap",
      [](const Rectangle& self, const Rectangle& other, double threshold) {
        return geometry::vertical_overlap(self, other, threshold);
      },
      nb::arg("other").lock(), nb::arg("threshold"), nb::lock_self(),
      nb::sig("def vertical_overlap(self, other: Rectangle, threshold: float) -> bool"));
  cls.def(
      "corner",
      [](const Rectangle& self, std::string_view left_right, std::string_view top_bottom) {
        auto result = geometry::corner(self, left_right, top_bottom);
        if (auto* error = std::get_if<geometry::GeometryError>(&result)) {
          throw nb::value_error(error->message.c_str());
        }
        return std::get<geometry::Point>(result);
      },
      nb::arg("left_right"), nb::arg("top_bottom"), nb::lock_self(),
      nb::sig("def corner(self, left_right: str, top_bottom: str) -> Point"));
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

void bind_point(nb::module_& m) {
  nb::class_<geometry::Point> cls(m, "Point");
  cls.def_ro("x", &geometry::Point::x);
  cls.def_ro("y", &geometry::Point::y);
  cls.def(
      "distance",
      [](const geometry::Point& self, const geometry::Point& other) { return geometry::distance(self, other); },
      nb::arg("other"), nb::sig("def distance(self, other: Point) -> float"));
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
