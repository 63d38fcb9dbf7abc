// Facts about a document that hold before its pages are read: the PDF
// version of its header and catalog, and how it is encrypted. The encryption
// is read from the file as stored, so it is known without the password.
#ifndef TRESSA_PARSER_DOCUMENT_FACTS_H_
#define TRESSA_PARSER_DOCUMENT_FACTS_H_

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "parser/parse_error.h"
#include "parser/parser.h"

namespace tressa::parser {

struct PdfVersion {
  int major = 0;
  int minor = 0;
  friend auto operator<=>(const PdfVersion&, const PdfVersion&) = default;
};

// "major.minor" with each part one to three digits; nullopt otherwise.
std::optional<PdfVersion> parse_pdf_version(std::string_view text);

// The version of the first "%PDF-x.y" header within the first 1024 bytes.
std::optional<PdfVersion> header_version(std::string_view bytes);

// How strings and streams are encrypted.
enum class EncryptionMethod : uint8_t { Identity, Rc4, Aes128, Aes256 };

// "Identity", "RC4", "AES-128" or "AES-256".
std::string_view encryption_method_name(EncryptionMethod method);

struct EncryptionFacts {
  std::optional<std::string> filter;  // /Filter: the security handler ("Standard")
  std::optional<int64_t> version;     // /V
  std::optional<int64_t> revision;    // /R
  // The file key's length in bits as the security handler reads it (40 for
  // version 1, 256 for version 5); /Length as stored when the handler cannot
  // read the dictionary.
  std::optional<int64_t> key_bits;
  // Of the streams, or of the strings when the streams are left as they
  // are; nullopt when the handler cannot read the dictionary.
  std::optional<EncryptionMethod> method;
};

struct DocumentFacts {
  std::optional<PdfVersion> header_version;
  // The catalog's /Version, which overrides an earlier header version.
  std::optional<PdfVersion> catalog_version;
  // nullopt when the trailer has no /Encrypt.
  std::optional<EncryptionFacts> encryption;
  // Why the document does not open with the password given (InvalidPassword
  // for a missing or wrong one); nullopt when it opens.
  std::optional<ParseError> open_error;

  // The later of the header and catalog versions.
  std::optional<PdfVersion> version() const;
};

// Reads the facts of the document under `parser` (which it consumes). The
// document is decrypted with `password` (absent means the empty password) to
// see whether it opens and to reach a catalog stored in an object stream;
// everything else comes from the file as stored. Damage never fails: what
// cannot be read is absent.
DocumentFacts read_document_facts(Parser parser, std::optional<std::string_view> password);

}  // namespace tressa::parser

#endif  // TRESSA_PARSER_DOCUMENT_FACTS_H_
