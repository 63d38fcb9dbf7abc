// The Python class TextBlockIndex: opening a document (from bytes, another
// byte source or a path), the queries on its index, and the Python-side
// caches of block objects and regex results. An instance is bound to the
// thread that created it.
#ifndef TRESSA_PY_TEXT_BLOCK_INDEX_H_
#define TRESSA_PY_TEXT_BLOCK_INDEX_H_

#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <nanobind/nanobind.h>

#include "parser/parse_error.h"
#include "parser/pdf_doc.h"
#include "py/value_classes.h"
#include "index/text_block_index.h"
#include "extract/extract_text.h"
#include "tokenizer/lexer.h"

namespace tressa::py {

// Raises the Python exception for a document-layer error.
[[noreturn]] void parse_error_to_py(const parser::ParseError& error);

class TextBlockIndex {
 public:
  TextBlockIndex(index::TextBlockIndex core, DocumentDiagnostics diagnostics);
  TextBlockIndex(const TextBlockIndex&) = delete;
  TextBlockIndex& operator=(const TextBlockIndex&) = delete;
  TextBlockIndex(TextBlockIndex&&) = default;

  // Parses the lexer's bytes with the password (raising on a parse error)
  // and continues as from_doc.
  static TextBlockIndex from_lexer(tokenizer::Lexer lexer,
                                   const std::optional<std::string>& password,
                                   extract::ParallelMode mode);
  // Extracts the document's text and builds the index; the document is
  // released before this returns.
  static TextBlockIndex from_doc(parser::PdfDoc doc, extract::ParallelMode mode);

  // Raises RuntimeError unless called on the creating thread.
  void check_thread() const;

  index::TextBlockIndex& core() { return core_; }
  const DocumentDiagnostics& diagnostics() const { return diagnostics_; }

  // The cached TextBlock object of block i, created on first use; an invalid
  // handle when there is no such block.
  nanobind::object block_object(size_t i);
  // Regex search results as Python objects, computed once per pattern.
  nanobind::list search_regex(const std::string& pattern);

 private:
  nanobind::object merged_block_object(const std::vector<size_t>& match);

  std::thread::id owner_;
  DocumentDiagnostics diagnostics_;
  index::TextBlockIndex core_;
  std::vector<nanobind::object> block_objects_;  // one slot per block
  std::unordered_map<std::string, std::vector<nanobind::object>> regex_results_;
};

void bind_text_block_index(nanobind::module_& m);

}  // namespace tressa::py

#endif  // TRESSA_PY_TEXT_BLOCK_INDEX_H_
