// The errors of decryption: a wrong password, an encryption this system does
// not implement, or a malformed encryption dictionary. They are the only
// errors opening a document can fail with; the parser passes them on as its
// ParseError.
#ifndef TRESSA_PDF_CRYPTO_ENCRYPTION_ERROR_H_
#define TRESSA_PDF_CRYPTO_ENCRYPTION_ERROR_H_

#include <string>
#include <variant>

namespace tressa::pdf_crypto {

// Neither the user nor the owner password check accepts the password.
struct InvalidPassword {
  friend bool operator==(const InvalidPassword&, const InvalidPassword&) = default;
};
// An encryption dictionary this system does not implement.
struct UnsupportedEncryption {
  std::string message;
  friend bool operator==(const UnsupportedEncryption&, const UnsupportedEncryption&) = default;
};
// Encryption dictionary, /ID or key material missing or ill-formed.
struct MalformedEncryption {
  std::string message;
  friend bool operator==(const MalformedEncryption&, const MalformedEncryption&) = default;
};

using EncryptionError = std::variant<InvalidPassword, UnsupportedEncryption, MalformedEncryption>;

}  // namespace tressa::pdf_crypto

#endif  // TRESSA_PDF_CRYPTO_ENCRYPTION_ERROR_H_
