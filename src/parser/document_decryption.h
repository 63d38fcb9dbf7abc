// The encryption step of document parsing: finds the trailer's /Encrypt
// dictionary and first file identifier, authenticates the password and
// decrypts every indirect object in place.
#ifndef TRESSA_PARSER_DOCUMENT_DECRYPTION_H_
#define TRESSA_PARSER_DOCUMENT_DECRYPTION_H_

#include <optional>
#include <string_view>
#include <variant>

#include "model/object.h"
#include "parser/parse_error.h"
#include "parser/pdf_doc.h"
#include "pdf_crypto/security_handler.h"

namespace tressa::parser {

// The trailer's /Encrypt entry: the dictionary it names (nullptr when it
// names none) and, when it was a reference, that object's identifier.
struct EncryptionEntry {
  const model::Dictionary* dict = nullptr;
  std::optional<model::ObjectId> id;
};

// The /Encrypt entry of a dictionary trailer; nullopt for an unencrypted
// document. Points into `doc`.
std::optional<EncryptionEntry> find_encryption_entry(const PdfDoc& doc);

// The parameters of the document's encryption, read from its entry and the
// trailer's first file identifier, or the first problem with them.
std::variant<pdf_crypto::PdfEncryption, ParseError> read_encryption(const PdfDoc& doc,
                                                                    const EncryptionEntry& entry);

// Does nothing for an unencrypted document (no /Encrypt in a dictionary
// trailer). Otherwise decrypts all objects except the encryption dictionary
// itself, or returns the first error. `password` absent means empty.
std::optional<ParseError> decrypt_document(PdfDoc& doc, std::optional<std::string_view> password);

}  // namespace tressa::parser

#endif  // TRESSA_PARSER_DOCUMENT_DECRYPTION_H_
