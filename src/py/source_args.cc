/*
 * Converts the Python arguments that open a document into native values. A document source is
 * tried as bytes (borrowed in place), then as another byte source (copied, through a buffer or
 * item by item), then as an os.PathLike, and finally as a str path. The password follows the same
 * byte rules, or UTF-8 for a str. A path is kept both as the caller's str, for messages, and
 * encoded for the file system.
 */
#include "py/source_args.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "extract/parallel_mode.h"

namespace tressa::py {

namespace nb = nanobind;

namespace {

// Unsigned-byte buffers that are also sequences give the same bytes as the
// item-by-item rule, in one copy.
std::optional<std::string> bytes_from_byte_buffer(PyObject* object) {
  // Sequences that are not buffers, and buffers whose GetBuffer fails, fall through to the
  // item-by-item reader.
  if (!PyObject_CheckBuffer(object)) return std::nullopt;
  Py_buffer view;
  if (PyObject_GetBuffer(object, &view, PyBUF_RECORDS_RO) != 0) {
    PyErr_Clear();
    return std::nullopt;
  }
  std::optional<std::string> bytes;
  // A null format means unsigned bytes under the buffer protocol. Any other item type, shape or
  // size falls back to the per-item rule, which keeps the result identical to that rule.
  const bool unsigned_bytes = view.format == nullptr || std::strcmp(view.format, "B") == 0 ||
                              std::strcmp(view.format, "@B") == 0;
  if (view.ndim == 1 && view.itemsize == 1 && unsigned_bytes) {
    bytes.emplace(static_cast<size_t>(view.len), '\0');
    // ToContiguous also copies strided one-dimensional views, such as a memoryview slice with a
    // step.
    if (PyBuffer_ToContiguous(bytes->data(), &view, view.len, 'C') != 0) {
      PyErr_Clear();
      bytes.reset();
    }
  }
  PyBuffer_Release(&view);
  return bytes;
}

std::optional<std::string> bytes_from_sequence_items(PyObject* object) {
  const Py_ssize_t size = PySequence_Size(object);
  if (size < 0) {
    PyErr_Clear();
    return std::nullopt;
  }
  std::string bytes;
  bytes.reserve(static_cast<size_t>(size));
  for (Py_ssize_t i = 0; i < size; ++i) {
    // A failure to get an item, to convert it with __index__, or to fit it in 0..255 stops the
    // loop. The size check below then turns the stop into nullopt.
    nb::object item = nb::steal(PySequence_GetItem(object, i));
    if (!item.is_valid()) break;
    nb::object index = nb::steal(PyNumber_Index(item.ptr()));
    if (!index.is_valid()) break;
    const long value = PyLong_AsLong(index.ptr());
    if (value < 0 || value > 255) break;  // also an overflow (-1 with an error)
    bytes.push_back(static_cast<char>(value));
  }
  // A sequence that shrinks while it is read also ends here, because PySequence_GetItem fails.
  if (bytes.size() != static_cast<size_t>(size)) {
    PyErr_Clear();
    return std::nullopt;
  }
  return bytes;
}

// The str that __fspath__ returns; raises `message` as TypeError for
// another result. nullopt (no error set) when `object` has no __fspath__.
std::optional<nb::object> fspath_of(nb::handle object, const char* message) {
  nb::object fspath = nb::steal(PyObject_GetAttrString(object.ptr(), "__fspath__"));
  if (!fspath.is_valid()) {
    // Only a missing attribute means that the object is not path-like; any other lookup error
    // propagates.
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw nb::python_error();
    PyErr_Clear();
    return std::nullopt;
  }
  nb::object path = fspath();
  if (!PyUnicode_Check(path.ptr())) throw nb::type_error(message);
  return path;
}

}  // namespace

void refuse_pdf_data_in_str(nb::handle text) {
  if (PyUnicode_GET_LENGTH(text.ptr()) < 5) return;
  nb::object head = nb::steal(PyUnicode_Substring(text.ptr(), 0, 5));
  if (!head.is_valid()) throw nb::python_error();
  if (PyUnicode_CompareWithASCIIString(head.ptr(), "%PDF-") == 0) {
    throw nb::type_error(
        "TextBlockIndex got a str that holds PDF data (it starts with '%PDF-'), not a path: "
        "pass the document as bytes, for example open(path, 'rb').read(), or data.encode("
        "'latin-1') if the bytes were decoded as Latin-1");
  }
}

FilePath path_argument(nb::handle path) {
  if (PyUnicode_Check(path.ptr())) {
    refuse_pdf_data_in_str(path);
    return file_path_from_str(path);
  }
  // Any other object, such as bytes, gets the TypeError below.
  if (auto text = fspath_of(path, "from_path() expects __fspath__ to return str path")) {
    return file_path_from_str(*text);
  }
  PyErr_Format(PyExc_TypeError, "from_path() argument 'path' must be str or os.PathLike, not %s",
               Py_TYPE(path.ptr())->tp_name);
  throw nb::python_error();
}

std::optional<std::string> to_byte_vector(nb::handle handle) {
  PyObject* object = handle.ptr();
  if (PyBytes_Check(object)) {
    return std::string(PyBytes_AS_STRING(object), static_cast<size_t>(PyBytes_GET_SIZE(object)));
  }
  if (PyByteArray_Check(object)) {
    return std::string(PyByteArray_AS_STRING(object),
                       static_cast<size_t>(PyByteArray_GET_SIZE(object)));
  }
  // A str is a sequence, but it is refused here so that it never becomes one byte per character;
  // the callers treat a str as a path or as text.
  if (PyUnicode_Check(object) || !PySequence_Check(object)) return std::nullopt;
  if (auto bytes = bytes_from_byte_buffer(object)) return bytes;
  return bytes_from_sequence_items(object);
}

std::optional<std::string> extract_password_bytes(nb::handle password) {
  if (!password.is_valid() || password.is_none()) return std::nullopt;
  if (PyUnicode_Check(password.ptr())) {
    Py_ssize_t size = 0;
    const char* utf8 = PyUnicode_AsUTF8AndSize(password.ptr(), &size);
    if (utf8 != nullptr) return std::string(utf8, static_cast<size_t>(size));
    // Only a str that UTF-8 cannot encode reaches this point, and it then falls through to the
    // TypeError.
    PyErr_Clear();  // lone surrogates: not a text password
  } else if (auto bytes = to_byte_vector(password)) {
    return bytes;
  }
  throw nb::type_error("password must be str, bytes-like, or None");
}

extract::ParallelMode map_concurrency_to_parallel_mode(std::string_view concurrency) {
  const std::optional<extract::ParallelMode> mode = extract::parse_parallel_mode(concurrency);
  if (!mode) throw nb::value_error("concurrency must be one of: 'on', 'off', 'auto'");
  return *mode;
}

FilePath file_path_from_str(nb::handle text) {
  // Uses the file-system encoding and its error handler, as os.fsencode does, so surrogate-escaped
  // bytes return to their original values.
  nb::object encoded = nb::steal(PyUnicode_EncodeFSDefault(text.ptr()));
  if (!encoded.is_valid()) throw nb::python_error();
  return FilePath{nb::borrow<nb::str>(text),
                  std::string(PyBytes_AS_STRING(encoded.ptr()),
                              static_cast<size_t>(PyBytes_GET_SIZE(encoded.ptr())))};
}

DocumentSource resolve_document_source(nb::handle obj) {
  PyObject* object = obj.ptr();
  if (PyBytes_Check(object)) {
    return BorrowedBytes{
        std::string_view(PyBytes_AS_STRING(object), static_cast<size_t>(PyBytes_GET_SIZE(object)))};
  }
  // A byte source is tried before __fspath__, so an object offering both is read as bytes.
  if (auto bytes = to_byte_vector(obj)) return OwnedBytes{std::move(*bytes)};

  if (auto path = fspath_of(obj, "TextBlockIndex expects __fspath__ to return str path")) {
    return file_path_from_str(*path);
  }
  if (PyUnicode_Check(object)) {
    refuse_pdf_data_in_str(obj);
    return file_path_from_str(obj);
  }
  throw nb::type_error("TextBlockIndex expects bytes-like object or str path");
}

void raise_read_failure(const FilePath& path, int error_number) {
  // The description comes from the OS error code through the standard system category, and %U
  // inserts the path as the caller gave it.
  const std::string description = std::system_category().message(error_number);
  PyObject* message = PyUnicode_FromFormat("failed to read %U: %s (os error %d)", path.text.ptr(),
                                           description.c_str(), error_number);
  if (message == nullptr) throw nb::python_error();
  PyErr_SetObject(PyExc_OSError, message);
  Py_DECREF(message);
  throw nb::python_error();
}

}  // namespace tressa::py
