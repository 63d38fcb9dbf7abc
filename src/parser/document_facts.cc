/*
 * Collects version and encryption facts without requiring the document to open.
 * read_document_facts reads the header version from the raw bytes, then the stored objects, taking
 * encryption facts and the catalog version from them before decryption. It then finishes the
 * document with the password: a catalog version found after opening replaces the stored one, and a
 * failure is kept as open_error. Both version parsers use version_prefix; parse_pdf_version
 * requires it to span the whole text, while header_version allows bytes after it.
 */
#include "parser/document_facts.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <variant>

#include "parser/document_decryption.h"
#include "pdf_crypto/security_handler.h"

namespace tressa::parser {
namespace {

using model::Object;

// The header mark is searched for only in the first 1024 bytes, so junk before %PDF- is tolerated
// up to that point.
constexpr size_t kHeaderWindow = 1024;
constexpr std::string_view kHeaderMark = "%PDF-";

// A version "major.minor" (one to three digits each) at the front of
// `text`, and the number of characters it takes.
struct VersionPrefix {
  PdfVersion version;
  size_t length = 0;
};

std::optional<VersionPrefix> version_prefix(std::string_view text) {
  int parts[2] = {0, 0};
  size_t at = 0;
  for (int part = 0; part < 2; ++part) {
    if (part == 1) {
      // For example, "1.7" gives {1, 7} with length 3, while "17" fails here for lack of a dot.
      if (at >= text.size() || text[at] != '.') return std::nullopt;
      ++at;
    }
    size_t digits = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++digits) {
      // A fourth digit rejects the whole version: "1.1234" fails rather than reading 1.123.
      if (digits == 3) return std::nullopt;
      parts[part] = parts[part] * 10 + (text[at] - '0');
    }
    if (digits == 0) return std::nullopt;
  }
  return VersionPrefix{PdfVersion{parts[0], parts[1]}, at};
}

const std::string* name_entry(const model::Dictionary& dict, std::string_view key) {
  const Object* value = dict.find(key);
  return value ? value->as_name() : nullptr;
}

std::optional<int64_t> integer_entry(const model::Dictionary& dict, std::string_view key) {
  const Object* value = dict.find(key);
  return value ? value->as_integer() : std::nullopt;
}

EncryptionMethod method_of(pdf_crypto::CryptMethod method) {
  switch (method) {
    case pdf_crypto::CryptMethod::Identity:
      return EncryptionMethod::Identity;
    case pdf_crypto::CryptMethod::Rc4:
      return EncryptionMethod::Rc4;
    case pdf_crypto::CryptMethod::AesV2:
      return EncryptionMethod::Aes128;
    case pdf_crypto::CryptMethod::AesV3:
      return EncryptionMethod::Aes256;
  }
  // This is reached only for a value outside the listed cases.
  return EncryptionMethod::Identity;
}

// What the entry says, as stored; the method and key length as the security
// handler reads them when it can.
EncryptionFacts encryption_facts(const PdfDoc& doc, const EncryptionEntry& entry) {
  EncryptionFacts facts;
  if (entry.dict) {
    if (const std::string* filter = name_entry(*entry.dict, "Filter")) facts.filter = *filter;
    facts.version = integer_entry(*entry.dict, "V");
    facts.revision = integer_entry(*entry.dict, "R");
    facts.key_bits = integer_entry(*entry.dict, "Length");
  }
  auto read = read_encryption(doc, entry);
  if (const auto* encryption = std::get_if<pdf_crypto::PdfEncryption>(&read)) {
    // The handler's key length is in bytes and overrides /Length as stored; for example, 16 bytes
    // gives 128 bits.
    facts.key_bits = static_cast<int64_t>(encryption->key_length) * 8;
    // The stream method is reported unless it is Identity, in which case the string method is
    // reported.
    facts.method = method_of(encryption->stream_method != pdf_crypto::CryptMethod::Identity
                                 ? encryption->stream_method
                                 : encryption->string_method);
  }
  return facts;
}

// The /Version of the catalog the trailer's /Root names.
std::optional<PdfVersion> catalog_version(const PdfDoc& doc) {
  const model::Dictionary* trailer = doc.trailer ? doc.trailer->as_dict() : nullptr;
  const model::Dictionary* catalog = trailer ? doc.get_dict(*trailer, "Root") : nullptr;
  const std::string* name = catalog ? doc.get_name(*catalog, "Version") : nullptr;
  return name ? parse_pdf_version(*name) : std::nullopt;
}

}  // namespace

std::optional<PdfVersion> parse_pdf_version(std::string_view text) {
  std::optional<VersionPrefix> prefix = version_prefix(text);
  // For example, "1.7" passes, while "1.7x" fails because the prefix stops short of the text.
  if (!prefix || prefix->length != text.size()) return std::nullopt;
  return prefix->version;
}

std::optional<PdfVersion> header_version(std::string_view bytes) {
  std::string_view window = bytes.substr(0, kHeaderWindow);
  const void* hit = memmem(window.data(), window.size(), kHeaderMark.data(), kHeaderMark.size());
  if (!hit) return std::nullopt;
  size_t at = static_cast<size_t>(static_cast<const char*>(hit) - window.data());
  // Digits must follow the mark directly, and anything after them is allowed, so "%PDF-1.4"
  // followed by a line end gives 1.4. The slice is taken from bytes, so the digits may run past
  // the window.
  std::optional<VersionPrefix> prefix = version_prefix(bytes.substr(at + kHeaderMark.size()));
  if (!prefix) return std::nullopt;
  return prefix->version;
}

std::string_view encryption_method_name(EncryptionMethod method) {
  switch (method) {
    case EncryptionMethod::Identity:
      return "Identity";
    case EncryptionMethod::Rc4:
      return "RC4";
    case EncryptionMethod::Aes128:
      return "AES-128";
    case EncryptionMethod::Aes256:
      return "AES-256";
  }
  return "Identity";
}

std::optional<PdfVersion> DocumentFacts::version() const {
  // The defaulted <=> compares major first and then minor, so header 1.4 and catalog 1.7 give 1.7.
  if (header_version && catalog_version) return std::max(*header_version, *catalog_version);
  return header_version ? header_version : catalog_version;
}

DocumentFacts read_document_facts(Parser parser, std::optional<std::string_view> password) {
  DocumentFacts facts;
  facts.header_version = header_version(parser.lexer().bytes());
  PdfDoc stored = parser.read_document();
  // These facts come from undecrypted objects, so they are present even when the password is
  // wrong.
  if (std::optional<EncryptionEntry> entry = find_encryption_entry(stored)) {
    facts.encryption = encryption_facts(stored, *entry);
  }
  // Names are never encrypted: a catalog stored as an object of its own
  // gives its version whether or not the document opens.
  facts.catalog_version = catalog_version(stored);
  // Both parser and stored are moved here, which is why every stored fact was taken beforehand.
  ParseResult opened = std::move(parser).finish_document(std::move(stored), password);
  if (const auto* doc = std::get_if<PdfDoc>(&opened)) {
    // Only a version actually found replaces the stored reading; an unreachable catalog keeps the
    // earlier value.
    if (std::optional<PdfVersion> version = catalog_version(*doc)) facts.catalog_version = version;
  } else {
    facts.open_error = std::get<ParseError>(std::move(opened));
  }
  return facts;
}

}  // namespace tressa::parser
