// The Standard security handler (revisions 2 to 4, RC4 and AES-128): reads an
// encryption dictionary, turns a password into the file key and decrypts the
// strings and stream data of one object.
#ifndef TRESSA_PDF_CRYPTO_SECURITY_HANDLER_H_
#define TRESSA_PDF_CRYPTO_SECURITY_HANDLER_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "model/object.h"
#include "pdf_crypto/encryption_error.h"
#include "pdf_crypto/crypto_primitives.h"

namespace tressa::pdf_crypto {

enum class CryptMethod : uint8_t { Identity = 0, Rc4 = 1, AesV2 = 2 };

// The parameters of one encrypted document, read from its encryption
// dictionary and first file identifier.
struct PdfEncryption {
  int32_t revision = 0;          // /R: 2, 3 or 4
  std::string owner;             // /O as stored, at least 32 bytes
  std::string user;              // /U as stored, at least 16 bytes
  int32_t permissions = 0;       // /P
  std::string file_id;           // first element of the trailer's /ID, not empty
  size_t key_length = 0;         // file key length in bytes, 1 to 16
  bool encrypt_metadata = true;  // /EncryptMetadata
  CryptMethod stream_method = CryptMethod::Rc4;
  CryptMethod string_method = CryptMethod::Rc4;
  // Set when the trailer's /Encrypt was a reference; that object is never
  // decrypted.
  std::optional<model::ObjectId> dict_id;

  // Reads and checks an encryption dictionary; the first failing check is
  // returned.
  static std::variant<PdfEncryption, EncryptionError> from_dict(
      const model::Dictionary& dict, std::optional<model::ObjectId> dict_id,
      std::string_view file_id);

  // The file key for `password` (absent means empty), tried first as the user
  // password and then as the owner password; InvalidPassword when neither
  // accepts it.
  std::variant<std::string, EncryptionError> authenticate(
      std::optional<std::string_view> password) const;

  // The file key when `password` is the owner password. The owner key's 50
  // MD5 rounds hash the first key-length bytes of the digest, or the whole
  // digest when `whole_digest_rounds`.
  std::optional<std::string> try_owner_password(std::string_view password,
                                                bool whole_digest_rounds) const;

  // The file key a user password gives (whether or not it is the right one).
  std::string derive_file_key(std::string_view password) const;

  // True when `key` reproduces the stored user string.
  bool validates_user_key(std::string_view key) const;

  // The key of one object: MD5 of the file key, number, generation (and the
  // AES salt), cut to min(key length + 5, 16) bytes.
  std::string object_key(std::string_view file_key, uint32_t number, uint16_t generation,
                         bool aes) const;

  // Decrypts one string or stream body of object (number, generation).
  std::variant<std::string, EncryptionError> decrypt_bytes(CryptMethod method,
                                                              std::string_view file_key,
                                                              uint32_t number, uint16_t generation,
                                                              std::string_view data) const;
};

// The method of the crypt filter `filter_name` in the /CF dictionary
// `crypt_filters` (nullptr when the encryption dictionary has none).
std::variant<CryptMethod, EncryptionError> resolve_crypt_method(
    std::string_view filter_name, const model::Dictionary* crypt_filters);

}  // namespace tressa::pdf_crypto

#endif  // TRESSA_PDF_CRYPTO_SECURITY_HANDLER_H_
