/*
 * Implements the pickling helpers. A __reduce__ result either names the constructor or goes
 * through copyreg.__newobj__ with a state. __setstate__ reads that state back item by item, and
 * each reader raises ValueError "cannot unpickle ..." through raise_bad_state on a wrong type or
 * size.
 */
#include "py/pickle_support.h"

namespace tressa::py {

nb::object reduce_to_constructor(nb::handle type, nb::handle args) {
  return nb::make_tuple(type, args);
}

nb::object reduce_with_state(PyObject* self, nb::handle state) {
  // Kept for the life of the process.
  static nb::handle newobj =
      nb::object(nb::module_::import_("copyreg").attr("__newobj__")).release();
  nb::handle type(reinterpret_cast<PyObject*>(Py_TYPE(self)));
  return nb::make_tuple(newobj, nb::make_tuple(type), state);
}

void raise_bad_state(const char* class_name, const char* reason) {
  PyErr_Format(PyExc_ValueError, "cannot unpickle %s: %s", class_name, reason);
  // PyErr_Format has already set the error; python_error carries it to the caller.
  throw nb::python_error();
}

void check_state_tuple(PyObject* state, size_t size, const char* class_name) {
  if (!PyTuple_Check(state) || static_cast<size_t>(PyTuple_GET_SIZE(state)) != size) {
    raise_bad_state(class_name, "the state is not a tuple of the expected length");
  }
}

template <>
double state_item<double>(PyObject* item, const char* class_name) {
  if (!PyFloat_Check(item)) raise_bad_state(class_name, "expected a float in the state");
  return PyFloat_AS_DOUBLE(item);
}

template <>
uint64_t state_item<uint64_t>(PyObject* item, const char* class_name) {
  if (!PyLong_Check(item)) raise_bad_state(class_name, "expected an int in the state");
  const unsigned long long value = PyLong_AsUnsignedLongLong(item);
  // An all-ones result is legal when no error is set. A negative int, or one above 2**64-1, sets
  // OverflowError, which is cleared so that only the ValueError remains.
  if (value == static_cast<unsigned long long>(-1) && PyErr_Occurred()) {
    PyErr_Clear();
    raise_bad_state(class_name, "an int of the state is out of range");
  }
  return static_cast<uint64_t>(value);
}

template <>
bool state_item<bool>(PyObject* item, const char* class_name) {
  if (!PyBool_Check(item)) raise_bad_state(class_name, "expected a bool in the state");
  // PyBool_Check admits only the two singletons, so a pointer comparison decides the value; an int
  // such as 1 is refused above.
  return item == Py_True;
}

template <>
nb::object state_item<nb::object>(PyObject* item, const char*) {
  return nb::borrow(item);
}

nb::object rect_state(const geometry::Rectangle& r) {
  return nb::make_tuple(r.top, r.left, r.bottom, r.right);
}

geometry::Rectangle rect_from_state(PyObject* state, const char* class_name) {
  const auto [top, left, bottom, right] =
      state_items<double, double, double, double>(state, class_name);
  return geometry::Rectangle{top, left, bottom, right};
}

std::string_view bytes_from_state(PyObject* item, const char* class_name) {
  if (!PyBytes_Check(item)) raise_bad_state(class_name, "expected bytes in the state");
  return std::string_view(PyBytes_AS_STRING(item), static_cast<size_t>(PyBytes_GET_SIZE(item)));
}

std::string text_from_state(PyObject* item, const char* class_name) {
  Py_ssize_t size = 0;
  const char* utf8 = PyUnicode_Check(item) ? PyUnicode_AsUTF8AndSize(item, &size) : nullptr;
  // A non-str ends here, and so does a str that UTF-8 cannot encode, such as one with lone
  // surrogates; the latter has an error set, which is cleared first.
  if (utf8 == nullptr) {
    PyErr_Clear();
    raise_bad_state(class_name, "expected a str in the state");
  }
  return std::string(utf8, static_cast<size_t>(size));
}

void check_uninitialised(PyObject* self) {
  // Guards against constructing a second payload over one that is already live.
  if (nb::inst_ready(self)) {
    PyErr_Format(PyExc_TypeError, "%s object is already initialised", Py_TYPE(self)->tp_name);
    throw nb::python_error();
  }
}

}  // namespace tressa::py
