/*
 * Turns a document source into an index. The source is parsed into a document; the document's text
 * is extracted with character boxes, page rectangles and diagnostics; and the extraction results
 * become a text-block index. Each stage returns early with its own kind of failure: the error that
 * kept a file from being read, the parser's error, or NotPdf when the index holds no page. Owned
 * input bytes and the parsed document are released as soon as the stage that reads them ends.
 */
#include "open/open_document.h"

#include <utility>
#include <vector>

#include "extract/extract_text.h"
#include "parser/parser.h"
#include "tokenizer/lexer.h"

namespace tressa::open {
namespace {

// Lets std::visit take one lambda per kind of source.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};

// Parses the source; its bytes, when owned here, are released on return.
std::variant<parser::ParseResult, std::error_code> parse(DocumentSource source,
                                                         std::optional<std::string_view> password) {
  using Parsed = std::variant<parser::ParseResult, std::error_code>;
  return std::visit(Overloaded{
                        [&](const BorrowedBytes& borrowed) -> Parsed {
                          return parser::Parser(borrowed.bytes).parse_with_password(password);
                        },
                        [&](OwnedBytes& owned) -> Parsed {
                          // Moving the bytes into a local frees them as soon as this lambda
                          // returns.
                          const std::string bytes = std::move(owned.bytes);
                          return parser::Parser(bytes).parse_with_password(password);
                        },
                        [&](const FilePath& file) -> Parsed {
                          // A file that cannot be opened or read gives an error_code, which is
                          // returned without parsing.
                          auto lexer = tokenizer::Lexer::from_file(file.path);
                          if (auto* error = std::get_if<std::error_code>(&lexer)) return *error;
                          return parser::Parser(std::move(std::get<tokenizer::Lexer>(lexer)))
                              .parse_with_password(password);
                        },
                    },
                    source);
}

}  // namespace

OpenResult open_document(DocumentSource source, const OpenOptions& options) {
  std::optional<std::string_view> password;
  // The view points into `options`, which outlives the whole call.
  if (options.password) password = *options.password;
  auto parsed = parse(std::move(source), password);
  if (auto* error = std::get_if<std::error_code>(&parsed)) return *error;
  parser::ParseResult& result = std::get<parser::ParseResult>(parsed);
  // A refusal by the parser, such as a wrong password, is returned as the ParseError itself.
  if (auto* error = std::get_if<parser::ParseError>(&result)) return *error;
  OpenedDocument opened = index_document(std::move(std::get<parser::PdfDoc>(result)), options);
  // A damaged document still opens; only an index with no page rectangles at all counts as NotPdf.
  if (opened.index.page_rects().empty()) return NotPdf{std::string(kNoPageFound)};
  return opened;
}

OpenedDocument index_document(parser::PdfDoc doc, const OpenOptions& options) {
  extract::ExtractTextOptions extract_options;
  // Character boxes and page rectangles are requested because the index is built with both.
  extract_options.collect_chars = true;
  extract_options.page_rects = true;
  extract_options.diagnostics = true;
  extract_options.parallel_mode = options.parallel_mode;
  extract_options.ocr_layer = options.ocr_layer;
  extract::ExtractTextResult result = extract::extract_text(doc, extract_options);
  // Replacing the document with an empty one frees its objects before the index is built.
  doc = parser::PdfDoc{};  // only the extraction results live on

  index::DocumentDiagnostics diagnostics;
  diagnostics.large_image_pages =
      std::move(result.large_image_pages).value_or(std::vector<uint64_t>{});
  diagnostics.large_image_presence = result.large_image_presence;
  diagnostics.obfuscated_text_present = result.obfuscated_text_present;
  text::BlockChars chars = std::move(result.chars).value_or(text::BlockChars{});
  // Pads or trims the character lists so the index gets exactly one per block.
  if (chars.size() != result.blocks.size()) chars.resize(result.blocks.size());
  auto index = index::TextBlockIndex::new_with_chars_and_page_rects(
      std::move(result.blocks), std::move(chars),
      std::move(result.page_rects).value_or(std::vector<geometry::Rectangle>{}),
      std::move(result.styles), result.parallel);
  return OpenedDocument{std::move(index), std::move(diagnostics)};
}

}  // namespace tressa::open
