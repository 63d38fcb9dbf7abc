// The encryption step of document parsing: finds the trailer's /Encrypt
// dictionary and first file identifier, authenticates the password and
// decrypts every indirect object in place.
#ifndef TRESSA_PARSER_DOCUMENT_DECRYPTION_H_
#define TRESSA_PARSER_DOCUMENT_DECRYPTION_H_

#include <optional>
#include <string_view>

#include "parser/parse_error.h"
#include "parser/pdf_doc.h"

namespace tressa::parser {

// Does nothing for an unencrypted document (no /Encrypt in a dictionary
// trailer). Otherwise decrypts all objects except the encryption dictionary
// itself, or returns the first error. `password` absent means empty.
std::optional<ParseError> decrypt_document(PdfDoc& doc, std::optional<std::string_view> password);

}  // namespace tressa::parser

#endif  // TRESSA_PARSER_DOCUMENT_DECRYPTION_H_
