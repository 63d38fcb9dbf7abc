/*
 * Finds the trailer's /Encrypt entry, reads the handler's parameters from it together with the
 * first /ID string, derives the file key from the password, and then decrypts each indirect object
 * in place. A missing /Encrypt means nothing is done. An /Encrypt that does not lead to a
 * dictionary yields an entry with a null dict, which read_encryption rejects. Decryption stops at
 * the first object that fails.
 */
#include "parser/document_decryption.h"

#include <string>
#include <variant>

#include "parser/object_decryption.h"
#include "pdf_crypto/security_handler.h"

namespace tressa::parser {
namespace {

using model::Object;

// Wraps a message as a MalformedEncryption error so that each check can return it directly as the
// variant.
ParseError malformed(const char* message) { return MalformedEncryption{message}; }

// The first string of the trailer's /ID.
std::variant<std::string_view, ParseError> first_file_id(const PdfDoc& doc,
                                                         const model::Dictionary& trailer) {
  if (!trailer.find("ID")) return malformed("encrypted file is missing /ID");
  const model::Array* array = doc.get_array(trailer, "ID");
  if (!array) return malformed("/ID is not an array");
  if (array->empty()) return malformed("/ID is empty");
  const std::string* bytes = doc.get_string(*array, 0);
  if (!bytes) return malformed("first /ID entry is not a string");
  return std::string_view(*bytes);
}

}  // namespace

std::optional<EncryptionEntry> find_encryption_entry(const PdfDoc& doc) {
  const model::Dictionary* trailer = doc.trailer ? doc.trailer->as_dict() : nullptr;
  const Object* encrypt = trailer ? trailer->find("Encrypt") : nullptr;
  if (!encrypt) return std::nullopt;
  EncryptionEntry entry;
  // A direct /Encrypt dictionary leaves id empty, so no object is skipped during decryption.
  if (const auto* ref = encrypt->as_reference()) entry.id = ref->id();
  // dict stays null when /Encrypt does not lead to a dictionary; read_encryption reports that
  // case.
  entry.dict = doc.get_dict(*trailer, "Encrypt");
  return entry;
}

std::variant<pdf_crypto::PdfEncryption, ParseError> read_encryption(const PdfDoc& doc,
                                                                    const EncryptionEntry& entry) {
  if (!entry.dict) return malformed("/Encrypt is not a dictionary");
  // The trailer is a dictionary: find_encryption_entry found /Encrypt in it.
  const model::Dictionary& trailer = *doc.trailer->as_dict();
  // A missing or damaged /ID matters only up to revision 4: the AES-256
  // revisions derive their key without it.
  auto file_id = first_file_id(doc, trailer);
  const auto* id_error = std::get_if<ParseError>(&file_id);
  std::string_view id = id_error ? std::string_view() : std::get<std::string_view>(file_id);
  auto encryption = pdf_crypto::PdfEncryption::from_dict(*entry.dict, entry.id, id);
  auto* enc = std::get_if<pdf_crypto::PdfEncryption>(&encryption);
  // The /ID error wins when from_dict also failed or reports revision 4 or below. Revision 5 and
  // above keep the parameters that were read with an empty id.
  if (id_error && (enc == nullptr || enc->revision < 5)) return *id_error;
  return encryption;
}

std::optional<ParseError> decrypt_document(PdfDoc& doc, std::optional<std::string_view> password) {
  const std::optional<EncryptionEntry> entry = find_encryption_entry(doc);
  if (!entry) return std::nullopt;
  auto encryption = read_encryption(doc, *entry);
  if (auto* error = std::get_if<ParseError>(&encryption)) return *error;
  const auto& enc = std::get<pdf_crypto::PdfEncryption>(encryption);

  // Objects are touched only after the key is obtained, so a wrong password leaves every object as
  // stored.
  auto key = enc.authenticate(password);
  if (auto* error = std::get_if<ParseError>(&key)) return *error;
  const std::string& file_key = std::get<std::string>(key);

  for (auto& [id, object] : doc.objects) {
    // Strings in the encryption dictionary are not encrypted, so decrypting it would garble the
    // parameters just read.
    if (entry->id && id == *entry->id) continue;
    // The number and generation select the per-object key. On error, the objects handled earlier
    // stay decrypted and the rest stay as stored.
    if (auto error = decrypt_object_value(object, id.number, id.generation, enc, file_key)) {
      return error;
    }
  }
  return std::nullopt;
}

}  // namespace tressa::parser
