/*
 * Builds the module's exception classes from the api::kErrors table when the module loads, and
 * raises them by name. bind_errors walks the table in order, resolves each base either to a class
 * already made from the table or to a builtin, and stores each new class in error_classes at its
 * table index. raise_error finds that index by name. parse_error_text maps each alternative of a
 * document-layer ParseError to a class name and message, and parse_error_to_py raises the result,
 * falling back to ValueError when the class name is empty.
 */
#include "py/errors.h"

#include <array>
#include <cstring>
#include <stdexcept>
#include <variant>

#include "py/api_signatures.h"

namespace tressa::py {

namespace nb = nanobind;

namespace {

// Merges the lambdas below into a single visitor so std::visit can handle every ParseError
// alternative in one call.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};

constexpr size_t kErrorCount = std::size(api::kErrors);

// The classes, in the order of api::kErrors; set once at module load, then
// only read (under the interpreter lock).
std::array<PyObject*, kErrorCount> error_classes{};

// Searches the table linearly. A name not in the table throws logic_error instead of indexing past
// the array.
size_t error_position(std::string_view name) {
  for (size_t i = 0; i < kErrorCount; ++i) {
    if (name == api::kErrors[i].name) return i;
  }
  throw std::logic_error("unknown exception class");
}

// A base named in the table: a class made before it, or a builtin exception.
nb::object base_class(std::string_view name) {
  // A table base is found only if its entry comes earlier in kErrors, because later slots are
  // still null at this point. Any other name is looked up in builtins, and a missing builtin
  // raises AttributeError through nanobind.
  for (size_t i = 0; i < kErrorCount; ++i) {
    if (name == api::kErrors[i].name && error_classes[i] != nullptr) {
      return nb::borrow(error_classes[i]);
    }
  }
  return nb::module_::import_("builtins").attr(nb::str(name.data(), name.size()));
}

}  // namespace

void bind_errors(nb::module_& m) {
  for (size_t i = 0; i < kErrorCount; ++i) {
    const api::ErrorClass& error = api::kErrors[i];
    nb::list bases;
    // Null entries in the fixed-size bases list are skipped, so a class can have fewer bases than
    // the list holds.
    for (const char* base : error.bases) {
      if (base != nullptr) bases.append(base_class(base));
    }
    const std::string qualified = std::string("tressa.") + error.name;
    // PyErr_NewExceptionWithDoc splits the dotted name, giving each class the module "tressa" and
    // the table name as its class name.
    PyObject* created =
        PyErr_NewExceptionWithDoc(qualified.c_str(), error.doc, nb::tuple(bases).ptr(), nullptr);
    if (created == nullptr) throw nb::python_error();
    error_classes[i] = created;  // one reference kept for the life of the process
    m.attr(error.name) = nb::borrow(created);
  }
}

void raise_error(std::string_view name, const std::string& message) {
  // The exception is set on the Python side first, and nb::python_error then carries it through
  // the C++ stack back to the interpreter.
  PyErr_SetString(error_classes[error_position(name)], message.c_str());
  throw nb::python_error();
}

ErrorText parse_error_text(const parser::ParseError& error, bool password_given) {
  return std::visit(
      Overloaded{
          [&](const parser::InvalidPassword&) {
            // With password_given true the message reads "invalid password for encrypted PDF";
            // with it false, "a password is required". Both use PasswordError.
            return password_given ? ErrorText{"PasswordError", "invalid password for encrypted PDF"}
                                  : ErrorText{"PasswordError", "a password is required"};
          },
          [](const parser::UnsupportedEncryption& e) {
            return ErrorText{"UnsupportedEncryptionError",
                             "unsupported PDF encryption: " + e.message};
          },
          [](const parser::MalformedEncryption& e) {
            // The empty class name makes parse_error_to_py raise the builtin ValueError.
            return ErrorText{"", "malformed encrypted PDF: " + e.message};
          },
      },
      error);
}

void parse_error_to_py(const parser::ParseError& error, bool password_given) {
  const ErrorText text = parse_error_text(error, password_given);
  if (text.error_class.empty()) throw nb::value_error(text.message.c_str());
  raise_error(text.error_class, text.message);
}

}  // namespace tressa::py
