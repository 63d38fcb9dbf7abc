/*
 * Exposes the Python function _document_info, which reads the facts of a PDF that are known before
 * its pages are parsed and returns them as a dict. document_info converts the password and
 * resolves `source` into a file path, borrowed bytes or owned bytes. It then releases the
 * interpreter lock while read_facts lexes the file or parses the bytes. A file that cannot be
 * opened raises through raise_read_failure. Otherwise the versions, encryption facts and open
 * error are turned into Python values, and a password failure is reported in 'error' and
 * 'password_needed' instead of being raised.
 */
#include "py/document_info.h"

#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <variant>

#include <nanobind/stl/string.h>

#include "parser/document_facts.h"
#include "py/errors.h"
#include "py/source_args.h"
#include "py/text_block_index.h"
#include "tokenizer/lexer.h"

namespace tressa::py {

namespace nb = nanobind;

namespace {

constexpr const char* kDocumentInfoDoc =
    "The facts of the document `source` (bytes or a path, as TextBlockIndex\n"
    "takes) that hold before its pages are read, without needing the password:\n"
    "'version' (the later of 'header_version' and 'catalog_version', \"x.y\" or\n"
    "None), 'encryption' (None, or a dict of 'filter', 'v', 'r', 'key_length' in\n"
    "bits and 'method': \"RC4\", \"AES-128\", \"AES-256\", \"Identity\" or None when\n"
    "the handler cannot read it), 'error' (None when the document opens with\n"
    "`password`, else the message opening it raises) and 'password_needed'\n"
    "(whether that error is a missing or wrong password). Raises OSError when\n"
    "a path cannot be read.";

// Joins the major and minor numbers with a dot: major 1 and minor 7 give "1.7". An absent version
// gives None.
nb::object version_text(const std::optional<parser::PdfVersion>& version) {
  if (!version) return nb::none();
  return nb::str((std::to_string(version->major) + "." + std::to_string(version->minor)).c_str());
}

// An empty optional becomes None and a filled one becomes nb::cast of its value, so an encryption
// field missing from the document shows as None and the key is never dropped.
template <class T>
nb::object optional_object(const std::optional<T>& value) {
  return value ? nb::cast(*value) : nb::none();
}

nb::object encryption_dict(const std::optional<parser::EncryptionFacts>& facts) {
  if (!facts) return nb::none();
  nb::dict out;
  out["filter"] = optional_object(facts->filter);
  out["v"] = optional_object(facts->version);
  out["r"] = optional_object(facts->revision);
  out["key_length"] = optional_object(facts->key_bits);
  // The method name comes from encryption_method_name. The key is set to None when the facts carry
  // no method, which matches the docstring's case where the handler cannot read it.
  if (facts->method) {
    out["method"] = nb::str(std::string(parser::encryption_method_name(*facts->method)).c_str());
  } else {
    out["method"] = nb::none();
  }
  return out;
}

std::variant<parser::DocumentFacts, std::error_code> read_facts(
    const DocumentSource& source, const std::optional<std::string>& password) {
  // password_view points into the caller's std::string, which outlives the whole read.
  std::optional<std::string_view> password_view;
  if (password) password_view = *password;
  // Opening the file through Lexer::from_file is the one step here that yields an error_code. The
  // bytes branch below always hands its result to read_document_facts.
  if (const auto* path = std::get_if<FilePath>(&source)) {
    auto lexer = tokenizer::Lexer::from_file(path->fs_path);
    if (auto* error = std::get_if<std::error_code>(&lexer)) return *error;
    return parser::read_document_facts(parser::Parser(std::move(std::get<tokenizer::Lexer>(lexer))),
                                       password_view);
  }
  // For bytes input the parser gets a view over either the borrowed buffer or the owned string, so
  // the bytes are not copied here.
  std::string_view bytes = std::holds_alternative<BorrowedBytes>(source)
                               ? std::get<BorrowedBytes>(source).bytes
                               : std::string_view(std::get<OwnedBytes>(source).bytes);
  return parser::read_document_facts(parser::Parser(bytes), password_view);
}

nb::dict document_info(nb::handle source, nb::handle password) {
  std::optional<std::string> password_bytes = extract_password_bytes(password);
  const DocumentSource resolved = resolve_document_source(source);
  // The interpreter lock is released for the parse so other Python threads can run. Only C++
  // values are touched inside the lambda, and Python objects are built again after it returns.
  std::variant<parser::DocumentFacts, std::error_code> result = [&] {
    // The bytes of a bytes object stay alive: the caller holds `source`.
    nb::gil_scoped_release unlocked;
    return read_facts(resolved, password_bytes);
  }();
  if (auto* error = std::get_if<std::error_code>(&result)) {
    // An error_code can only come from the file branch of read_facts, so std::get<FilePath> finds
    // the path. raise_read_failure turns the code into the OSError that the docstring promises.
    raise_read_failure(std::get<FilePath>(resolved), error->value());
  }
  const parser::DocumentFacts& facts = std::get<parser::DocumentFacts>(result);
  nb::dict out;
  out["version"] = version_text(facts.version());
  out["header_version"] = version_text(facts.header_version);
  out["catalog_version"] = version_text(facts.catalog_version);
  out["encryption"] = encryption_dict(facts.encryption);
  // The message comes from parse_error_text. Passing whether a password was given lets a missing
  // password read differently from a wrong one.
  out["error"] =
      facts.open_error
          ? nb::cast(parse_error_text(*facts.open_error, password_bytes.has_value()).message)
          : nb::none();
  // This is true only for InvalidPassword. Unsupported or malformed encryption fills 'error' but
  // leaves this False.
  out["password_needed"] =
      facts.open_error && std::holds_alternative<parser::InvalidPassword>(*facts.open_error);
  return out;
}

}  // namespace

// `password` defaults to None. nb::sig replaces the signature that nanobind would otherwise
// generate, so help() shows the accepted source and password types.
void bind_document_info(nb::module_& m) {
  m.def("_document_info", &document_info, nb::arg("source"), nb::arg("password") = nb::none(),
        nb::sig("def _document_info(source: bytes | str | os.PathLike[str], password: str | bytes "
                "| None = None) -> dict[str, typing.Any]"),
        kDocumentInfoDoc);
}

}  // namespace tressa::py
