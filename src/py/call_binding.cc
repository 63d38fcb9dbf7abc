/*
 * Binds the arguments of a Python call to one slot per parameter and converts the slots to C++
 * values on demand. The arguments arrive either as a vectorcall array with keyword names or as a
 * tuple and dict. Positional arguments fill the first slots, and keywords are matched to parameter
 * names through a process-wide table of interned strings. A null slot falls back to the
 * parameter's default. Binding and conversion failures raise a Python TypeError worded like
 * CPython's own; set_error_from_current_exception maps C++ exceptions to Python ones, and
 * add_methods installs PyMethodDef entries on a type.
 */
#include "py/call_binding.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace tressa::py {

namespace {

// A null message means the formatting itself failed and has already set its own error, which is
// thrown instead.
[[noreturn]] void raise_binding_error(PyObject* message) {
  if (message != nullptr) {
    PyErr_SetObject(PyExc_TypeError, message);
    Py_DECREF(message);
  }
  throw nb::python_error();
}

// Matches by type name, so numpy need not be imported; both spellings of the numpy boolean type
// are accepted.
bool is_numpy_bool(PyObject* value) {
  const char* name = Py_TYPE(value)->tp_name;
  return std::strcmp(name, "numpy.bool_") == 0 || std::strcmp(name, "numpy.bool") == 0;
}

// Any exception type not listed here becomes RuntimeError.
PyObject* exception_type(nb::exception_type type) {
  switch (type) {
    case nb::exception_type::stop_iteration:
      return PyExc_StopIteration;
    case nb::exception_type::index_error:
      return PyExc_IndexError;
    case nb::exception_type::key_error:
      return PyExc_KeyError;
    case nb::exception_type::value_error:
      return PyExc_ValueError;
    case nb::exception_type::type_error:
      return PyExc_TypeError;
    case nb::exception_type::buffer_error:
      return PyExc_BufferError;
    case nb::exception_type::import_error:
      return PyExc_ImportError;
    case nb::exception_type::attribute_error:
      return PyExc_AttributeError;
    default:
      return PyExc_RuntimeError;
  }
}

// The parameter names of each parameter list as interned strings, made on
// first use and kept for the life of the process: an open-addressing table
// keyed by the address of the list's names, read without a lock.
struct InternedNames {
  std::atomic<const char* const*> key{nullptr};
  PyObject* const* names = nullptr;
};
constexpr size_t kInternedTableSize = 512;  // far more than there are parameter lists
InternedNames interned_table[kInternedTableSize];
std::mutex interned_mu;

std::span<PyObject* const> interned_names(const Parameters& params) {
  const char* const* key = params.names.data();
  // The probe starts at a slot derived from the address, with the low four bits dropped; for
  // example, address 0x1230 starts at 0x123 % 512 = 291.
  const size_t start = (reinterpret_cast<uintptr_t>(key) >> 4) % kInternedTableSize;
  for (size_t probe = 0; probe < kInternedTableSize; ++probe) {
    InternedNames& entry = interned_table[(start + probe) % kInternedTableSize];
    // Acquire pairs with the release store below, so a reader that sees the key also sees the
    // filled names array.
    const char* const* found = entry.key.load(std::memory_order_acquire);
    if (found == key) return {entry.names, params.names.size()};
    if (found != nullptr) continue;
    // The lock is taken only to claim an empty entry, and the key is read again under it because
    // another thread may have filled this entry meanwhile.
    std::lock_guard<std::mutex> lock(interned_mu);
    found = entry.key.load(std::memory_order_acquire);
    if (found == key) return {entry.names, params.names.size()};
    if (found != nullptr) continue;  // taken meanwhile: probe on
    auto* names = new PyObject*[params.names.size()];
    for (size_t i = 0; i < params.names.size(); ++i) {
      names[i] = PyUnicode_InternFromString(params.names[i]);
      if (names[i] == nullptr) throw nb::python_error();
    }
    entry.names = names;
    // The key is published last, so a lock-free reader never finds a key without its names.
    entry.key.store(key, std::memory_order_release);
    return {entry.names, params.names.size()};
  }
  throw std::logic_error("too many parameter lists");
}

}  // namespace

void raise_argument_type(const Parameters& params, size_t i, const char* expected,
                         PyObject* value) {
  raise_binding_error(PyUnicode_FromFormat("%s() argument '%s' must be %s, not %s", params.function,
                                           params.names[i], expected, Py_TYPE(value)->tp_name));
}

Arguments::Arguments(const Parameters& params, PyObject* const* args, size_t nargs,
                     PyObject* kwnames)
    : params_(params) {
  // For example, with positional 1 and two arguments given: "f() takes at most 1 positional
  // argument (2 given)".
  if (nargs > params.positional) {
    raise_binding_error(PyUnicode_FromFormat(
        "%s() takes at most %zu positional argument%s (%zu given)", params.function,
        params.positional, params.positional == 1 ? "" : "s", nargs));
  }
  for (size_t i = 0; i < nargs; ++i) slots_[i] = args[i];
  if (kwnames != nullptr) {
    const Py_ssize_t count = PyTuple_GET_SIZE(kwnames);
    for (Py_ssize_t k = 0; k < count; ++k) {
      // In the vectorcall form, keyword values follow the positional ones in args, in the order of
      // kwnames.
      bind_keyword(PyTuple_GET_ITEM(kwnames, k), args[nargs + static_cast<size_t>(k)]);
    }
  }
  // Positionals fill the slots from 0, so a required argument can be missing only when fewer were
  // passed than are required.
  if (nargs < params.required) check_required();
}

Arguments::Arguments(const Parameters& params, PyObject* args, PyObject* kwargs) : params_(params) {
  const size_t nargs = static_cast<size_t>(PyTuple_GET_SIZE(args));
  if (nargs > params.positional) {
    raise_binding_error(PyUnicode_FromFormat(
        "%s() takes at most %zu positional argument%s (%zu given)", params.function,
        params.positional, params.positional == 1 ? "" : "s", nargs));
  }
  for (size_t i = 0; i < nargs; ++i) slots_[i] = PyTuple_GET_ITEM(args, static_cast<Py_ssize_t>(i));
  if (kwargs != nullptr) {
    Py_ssize_t pos = 0;
    PyObject* name = nullptr;
    PyObject* value = nullptr;
    while (PyDict_Next(kwargs, &pos, &name, &value)) bind_keyword(name, value);
  }
  if (nargs < params.required) check_required();
}

void Arguments::bind_keyword(PyObject* name, PyObject* value) {
  // Keyword names at call sites are interned, so the interned parameter
  // names usually match by identity; other strings compare by value.
  const std::span<PyObject* const> interned = interned_names(params_);
  size_t i = 0;
  while (i < interned.size() && interned[i] != name) ++i;
  if (i == interned.size()) {
    i = 0;
    while (i < interned.size() &&
           (!PyUnicode_Check(name) || PyUnicode_Compare(name, interned[i]) != 0)) {
      ++i;
    }
  }
  if (i < interned.size()) {
    if (slots_[i] != nullptr) {
      raise_binding_error(PyUnicode_FromFormat("%s() got multiple values for argument '%s'",
                                               params_.function, params_.names[i]));
    }
    slots_[i] = value;
    return;
  }
  // A failed string comparison leaves a Python error, which is raised instead of the
  // unexpected-keyword message.
  if (PyErr_Occurred()) throw nb::python_error();
  raise_binding_error(
      PyUnicode_FromFormat("%s() got an unexpected keyword argument '%S'", params_.function, name));
}

void Arguments::check_required() const {
  for (size_t i = 0; i < params_.required; ++i) {
    if (slots_[i] == nullptr) {
      raise_binding_error(PyUnicode_FromFormat("%s() missing required argument '%s' (pos %zu)",
                                               params_.function, params_.names[i], i + 1));
    }
  }
}

template <class T>
T Arguments::default_of(size_t i) const {
  // A default whose kind differs from the conversion is an error in the parameter table, reported
  // as logic_error. An int64 default also serves a float conversion; for example, 2 becomes 2.0.
  const ParameterDefault& fallback = params_.defaults[i];
  if (const T* value = std::get_if<T>(&fallback)) return *value;
  if constexpr (std::is_same_v<T, double>) {
    if (const int64_t* value = std::get_if<int64_t>(&fallback)) return static_cast<double>(*value);
  }
  throw std::logic_error(std::string(params_.function) + "() argument '" + params_.names[i] +
                         "' has a default of another kind than its conversion");
}

double Arguments::to_float(size_t i) const {
  PyObject* value = slots_[i];
  if (value == nullptr) return default_of<double>(i);
  // Exact floats skip the conversion call. Other objects go through PyFloat_AsDouble, where -1.0
  // is a valid result, hence the PyErr_Occurred check.
  if (PyFloat_CheckExact(value)) return PyFloat_AS_DOUBLE(value);
  const double result = PyFloat_AsDouble(value);
  if (result == -1.0 && PyErr_Occurred()) {
    PyErr_Clear();
    raise_argument_type(params_, i, "float", value);
  }
  return result;
}

std::optional<double> Arguments::to_optional_float(size_t i) const {
  // An explicit None, or no argument with a None default, gives nullopt; any other absent argument
  // takes its numeric default.
  if (slots_[i] == Py_None) return std::nullopt;
  if (slots_[i] == nullptr && std::holds_alternative<NoneDefault>(params_.defaults[i])) {
    return std::nullopt;
  }
  return to_float(i);
}

int64_t Arguments::to_int(size_t i) const {
  PyObject* value = slots_[i];
  if (value == nullptr) return default_of<int64_t>(i);
  // bool is an int subclass in Python but is refused here; PyNumber_Index accepts only objects
  // with __index__, so floats are refused too.
  if (PyBool_Check(value)) raise_argument_type(params_, i, "int", value);
  nb::object index = nb::steal(PyNumber_Index(value));
  if (!index.is_valid()) {
    PyErr_Clear();
    raise_argument_type(params_, i, "int", value);
  }
  int overflow = 0;
  const long long result = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
  // Out-of-range integers saturate instead of failing; for example, 2**70 gives INT64_MAX.
  if (overflow != 0) return overflow > 0 ? INT64_MAX : INT64_MIN;
  if (result == -1 && PyErr_Occurred()) throw nb::python_error();
  return static_cast<int64_t>(result);
}

bool Arguments::to_bool(size_t i) const {
  // The slot is non-null on the second call, so its fallback of false is never used.
  return slots_[i] == nullptr ? default_of<bool>(i) : to_bool(i, false);
}

bool Arguments::to_bool(size_t i, bool fallback) const {
  PyObject* value = slots_[i];
  if (value == nullptr) return fallback;
  if (value == Py_True) return true;
  if (value == Py_False) return false;
  // Only True, False and numpy booleans pass; ints such as 1 are refused.
  if (is_numpy_bool(value)) {
    const int truth = PyObject_IsTrue(value);
    if (truth < 0) throw nb::python_error();
    return truth != 0;
  }
  raise_argument_type(params_, i, "bool", value);
}

std::string_view Arguments::to_str(size_t i) const {
  PyObject* value = slots_[i];
  if (value == nullptr) return default_of<const char*>(i);
  if (!PyUnicode_Check(value)) raise_argument_type(params_, i, "str", value);
  Py_ssize_t size = 0;
  // The view points into the str's cached UTF-8 buffer and stays valid only while that object
  // lives; strings with lone surrogates cannot be encoded and fail here.
  const char* utf8 = PyUnicode_AsUTF8AndSize(value, &size);
  if (utf8 == nullptr) {
    PyErr_Clear();
    raise_argument_type(params_, i, "str without lone surrogates", value);
  }
  return std::string_view(utf8, static_cast<size_t>(size));
}

std::vector<std::string> Arguments::to_str_sequence(size_t i) const {
  std::vector<std::string> out;
  for_each_item(i, "a sequence of str", [&](PyObject* item) {
    // Returns false for an item that is not a str or cannot be encoded, after clearing the
    // encoding error; accepted items are copied into out.
    if (!PyUnicode_Check(item)) return false;
    Py_ssize_t size = 0;
    const char* utf8 = PyUnicode_AsUTF8AndSize(item, &size);
    if (utf8 == nullptr) {
      PyErr_Clear();
      return false;
    }
    out.emplace_back(utf8, static_cast<size_t>(size));
    return true;
  });
  return out;
}

void set_error_from_current_exception() noexcept {
  // Must run inside a catch handler, because the bare throw rethrows the exception being handled.
  // Each derived type is caught before std::exception, so a plain std::logic_error, such as a
  // mismatched default, becomes RuntimeError.
  try {
    throw;
  } catch (nb::python_error& e) {
    e.restore();
  } catch (const nb::builtin_exception& e) {
    PyErr_SetString(exception_type(e.type()), e.what());
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
  } catch (const std::domain_error& e) {
    PyErr_SetString(PyExc_ValueError, e.what());
  } catch (const std::invalid_argument& e) {
    PyErr_SetString(PyExc_ValueError, e.what());
  } catch (const std::length_error& e) {
    PyErr_SetString(PyExc_ValueError, e.what());
  } catch (const std::out_of_range& e) {
    PyErr_SetString(PyExc_IndexError, e.what());
  } catch (const std::overflow_error& e) {
    PyErr_SetString(PyExc_OverflowError, e.what());
  } catch (const std::exception& e) {
    PyErr_SetString(PyExc_RuntimeError, e.what());
  } catch (...) {
    PyErr_SetString(PyExc_SystemError, "unknown C++ exception");
  }
}

void add_methods(nb::handle type, std::span<PyMethodDef> methods) {
  auto* type_object = reinterpret_cast<PyTypeObject*>(type.ptr());
  // Descriptors keep pointers to their PyMethodDef, so the span's storage must outlive the type.
  for (PyMethodDef& def : methods) {
    nb::object descriptor =
        nb::steal((def.ml_flags & METH_CLASS) != 0 ? PyDescr_NewClassMethod(type_object, &def)
                                                   : PyDescr_NewMethod(type_object, &def));
    if (!descriptor.is_valid()) throw nb::python_error();
    type.attr(def.ml_name) = descriptor;
  }
}

}  // namespace tressa::py
