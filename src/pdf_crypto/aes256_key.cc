#include "pdf_crypto/aes256_key.h"

#include <cstdint>

#include "pdf_crypto/crypto_primitives.h"
#include "pdf_crypto/saslprep.h"

namespace tressa::pdf_crypto {

namespace {

constexpr size_t kHashLength = 32;
constexpr size_t kSaltLength = 8;
constexpr size_t kUserKeyLength = 48;  // hash, validation salt, key salt
// The revision 6 hash stops after round 64 once the last byte of the round's
// ciphertext is at most round - 32, so by round 32 + 255 at the latest.
constexpr int kMaxHashRounds = 32 + 255;

std::string cut(std::string_view password) {
  return std::string(password.substr(0, kAes256PasswordLimit));
}

// The iterated hash of revision 6 (PDF 2.0, algorithm 2.B): rounds of
// AES-128 over 64 copies of password, key and user key, each followed by the
// SHA-2 variant the ciphertext selects.
std::string revision6_hash(std::string_view password, std::string_view salt,
                           std::string_view user_key) {
  std::string k = sha256_string(std::string(password) + std::string(salt) + std::string(user_key));
  std::string k1;
  for (int round = 1; round <= kMaxHashRounds; ++round) {
    std::string block = std::string(password) + k + std::string(user_key);
    k1.clear();
    k1.reserve(block.size() * 64);
    for (int i = 0; i < 64; ++i) k1 += block;
    std::optional<std::string> e =
        aes_cbc_encrypt(std::string_view(k).substr(0, 16), std::string_view(k).substr(16, 16), k1);
    if (!e) break;  // unreachable: k1 is 64 copies, a multiple of 16 bytes
    // The first 16 bytes as a big-endian number, modulo 3; 256 is 1 mod 3.
    unsigned sum = 0;
    for (int i = 0; i < 16; ++i) sum += static_cast<uint8_t>((*e)[i]);
    switch (sum % 3) {
      case 0:
        k = sha256_string(*e);
        break;
      case 1:
        k = sha384_string(*e);
        break;
      default:
        k = sha512_string(*e);
        break;
    }
    if (round >= 64 && static_cast<uint8_t>(e->back()) <= round - 32) break;
  }
  return k.substr(0, kHashLength);
}

// The file key for a password already checked: the hash with the key salt
// decrypts the wrapped key.
std::optional<std::string> unwrap(int revision, std::string_view password, std::string_view stored,
                                  std::string_view wrapped, std::string_view user_key) {
  std::string intermediate = aes256_password_hash(
      revision, password, stored.substr(kHashLength + kSaltLength, kSaltLength), user_key);
  return aes_cbc_decrypt(intermediate, std::string(16, '\0'), wrapped.substr(0, kHashLength));
}

bool long_enough(const Aes256Strings& s) {
  return s.owner.size() >= kUserKeyLength && s.user.size() >= kUserKeyLength &&
         s.owner_wrapped.size() >= kHashLength && s.user_wrapped.size() >= kHashLength;
}

}  // namespace

std::vector<std::string> aes256_password_candidates(std::string_view password) {
  std::string raw = cut(password);
  std::optional<std::string> prepared = saslprep_utf8(password);
  if (!prepared) return {raw};
  std::string first = cut(*prepared);
  if (first == raw) return {raw};
  return {first, raw};
}

std::string aes256_password_hash(int revision, std::string_view password, std::string_view salt,
                                 std::string_view user_key) {
  if (revision == 5) {
    return sha256_string(std::string(password) + std::string(salt) + std::string(user_key));
  }
  return revision6_hash(password, salt, user_key);
}

std::optional<std::string> aes256_user_file_key(int revision, const Aes256Strings& strings,
                                                std::string_view password) {
  if (!long_enough(strings)) return std::nullopt;
  std::string_view u = strings.user;
  std::string hash = aes256_password_hash(revision, password, u.substr(kHashLength, kSaltLength),
                                          std::string_view());
  if (hash != u.substr(0, kHashLength)) return std::nullopt;
  return unwrap(revision, password, u, strings.user_wrapped, std::string_view());
}

std::optional<std::string> aes256_owner_file_key(int revision, const Aes256Strings& strings,
                                                 std::string_view password) {
  if (!long_enough(strings)) return std::nullopt;
  std::string_view o = strings.owner;
  std::string_view user_key = strings.user.substr(0, kUserKeyLength);
  std::string hash =
      aes256_password_hash(revision, password, o.substr(kHashLength, kSaltLength), user_key);
  if (hash != o.substr(0, kHashLength)) return std::nullopt;
  return unwrap(revision, password, o, strings.owner_wrapped, user_key);
}

PermsCheck check_perms(std::string_view file_key, std::string_view perms) {
  if (perms.size() < 16) return PermsCheck::Missing;
  std::optional<std::string> plain = aes256_ecb_decrypt_block(file_key, perms.substr(0, 16));
  if (!plain) return PermsCheck::Mismatch;
  return plain->substr(9, 3) == "adb" ? PermsCheck::Match : PermsCheck::Mismatch;
}

}  // namespace tressa::pdf_crypto
