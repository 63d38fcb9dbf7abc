// The Standard security handler (revisions 2 to 4 with RC4 and AES-128,
// revisions 5 and 6 with AES-256): reads an encryption dictionary, turns a
// password into the file key and decrypts the strings and stream data of one
// object.
#ifndef TRESSA_PDF_CRYPTO_SECURITY_HANDLER_H_
#define TRESSA_PDF_CRYPTO_SECURITY_HANDLER_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "model/object.h"
#include "pdf_crypto/crypto_primitives.h"
#include "pdf_crypto/encryption_error.h"

namespace tressa::pdf_crypto {

enum class CryptMethod : uint8_t { Identity = 0, Rc4 = 1, AesV2 = 2, AesV3 = 3 };

// The parameters of one encrypted document, read from its encryption
// dictionary and first file identifier.
struct PdfEncryption {
  int32_t revision = 0;       // /R: 2 to 6
  std::string owner;          // /O as stored: at least 32 bytes, 48 from revision 5
  std::string user;           // /U as stored: at least 16 bytes, 48 from revision 5
  std::string owner_wrapped;  // /OE (revisions 5 and 6), at least 32 bytes
  std::string user_wrapped;   // /UE (revisions 5 and 6), at least 32 bytes
  std::string perms;          // /Perms (revisions 5 and 6) as stored; may be empty
  int32_t permissions = 0;    // /P
  // First element of the trailer's /ID; not empty up to revision 4, unused
  // from revision 5.
  std::string file_id;
  size_t key_length = 0;         // file key length in bytes: 1 to 16, 32 from revision 5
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
  //
  // From revision 5 the password is UTF-8, prepared with SASLprep and cut to
  // 127 bytes; the raw bytes are tried too when preparation changes them. The
  // key is then checked against /Perms, but a mismatch (or a missing /Perms)
  // does not refuse the file: the /U or /O hash has already proved the
  // password, and /Perms only guards permissions that are not enforced here.
  // When several checks accept the password, a key /Perms confirms wins.
  std::variant<std::string, EncryptionError> authenticate(
      std::optional<std::string_view> password) const;

  // The file key when `password` is the owner password. The owner key's 50
  // MD5 rounds hash the first key-length bytes of the digest, or the whole
  // digest when `whole_digest_rounds`.
  std::optional<std::string> try_owner_password(std::string_view password,
                                                bool whole_digest_rounds) const;

  // authenticate for revisions 5 and 6.
  std::variant<std::string, EncryptionError> authenticate_aes256(std::string_view password) const;

  // The file key a user password gives (whether or not it is the right one);
  // revisions 2 to 4.
  std::string derive_file_key(std::string_view password) const;

  // True when `key` reproduces the stored user string.
  bool validates_user_key(std::string_view key) const;

  // The key of one object: MD5 of the file key, number, generation (and the
  // AES salt), cut to min(key length + 5, 16) bytes.
  std::string object_key(std::string_view file_key, uint32_t number, uint16_t generation,
                         bool aes) const;

  // Decrypts one string or stream body of object (number, generation). AESV3
  // data is decrypted with the file key itself.
  std::variant<std::string, EncryptionError> decrypt_bytes(CryptMethod method,
                                                           std::string_view file_key,
                                                           uint32_t number, uint16_t generation,
                                                           std::string_view data) const;
};

// The method of the crypt filter `filter_name` in the /CF dictionary
// `crypt_filters` (nullptr when the encryption dictionary has none), for an
// encryption dictionary of version `version`: AESV3 belongs to version 5, and
// version 5 has no other method than AESV3 and Identity.
std::variant<CryptMethod, EncryptionError> resolve_crypt_method(
    std::string_view filter_name, const model::Dictionary* crypt_filters, int version);

}  // namespace tressa::pdf_crypto

#endif  // TRESSA_PDF_CRYPTO_SECURITY_HANDLER_H_
