// Conversion of the arguments that open a document: the password, the
// concurrency text and the document source (bytes in place, other byte
// sources copied once, or a file path).
#ifndef TRESSA_PY_SOURCE_ARGS_H_
#define TRESSA_PY_SOURCE_ARGS_H_

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nanobind/nanobind.h>

#include "extract/extract_text.h"
#include "open/open_document.h"

namespace tressa::py {

// None gives no password, a str its UTF-8 bytes, a byte source its bytes;
// anything else raises TypeError.
std::optional<std::string> extract_password_bytes(nanobind::handle password);

// "on", "off" or "auto" after trimming Unicode white space and folding ASCII
// letters to lower case; anything else raises ValueError.
extract::ParallelMode map_concurrency_to_parallel_mode(std::string_view concurrency);

// The binding layer's byte-vector conversion: bytes and bytearray (and their
// subclasses) are copied, a str is refused, any other sequence gives one byte
// per item, each an integer in 0..255. nullopt when the object does not
// convert; no Python error is left set.
std::optional<std::string> to_byte_vector(nanobind::handle object);

// Where the document comes from: the buffer of a bytes object the caller
// keeps alive, a copy of another byte source, or a path.
using open::BorrowedBytes;
using open::OwnedBytes;
struct FilePath {
  nanobind::str text;   // as the caller gave it, for messages
  std::string fs_path;  // encoded for the file system (undecodable bytes kept)
};
using DocumentSource = std::variant<BorrowedBytes, OwnedBytes, FilePath>;

// Resolves the constructor's `obj`: bytes in place, another byte source
// copied, a path-like object through __fspath__, or a str path. Raises
// TypeError for anything else; errors of __fspath__ propagate unchanged.
DocumentSource resolve_document_source(nanobind::handle obj);

// A path argument as a FilePath.
FilePath file_path_from_str(nanobind::handle text);

// The `path` of from_path: a str, or an os.PathLike whose __fspath__ returns
// a str. Raises TypeError naming `path` for anything else.
FilePath path_argument(nanobind::handle path);

// Raises TypeError when `text` (a str) holds PDF data rather than a path:
// it starts with "%PDF-", so the caller decoded the file's bytes.
void refuse_pdf_data_in_str(nanobind::handle text);

// Raises OSError "failed to read {path}: {description} (os error {errno})".
[[noreturn]] void raise_read_failure(const FilePath& path, int error_number);

}  // namespace tressa::py

#endif  // TRESSA_PY_SOURCE_ARGS_H_
