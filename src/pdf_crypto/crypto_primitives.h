// Cryptographic primitives of the security handler: MD5, SHA-256/384/512,
// RC4 and AES (128 and 256-bit keys, CBC and single-block ECB), all thin
// wrappers over Nettle.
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

// SHA-2 digests as strings of 32, 48 and 64 bytes.
std::string sha256_string(std::string_view data);
std::string sha384_string(std::string_view data);
std::string sha512_string(std::string_view data);

// RC4 with `key` (1 to 256 bytes) over `data`, in place. Encryption and
// decryption are the same operation. An empty key leaves `data` unchanged.
void rc4_apply(std::string_view key, std::string& data);

// AES in CBC mode with a 16-byte (AES-128) or 32-byte (AES-256) key and a
// 16-byte initialisation vector, over a multiple of 16 bytes. No padding is
// added or removed. nullopt when a length is wrong.
std::optional<std::string> aes_cbc_decrypt(std::string_view key, std::string_view iv,
                                           std::string_view ciphertext);
std::optional<std::string> aes_cbc_encrypt(std::string_view key, std::string_view iv,
                                           std::string_view plaintext);

// AES-256 decryption of one 16-byte block (ECB) with a 32-byte key; nullopt
// when a length is wrong.
std::optional<std::string> aes256_ecb_decrypt_block(std::string_view key, std::string_view block);

}  // namespace tressa::pdf_crypto

#endif  // TRESSA_PDF_CRYPTO_CRYPTO_PRIMITIVES_H_
