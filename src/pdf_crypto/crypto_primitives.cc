/*
 * Wraps Nettle's hash and cipher calls behind string-based functions: inputs are string views
 * reinterpreted as bytes, and outputs are new strings or arrays. The SHA-2 functions share
 * digest_of. Both AES-CBC entry points go through aes_cbc, which checks lengths, picks AES-128 or
 * AES-256 by key size and runs cbc_apply. The only failure reported is nullopt for a bad length.
 */
#include "pdf_crypto/crypto_primitives.h"

#include <algorithm>

#include <nettle/aes.h>
#include <nettle/arcfour.h>
#include <nettle/cbc.h>
#include <nettle/md5.h>
#include <nettle/sha2.h>

namespace tressa::pdf_crypto {

namespace {

// Byte views of string storage for the Nettle calls; the non-const overload writes into a string
// already sized to the output.
const uint8_t* bytes_of(std::string_view s) { return reinterpret_cast<const uint8_t*>(s.data()); }
uint8_t* bytes_of(std::string& s) { return reinterpret_cast<uint8_t*>(s.data()); }

// Ctx is the Nettle context type; sha384_string passes sha512_ctx together with the sha384
// functions.
template <typename Ctx, typename Init, typename Update, typename Digest>
std::string digest_of(std::string_view data, size_t size, Init init, Update update, Digest digest) {
  Ctx ctx;
  init(&ctx);
  update(&ctx, data.size(), bytes_of(data));
  std::string out(size, '\0');
  digest(&ctx, size, bytes_of(out));
  return out;
}

// A 24-byte key, an IV that is not 16 bytes, or data that is not a whole number of blocks (e.g. 20
// bytes) fails.
bool valid_cbc_lengths(std::string_view key, std::string_view iv, std::string_view data) {
  return (key.size() == AES128_KEY_SIZE || key.size() == AES256_KEY_SIZE) &&
         iv.size() == AES_BLOCK_SIZE && data.size() % AES_BLOCK_SIZE == 0;
}

// CBC over `input` with the cipher of `ctx`, encrypting or decrypting.
template <typename Ctx>
std::string cbc_apply(const Ctx& ctx, nettle_cipher_func* f, bool encrypt, std::string_view iv,
                      std::string_view input) {
  // Nettle updates the chain buffer block by block; it starts as a copy of the IV, which the
  // length check has made exactly 16 bytes, so the caller's IV is not written.
  uint8_t chain[AES_BLOCK_SIZE];
  std::copy(iv.begin(), iv.end(), chain);
  std::string out(input.size(), '\0');
  if (encrypt) {
    cbc_encrypt(&ctx, f, AES_BLOCK_SIZE, chain, input.size(), bytes_of(out), bytes_of(input));
  } else {
    cbc_decrypt(&ctx, f, AES_BLOCK_SIZE, chain, input.size(), bytes_of(out), bytes_of(input));
  }
  return out;
}

std::optional<std::string> aes_cbc(bool encrypt, std::string_view key, std::string_view iv,
                                   std::string_view input) {
  if (!valid_cbc_lengths(key, iv, input)) return std::nullopt;
  // Key size alone chooses the cipher; after the length check only 16 or 32 remain.
  if (key.size() == AES128_KEY_SIZE) {
    aes128_ctx ctx;
    if (encrypt) {
      aes128_set_encrypt_key(&ctx, bytes_of(key));
      return cbc_apply(ctx, reinterpret_cast<nettle_cipher_func*>(aes128_encrypt), true, iv, input);
    }
    // Decryption needs the decrypt key schedule, which differs from the encrypt one.
    aes128_set_decrypt_key(&ctx, bytes_of(key));
    return cbc_apply(ctx, reinterpret_cast<nettle_cipher_func*>(aes128_decrypt), false, iv, input);
  }
  aes256_ctx ctx;
  if (encrypt) {
    aes256_set_encrypt_key(&ctx, bytes_of(key));
    return cbc_apply(ctx, reinterpret_cast<nettle_cipher_func*>(aes256_encrypt), true, iv, input);
  }
  aes256_set_decrypt_key(&ctx, bytes_of(key));
  return cbc_apply(ctx, reinterpret_cast<nettle_cipher_func*>(aes256_decrypt), false, iv, input);
}

}  // namespace

std::array<uint8_t, 16> md5_sum(std::string_view data) {
  md5_ctx ctx;
  md5_init(&ctx);
  md5_update(&ctx, data.size(), bytes_of(data));
  std::array<uint8_t, 16> digest;
  md5_digest(&ctx, digest.size(), digest.data());
  return digest;
}

std::string md5_string(std::string_view data) {
  std::array<uint8_t, 16> digest = md5_sum(data);
  return std::string(reinterpret_cast<const char*>(digest.data()), digest.size());
}

std::string sha256_string(std::string_view data) {
  return digest_of<sha256_ctx>(data, SHA256_DIGEST_SIZE, sha256_init, sha256_update, sha256_digest);
}

std::string sha384_string(std::string_view data) {
  return digest_of<sha512_ctx>(data, SHA384_DIGEST_SIZE, sha384_init, sha384_update, sha384_digest);
}

std::string sha512_string(std::string_view data) {
  return digest_of<sha512_ctx>(data, SHA512_DIGEST_SIZE, sha512_init, sha512_update, sha512_digest);
}

void rc4_apply(std::string_view key, std::string& data) {
  // An empty key, a key longer than Nettle's maximum, or empty data leaves data unchanged and
  // reports no error.
  if (key.empty() || key.size() > ARCFOUR_MAX_KEY_SIZE || data.empty()) return;
  arcfour_ctx ctx;
  arcfour_set_key(&ctx, key.size(), bytes_of(key));
  arcfour_crypt(&ctx, data.size(), bytes_of(data), bytes_of(data));
}

std::optional<std::string> aes_cbc_decrypt(std::string_view key, std::string_view iv,
                                           std::string_view ciphertext) {
  return aes_cbc(false, key, iv, ciphertext);
}

std::optional<std::string> aes_cbc_encrypt(std::string_view key, std::string_view iv,
                                           std::string_view plaintext) {
  return aes_cbc(true, key, iv, plaintext);
}

std::optional<std::string> aes256_ecb_decrypt_block(std::string_view key, std::string_view block) {
  // Only exact sizes pass: a 32-byte key and one 16-byte block; no chaining or IV is involved.
  if (key.size() != AES256_KEY_SIZE || block.size() != AES_BLOCK_SIZE) return std::nullopt;
  aes256_ctx ctx;
  aes256_set_decrypt_key(&ctx, bytes_of(key));
  std::string out(AES_BLOCK_SIZE, '\0');
  aes256_decrypt(&ctx, AES_BLOCK_SIZE, bytes_of(out), bytes_of(block));
  return out;
}

}  // namespace tressa::pdf_crypto
