#include "pdf_crypto/crypto_primitives.h"

#include <algorithm>

#include <nettle/aes.h>
#include <nettle/arcfour.h>
#include <nettle/cbc.h>
#include <nettle/md5.h>

namespace tressa::pdf_crypto {

namespace {

const uint8_t* bytes_of(std::string_view s) { return reinterpret_cast<const uint8_t*>(s.data()); }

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

void rc4_apply(std::string_view key, std::string& data) {
  if (key.empty() || key.size() > ARCFOUR_MAX_KEY_SIZE || data.empty()) return;
  arcfour_ctx ctx;
  arcfour_set_key(&ctx, key.size(), bytes_of(key));
  auto* p = reinterpret_cast<uint8_t*>(data.data());
  arcfour_crypt(&ctx, data.size(), p, p);
}

std::optional<std::string> aes128_cbc_decrypt(std::string_view key, std::string_view iv,
                                              std::string_view ciphertext) {
  if (key.size() != AES128_KEY_SIZE || iv.size() != AES_BLOCK_SIZE ||
      ciphertext.size() % AES_BLOCK_SIZE != 0) {
    return std::nullopt;
  }
  aes128_ctx ctx;
  aes128_set_decrypt_key(&ctx, bytes_of(key));
  uint8_t chain[AES_BLOCK_SIZE];
  std::copy(iv.begin(), iv.end(), chain);
  std::string plain(ciphertext.size(), '\0');
  cbc_decrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(aes128_decrypt), AES_BLOCK_SIZE, chain,
              ciphertext.size(), reinterpret_cast<uint8_t*>(plain.data()), bytes_of(ciphertext));
  return plain;
}

}  // namespace tressa::pdf_crypto
