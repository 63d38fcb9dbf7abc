// Opening a document: its bytes parsed (with a password), its text extracted
// with character boxes, page rectangles and diagnostics, and the index built
// over it. The one road from a PDF file to an index, taken by the Python
// module, the benchmarks and the document fuzzer alike.
#ifndef TRESSA_OPEN_OPEN_DOCUMENT_H_
#define TRESSA_OPEN_OPEN_DOCUMENT_H_

#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>

#include "extract/parallel_mode.h"
#include "index/index_serialization.h"
#include "index/text_block_index.h"
#include "parser/parse_error.h"
#include "parser/pdf_doc.h"

namespace tressa::open {

// Where the bytes of a document come from.
struct BorrowedBytes {
  std::string_view bytes;  // kept alive by the caller for the call
};
struct OwnedBytes {
  std::string bytes;  // released as soon as parsing ends
};
struct FilePath {
  std::string path;  // read whole, and released as soon as parsing ends
};
using DocumentSource = std::variant<BorrowedBytes, OwnedBytes, FilePath>;

struct OpenOptions {
  std::optional<std::string> password;  // absent: the empty password
  // Absent: the environment decides (see extract/parallel_mode.h).
  std::optional<extract::ParallelMode> parallel_mode;
  // Keep the text in render mode 3 that OCR tools lay over scanned pages.
  bool ocr_layer = false;
};

// An opened document: its index and its diagnostics.
struct OpenedDocument {
  index::TextBlockIndex index;
  index::DocumentDiagnostics diagnostics;
};

// Input in which no page was found: not a PDF (an image, an empty file), or
// a PDF damaged beyond the recovery of any page.
struct NotPdf {
  std::string reason;
  friend bool operator==(const NotPdf&, const NotPdf&) = default;
};
inline constexpr std::string_view kNoPageFound =
    "no page found: not a PDF, or damaged beyond repair";

// What opening gives: the document; the parser's refusal (a wrong password,
// an encryption that is not supported or is malformed); for a file, the
// error that kept it from being read; or NotPdf.
using OpenResult = std::variant<OpenedDocument, parser::ParseError, std::error_code, NotPdf>;

// Opens the document `source` names or holds. Never throws for damaged
// input: a damaged document opens with what could be read of it, as long as
// a page was found.
OpenResult open_document(DocumentSource source, const OpenOptions& options);

// Extracts a parsed document and builds its index; the document is released
// before the index is built. The password of `options` is not used.
OpenedDocument index_document(parser::PdfDoc doc, const OpenOptions& options);

}  // namespace tressa::open

#endif  // TRESSA_OPEN_OPEN_DOCUMENT_H_
