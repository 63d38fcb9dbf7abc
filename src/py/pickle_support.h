// Pickling of the bound classes: the __reduce__ results (a constructor call,
// or a new empty instance followed by __setstate__), reading a state tuple
// back with its types checked, and building the payload in the not yet
// initialised instance that unpickling created.
#ifndef TRESSA_PY_PICKLE_SUPPORT_H_
#define TRESSA_PY_PICKLE_SUPPORT_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include <nanobind/nanobind.h>

#include "geometry/geometry.h"

namespace tressa::py {

namespace nb = nanobind;

// (type, args): unpickling calls the constructor.
nb::object reduce_to_constructor(nb::handle type, nb::handle args);

// (copyreg.__newobj__, (type(self),), state): unpickling makes an empty
// instance with type.__new__ and passes `state` to its __setstate__.
nb::object reduce_with_state(PyObject* self, nb::handle state);

// Raises ValueError "cannot unpickle {class}: {reason}".
[[noreturn]] void raise_bad_state(const char* class_name, const char* reason);

// One item of a state tuple, converted to T (double, uint64_t, bool, or
// nb::object for anything); raises ValueError on a mismatch.
template <class T>
T state_item(PyObject* item, const char* class_name);

template <>
double state_item<double>(PyObject* item, const char* class_name);
template <>
uint64_t state_item<uint64_t>(PyObject* item, const char* class_name);
template <>
bool state_item<bool>(PyObject* item, const char* class_name);
template <>
nb::object state_item<nb::object>(PyObject* item, const char* class_name);

// The items of `state`, which must be a tuple of exactly sizeof...(T)
// items, converted; raises ValueError otherwise.
void check_state_tuple(PyObject* state, size_t size, const char* class_name);

template <class... T, size_t... I>
std::tuple<T...> state_items_impl(PyObject* state, const char* class_name,
                                  std::index_sequence<I...>) {
  return std::tuple<T...>{state_item<T>(PyTuple_GET_ITEM(state, I), class_name)...};
}

template <class... T>
std::tuple<T...> state_items(PyObject* state, const char* class_name) {
  check_state_tuple(state, sizeof...(T), class_name);
  return state_items_impl<T...>(state, class_name, std::index_sequence_for<T...>{});
}

// A rectangle as the state item (top, left, bottom, right), and back.
nb::object rect_state(const geometry::Rectangle& r);
geometry::Rectangle rect_from_state(PyObject* state, const char* class_name);
// A bytes item of a state, read in place.
std::string_view bytes_from_state(PyObject* item, const char* class_name);
// A str item of a state, as UTF-8.
std::string text_from_state(PyObject* item, const char* class_name);

// Moves `value` into the not yet initialised instance `self` and marks it
// ready; raises TypeError when `self` is already initialised.
void check_uninitialised(PyObject* self);

template <class T>
void restore_in_place(PyObject* self, T&& value) {
  check_uninitialised(self);
  new (nb::inst_ptr<std::decay_t<T>>(self)) std::decay_t<T>(std::forward<T>(value));
  nb::inst_mark_ready(self);
}

}  // namespace tressa::py

#endif  // TRESSA_PY_PICKLE_SUPPORT_H_
