// Methods and constructors defined through CPython method tables, so that
// each carries the text signature of its docstring's first line: binding of
// a call's arguments by position or keyword, their conversion (floats, bools,
// str, instances of the bound classes, sequences), and the translation of C++
// exceptions into Python ones. Binding and conversion errors are TypeErrors
// that name the argument.
#ifndef TRESSA_PY_CALL_BINDING_H_
#define TRESSA_PY_CALL_BINDING_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nanobind/nanobind.h>

namespace tressa::py {

namespace nb = nanobind;

inline constexpr size_t kMaxParameters = 8;

// What a parameter holds when the call leaves it out: nothing for a
// required one, else the default of the API table (None, a bool, an int, a
// float or a str).
struct RequiredParameter {};
struct NoneDefault {};
using ParameterDefault =
    std::variant<RequiredParameter, NoneDefault, bool, int64_t, double, const char*>;

// The parameters of one callable, as generated from the API table into
// api_signatures.h: its name in messages, the parameter names in order with
// their defaults, how many of the first ones are required, and how many can
// be given by position (the others are keyword-only).
struct Parameters {
  const char* function;
  std::span<const char* const> names;
  std::span<const ParameterDefault> defaults;  // one per name
  size_t required;
  size_t positional;
};

// Sets and throws the TypeError "{function}() argument '{name}' must be
// {expected}, not {type of value}".
[[noreturn]] void raise_argument_type(const Parameters& params, size_t i, const char* expected,
                                      PyObject* value);

// The payload of `value` when it is an initialised instance of the bound
// class T (or of a subclass), else nullptr.
template <class T>
T* instance_pointer(PyObject* value) {
  if (value == Py_None) return nullptr;
  // No implicit conversions are asked for, so nothing needs cleaning up.
  nb::detail::make_caster<T> caster;
  if (!caster.from_python(nb::handle(value), 0, nullptr)) return nullptr;
  return caster.operator T*();
}

// The arguments of one call, one slot per parameter.
class Arguments {
 public:
  // Binds a vectorcall's positional arguments and keyword names; raises the
  // binding layer's TypeError for too many, unknown, repeated or missing
  // arguments.
  Arguments(const Parameters& params, PyObject* const* args, size_t nargs, PyObject* kwnames);
  // The same for a tuple and an optional dict of keywords (tp_init).
  Arguments(const Parameters& params, PyObject* args, PyObject* kwargs);

  // The argument of parameter i, or nullptr when it was not given.
  PyObject* operator[](size_t i) const { return slots_[i]; }

  // The conversions below give the parameter's default when the argument
  // was not given.

  // A float-convertible object (float, int, anything with __float__ or
  // __index__).
  double to_float(size_t i) const;
  // None: absent.
  std::optional<double> to_optional_float(size_t i) const;
  // An integer (an int or anything with __index__; bools are refused),
  // saturated to the int64_t range.
  int64_t to_int(size_t i) const;
  // True or False (or a NumPy boolean); integers are refused.
  bool to_bool(size_t i) const;
  // The same with the default given here.
  bool to_bool(size_t i, bool fallback) const;
  // A str, as UTF-8 that lives as long as the argument (or the program,
  // for a default).
  std::string_view to_str(size_t i) const;
  // A sequence of str (a str itself is refused).
  std::vector<std::string> to_str_sequence(size_t i) const;

  // An initialised instance of the bound class T, named `expected` in
  // messages.
  template <class T>
  T& to_instance(size_t i, const char* expected) const {
    PyObject* value = slots_[i];
    T* pointer = instance_pointer<T>(value);
    if (pointer == nullptr) {
      if (value != nullptr && PyObject_TypeCheck(value, bound_type<T>())) {
        raise_argument_type(params_, i, "an initialised instance", value);
      }
      raise_argument_type(params_, i, expected, value);
    }
    return *pointer;
  }
  // None (the only default such a parameter can have): absent.
  template <class T>
  std::optional<T> to_optional_instance(size_t i, const char* expected) const {
    if (slots_[i] == nullptr || slots_[i] == Py_None) return std::nullopt;
    return to_instance<T>(i, expected);
  }
  // A sequence of instances of T, copied (a str or bytes is refused).
  template <class T>
  std::vector<T> to_instance_sequence(size_t i, const char* expected) const {
    std::vector<T> out;
    for_each_item(i, expected, [&](PyObject* item) {
      if (!is_instance_of(item, bound_type<T>())) return false;
      out.push_back(*nb::inst_ptr<T>(item));
      return true;
    });
    return out;
  }

  // The Python type object of the bound class T.
  template <class T>
  static PyTypeObject* bound_type() {
    static PyTypeObject* type = reinterpret_cast<PyTypeObject*>(nb::type<T>().ptr());
    return type;
  }
  // Whether `value` is an initialised instance of `type` or of a subclass.
  static bool is_instance_of(PyObject* value, PyTypeObject* type) {
    return value != nullptr && (Py_TYPE(value) == type || PyType_IsSubtype(Py_TYPE(value), type)) &&
           nb::inst_ready(value);
  }

 private:
  template <class F>
  void for_each_item(size_t i, const char* expected, F&& accept) const;
  // The default of parameter i, which must be a T; a default of another
  // kind is a mismatch between the table and the code and throws
  // std::logic_error.
  template <class T>
  T default_of(size_t i) const;
  void bind_keyword(PyObject* name, PyObject* value);
  void check_required() const;

  const Parameters& params_;
  std::array<PyObject*, kMaxParameters> slots_{};
};

template <class F>
void Arguments::for_each_item(size_t i, const char* expected, F&& accept) const {
  PyObject* value = slots_[i];
  if (PyUnicode_Check(value) || PyBytes_Check(value) || PyByteArray_Check(value) ||
      !PySequence_Check(value)) {
    raise_argument_type(params_, i, expected, value);
  }
  nb::object fast = nb::steal(PySequence_Fast(value, ""));
  if (!fast.is_valid()) {
    PyErr_Clear();
    raise_argument_type(params_, i, expected, value);
  }
  const Py_ssize_t size = PySequence_Fast_GET_SIZE(fast.ptr());
  PyObject** items = PySequence_Fast_ITEMS(fast.ptr());
  for (Py_ssize_t k = 0; k < size; ++k) {
    if (!accept(items[k])) raise_argument_type(params_, i, expected, value);
  }
}

// The self of a method of the bound class T; raises TypeError when the
// instance was made by T.__new__ alone and never initialised.
template <class T>
T& initialised_self(PyObject* self) {
  if (T* pointer = instance_pointer<T>(self)) return *pointer;
  PyErr_Format(PyExc_TypeError, "%s object is not initialised", Py_TYPE(self)->tp_name);
  throw nb::python_error();
}

// Sets the Python exception for the C++ exception being handled: a Python
// error is restored, nanobind's exceptions and the standard ones are mapped
// as the binding layer maps them. Call only inside a catch block.
void set_error_from_current_exception() noexcept;

// A METH_FASTCALL | METH_KEYWORDS function running `Body`, a function
// (PyObject* self, PyObject* const* args, size_t nargs, PyObject* kwnames)
// -> nb::object; exceptions become Python errors.
template <auto Body>
PyObject* fastcall(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                   PyObject* kwnames) noexcept {
  try {
    return Body(self, args, static_cast<size_t>(nargs), kwnames).release().ptr();
  } catch (...) {
    set_error_from_current_exception();
    return nullptr;
  }
}

// A method table entry for a fastcall function; `doc` starts with the text
// signature line "name(...)\n--\n\n".
template <auto Body>
constexpr PyMethodDef method(const char* name, const char* doc, int extra_flags = 0) {
  return PyMethodDef{name,
                     reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&fastcall<Body>)),
                     METH_FASTCALL | METH_KEYWORDS | extra_flags, doc};
}

// A METH_NOARGS function running `Body`, a function (PyObject* self) ->
// nb::object. The interpreter has a faster path for these than for
// METH_FASTCALL | METH_KEYWORDS and refuses arguments itself.
template <auto Body>
PyObject* noargs(PyObject* self, PyObject*) noexcept {
  try {
    return Body(self).release().ptr();
  } catch (...) {
    set_error_from_current_exception();
    return nullptr;
  }
}

template <auto Body>
constexpr PyMethodDef method_without_arguments(const char* name, const char* doc) {
  return PyMethodDef{name,
                     reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&noargs<Body>)),
                     METH_NOARGS, doc};
}

// Adds the methods to the bound class `type` (METH_CLASS ones as class
// methods). The table must outlive the module.
void add_methods(nb::handle type, std::span<PyMethodDef> methods);

// Builds the payload of a constructor call in the not yet initialised
// instance `self`.
using ConstructFn = void (*)(PyObject* self, const Arguments& args);

// The slots for nb::type_slots: Py_tp_init and the type vectorcall, both
// binding `params` and running `construct` on a fresh instance, then marking
// it ready. A second __init__ on an initialised instance raises TypeError.
template <const Parameters& Params, ConstructFn Construct>
struct Constructor {
  static int init(PyObject* self, PyObject* args, PyObject* kwargs) noexcept {
    try {
      if (nb::inst_ready(self)) {
        PyErr_Format(PyExc_TypeError, "%s object is already initialised", Py_TYPE(self)->tp_name);
        return -1;
      }
      const Arguments bound(Params, args, kwargs);
      Construct(self, bound);
      nb::inst_mark_ready(self);
      return 0;
    } catch (...) {
      set_error_from_current_exception();
      return -1;
    }
  }
  static PyObject* vectorcall(PyObject* type, PyObject* const* args, size_t nargsf,
                              PyObject* kwnames) noexcept {
    try {
      const Arguments bound(Params, args, PyVectorcall_NARGS(nargsf), kwnames);
      nb::object self = nb::inst_alloc(nb::handle(type));
      Construct(self.ptr(), bound);
      nb::inst_mark_ready(self);
      return self.release().ptr();
    } catch (...) {
      set_error_from_current_exception();
      return nullptr;
    }
  }
};

// The slot number of the type vectorcall (named only from Python 3.14 on).
inline constexpr int kTypeVectorcallSlot = 82;

}  // namespace tressa::py

#endif  // TRESSA_PY_CALL_BINDING_H_
