// Key material of the Standard security handler's AES-256 revisions (5 and
// 6): password preparation, the salted password hash, the user and owner
// password checks that unwrap the file key from /UE or /OE, and the check of
// /Perms against that key.
#ifndef TRESSA_PDF_CRYPTO_AES256_KEY_H_
#define TRESSA_PDF_CRYPTO_AES256_KEY_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tressa::pdf_crypto {

// Longest password the AES-256 revisions hash, in bytes.
inline constexpr size_t kAes256PasswordLimit = 127;

// The byte strings tried for `password`, each cut to 127 bytes: first its
// SASLprep form (the raw bytes when preparation fails), then the raw bytes
// when they differ, since some writers hash the password unprepared.
std::vector<std::string> aes256_password_candidates(std::string_view password);

// The 32-byte hash of a prepared password with an 8-byte `salt` and
// `user_key` (the first 48 bytes of /U in the owner checks, empty in the user
// checks): one SHA-256 for revision 5, the iterated SHA-256/384/512 hash for
// revision 6.
std::string aes256_password_hash(int revision, std::string_view password, std::string_view salt,
                                 std::string_view user_key);

// The stored strings of an AES-256 encryption dictionary.
struct Aes256Strings {
  std::string_view owner;          // /O, at least 48 bytes
  std::string_view user;           // /U, at least 48 bytes
  std::string_view owner_wrapped;  // /OE, at least 32 bytes
  std::string_view user_wrapped;   // /UE, at least 32 bytes
};

// The 32-byte file key when `password` (already prepared) is the user
// password, or the owner password; nullopt when it is not (or a stored
// string is too short).
std::optional<std::string> aes256_user_file_key(int revision, const Aes256Strings& strings,
                                                std::string_view password);
std::optional<std::string> aes256_owner_file_key(int revision, const Aes256Strings& strings,
                                                 std::string_view password);

// Whether /Perms decrypts under `file_key` to its fixed marker ("adb" at
// bytes 9 to 11). Missing when /Perms is shorter than 16 bytes.
enum class PermsCheck { Match, Mismatch, Missing };
PermsCheck check_perms(std::string_view file_key, std::string_view perms);

}  // namespace tressa::pdf_crypto

#endif  // TRESSA_PDF_CRYPTO_AES256_KEY_H_
