// Cryptographic primitives of the security handler: MD5, RC4 and AES-128 in
// CBC mode, all thin wrappers over Nettle.
#ifndef TRESSA_PDF_CRYPTO_CRYPTO_PRIMITIVES_H_
#define TRESSA_PDF_CRYPTO_CRYPTO_PRIMITIVES_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tressa::pdf_crypto {

// The 16-byte MD5 digest of `data`.
std::array<uint8_t, 16> md5_sum(std::string_view data);

// The same digest as a 16-byte string.
std::string md5_string(std::string_view data);

// RC4 with `key` (1 to 256 bytes) over `data`, in place. Encryption and
// decryption are the same operation. An empty key leaves `data` unchanged.
void rc4_apply(std::string_view key, std::string& data);

// AES-128 in CBC mode: decrypts `ciphertext` (a multiple of 16 bytes) with a
// 16-byte key and a 16-byte initialisation vector. No padding is removed.
// nullopt when a length is wrong.
std::optional<std::string> aes128_cbc_decrypt(std::string_view key, std::string_view iv,
                                              std::string_view ciphertext);

}  // namespace tressa::pdf_crypto

#endif  // TRESSA_PDF_CRYPTO_CRYPTO_PRIMITIVES_H_
