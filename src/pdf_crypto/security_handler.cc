/*
 * Implements the Standard security handler's key handling for revisions 2 to 6.
 * PdfEncryption::from_dict validates an encryption dictionary and stores its strings, numbers and
 * crypt methods. authenticate then turns a password into the file key, through the MD5/RC4
 * derivation for revisions 2 to 4 or the AES-256 helpers for 5 and 6. decrypt_bytes combines that
 * file key with an object's number and generation to decrypt one string or stream. Errors at each
 * stage come back as an EncryptionError inside the returned variant.
 */
#include "pdf_crypto/security_handler.h"

#include <algorithm>
#include <limits>

#include "pdf_crypto/aes256_key.h"

namespace tressa::pdf_crypto {

namespace {

// The password padding string of the standard security handler.
constexpr char kPadding[33] =
    "\x28\xBF\x4E\x5E\x4E\x75\x8A\x41\x64\x00\x4E\x56\xFF\xFA\x01\x08"
    "\x2E\x2E\x00\xB6\xD0\x68\x3E\x80\x2F\x0C\xA9\xFE\x64\x53\x69\x7A";
// The length is given explicitly so that a zero byte in the table does not end the view.
constexpr std::string_view kPaddingView(kPadding, 32);

// Appended to the object key material of AES-encrypted objects.
constexpr std::string_view kAesSalt("\x73\x41\x6C\x54", 4);

EncryptionError malformed(std::string message) { return MalformedEncryption{std::move(message)}; }
EncryptionError unsupported(std::string message) {
  return UnsupportedEncryption{std::move(message)};
}

// The first 32 bytes of the password, completed from the padding string.
std::string padded_password(std::string_view password) {
  // A password of 32 bytes or more is cut to 32 and takes no padding; a 5-byte password is
  // followed by the first 27 padding bytes.
  std::string padded(password.substr(0, 32));
  padded.append(kPaddingView.substr(0, 32 - padded.size()));
  return padded;
}

// Low byte first, so value 0x010203 with 3 bytes appends 03 02 01.
void append_le(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Replaces `digest` 50 times by the MD5 of its first `n` bytes.
void rehash_50_times(std::string& digest, size_t n) {
  // With n the key length, e.g. 5 for a 40-bit key, each round hashes only the first 5 bytes of
  // the previous 16-byte digest.
  for (int i = 0; i < 50; ++i) digest = md5_string(std::string_view(digest).substr(0, n));
}

// XORs every byte of the key with i, giving the per-pass keys of the revision 3 and later RC4
// loops.
std::string xor_key(std::string_view key, uint8_t i) {
  std::string out(key);
  for (char& c : out) c = static_cast<char>(static_cast<uint8_t>(c) ^ i);
  return out;
}

// Keeps the low 32 bits and reads them as signed, so 4294967292 becomes -4.
int32_t low_32_signed(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// Removes PKCS#7 padding; false when it is malformed.
bool strip_pkcs7(std::string& plain) {
  if (plain.empty()) return false;
  uint8_t n = static_cast<uint8_t>(plain.back());
  // The last byte gives the pad length, which must be 1 to 16 and fit in the text; every pad byte
  // must equal it.
  if (n < 1 || n > 16 || n > plain.size()) return false;
  for (size_t i = plain.size() - n; i < plain.size(); ++i) {
    if (static_cast<uint8_t>(plain[i]) != n) return false;
  }
  plain.erase(plain.end() - n, plain.end());
  return true;
}

// AES-CBC data as stored: a 16-byte initialisation vector, then the
// ciphertext with PKCS#7 padding. `label` names the method in errors.
std::variant<std::string, EncryptionError> decrypt_aes_data(std::string_view key,
                                                            std::string_view data,
                                                            const std::string& label) {
  if (data.size() < 16) return malformed(label + " payload is missing IV");
  // At least one ciphertext block must follow the IV, since PKCS#7 always adds 1 to 16 bytes; 32
  // bytes hold an IV and one block.
  if (data.size() % 16 != 0 || data.size() == 16) return malformed("invalid " + label + " padding");
  std::optional<std::string> plain = aes_cbc_decrypt(key, data.substr(0, 16), data.substr(16));
  if (!plain || !strip_pkcs7(*plain)) return malformed("invalid " + label + " padding");
  return std::move(*plain);
}

// A string entry of the dictionary, or nullptr.
const std::string* string_entry(const model::Dictionary& dict, std::string_view key) {
  // Looks up the entry directly without following references, so a Reference value counts as
  // absent.
  const model::Object* o = dict.find(key);
  return o ? o->as_string() : nullptr;
}

// Reads /OE, /UE and /Perms of a revision 5 or 6 dictionary into `enc`.
std::optional<EncryptionError> read_wrapped_keys(const model::Dictionary& dict,
                                                 PdfEncryption& enc) {
  const std::string* oe = string_entry(dict, "OE");
  if (oe == nullptr) return malformed("missing /OE");
  const std::string* ue = string_entry(dict, "UE");
  if (ue == nullptr) return malformed("missing /UE");
  // Only the first 32 bytes of each are used later, so longer strings are accepted.
  if (oe->size() < 32 || ue->size() < 32) return malformed("unexpected /OE or /UE length");
  enc.owner_wrapped = *oe;
  enc.user_wrapped = *ue;
  // A damaged or missing /Perms is tolerated: authenticate explains why.
  if (const std::string* perms = string_entry(dict, "Perms")) enc.perms = *perms;
  return std::nullopt;
}

// Reads /StmF, /StrF and /CF of a version 4 or 5 dictionary into `enc`.
std::optional<EncryptionError> read_crypt_filters(const model::Dictionary& dict, int version,
                                                  int64_t length_bits, PdfEncryption& enc) {
  const model::Dictionary* cf = nullptr;
  if (const model::Object* o = dict.find("CF")) cf = o->as_dict();
  // An absent or non-Name /StmF or /StrF defaults to Identity.
  auto filter_name = [&](std::string_view key) -> std::string_view {
    const model::Object* o = dict.find(key);
    const std::string* name = o ? o->as_name() : nullptr;
    return name ? std::string_view(*name) : std::string_view("Identity");
  };
  auto stream = resolve_crypt_method(filter_name("StmF"), cf, version);
  if (auto* e = std::get_if<EncryptionError>(&stream)) return *e;
  auto string = resolve_crypt_method(filter_name("StrF"), cf, version);
  if (auto* e = std::get_if<EncryptionError>(&string)) return *e;
  enc.stream_method = std::get<CryptMethod>(stream);
  enc.string_method = std::get<CryptMethod>(string);
  // AESV2 is allowed only with 128-bit keys; an RC4 filter keeps whatever length /Length gave.
  bool aes = enc.stream_method == CryptMethod::AesV2 || enc.string_method == CryptMethod::AesV2;
  if (aes && length_bits != 128) return malformed("AESV2 requires 128-bit key length");
  return std::nullopt;
}

}  // namespace

std::variant<CryptMethod, EncryptionError> resolve_crypt_method(
    std::string_view filter_name, const model::Dictionary* crypt_filters, int version) {
  // Identity needs no /CF lookup, so it works even when /CF is absent.
  if (filter_name == "Identity") return CryptMethod::Identity;
  if (crypt_filters == nullptr) return malformed("missing /CF dictionary");
  const model::Object* entry = crypt_filters->find(filter_name);
  const model::Dictionary* filter = entry ? entry->as_dict() : nullptr;
  if (filter == nullptr) return malformed("missing /CF entry " + std::string(filter_name));
  const model::Object* cfm = filter->find("CFM");
  const std::string* method = cfm ? cfm->as_name() : nullptr;
  // A filter with no /CFM Name, or with /CFM /None, decrypts nothing.
  if (method == nullptr || *method == "None") return CryptMethod::Identity;
  // Version 5 accepts only AESV3; lower versions accept V2 (RC4) and AESV2, and any other pairing
  // falls through to unsupported.
  if (version == 5) {
    if (*method == "AESV3") return CryptMethod::AesV3;
  } else {
    if (*method == "V2") return CryptMethod::Rc4;
    if (*method == "AESV2") return CryptMethod::AesV2;
  }
  return unsupported("crypt filter method " + *method);
}

std::variant<PdfEncryption, EncryptionError> PdfEncryption::from_dict(
    const model::Dictionary& dict, std::optional<model::ObjectId> dict_id,
    std::string_view file_id) {
  auto get = [&](std::string_view key) -> const model::Object* { return dict.find(key); };
  PdfEncryption enc;
  enc.dict_id = dict_id;

  const model::Object* filter = get("Filter");
  if (filter == nullptr || !filter->as_name()) return malformed("missing /Filter");
  if (*filter->as_name() != "Standard")
    return unsupported("security handler " + *filter->as_name());

  const model::Object* r = get("R");
  if (r == nullptr || !r->as_integer()) return malformed("missing /R");
  enc.revision = low_32_signed(*r->as_integer());
  // Revisions outside 2 to 6 are reported as unsupported, not as malformed.
  if (enc.revision < 2 || enc.revision > 6) {
    return unsupported("Standard handler revision R=" + std::to_string(enc.revision));
  }
  const bool aes256 = enc.revision >= 5;

  const model::Object* v_obj = get("V");
  // A missing or non-integer /V becomes 0, which the next check refuses as unsupported.
  int32_t v = v_obj && v_obj->as_integer() ? low_32_signed(*v_obj->as_integer()) : 0;
  if (v != 1 && v != 2 && v != 4 && v != 5) {
    return unsupported("encryption version V=" + std::to_string(v));
  }
  // Version 5 and revisions 5 and 6 come together: the revision's key
  // derivation makes a 256-bit key that only version 5's AESV3 uses.
  if ((v == 5) != aes256) {
    return unsupported("encryption version V=" + std::to_string(v) +
                       " with revision R=" + std::to_string(enc.revision));
  }

  const model::Object* o = get("O");
  if (o == nullptr || !o->as_string()) return malformed("missing /O");
  const model::Object* u = get("U");
  if (u == nullptr || !u->as_string()) return malformed("missing /U");
  enc.owner = *o->as_string();
  enc.user = *u->as_string();
  // From revision 5, /O and /U hold a 32-byte hash and two 8-byte salts.
  if (enc.owner.size() < (aes256 ? 48u : 32u) || enc.user.size() < (aes256 ? 48u : 16u)) {
    return malformed("unexpected /O or /U length");
  }
  if (aes256) {
    if (auto error = read_wrapped_keys(dict, enc)) return *error;
  }

  const model::Object* p = get("P");
  if (p == nullptr || !p->as_integer()) return malformed("missing /P");
  int64_t p_value = *p->as_integer();
  // Some writers store the permission bits as an unsigned 32-bit number
  // (4294967292 for -4); the key derivation uses the same four bytes either way.
  if (p_value < std::numeric_limits<int32_t>::min() ||
      p_value > std::numeric_limits<uint32_t>::max()) {
    return malformed("invalid /P value");
  }
  enc.permissions = static_cast<int32_t>(static_cast<uint32_t>(p_value));

  // The AES-256 key derivation does not use the file identifier.
  if (file_id.empty() && !aes256) return malformed("missing file identifier (/ID)");
  enc.file_id = std::string(file_id);

  // Version 5's key is always 256 bits, whatever /Length says.
  const model::Object* length = get("Length");
  // Defaults when /Length is absent or not an integer: 40 bits for revision 2 and 128 for 3 and 4;
  // for 5 and 6 the length is fixed at 256.
  int64_t bits = aes256 ? 256 : enc.revision == 2 ? 40 : 128;
  if (!aes256) {
    if (length && length->as_integer()) bits = *length->as_integer();
    if (bits <= 0 || bits % 8 != 0) return malformed("invalid /Length");
    if (bits > 128) return malformed("unsupported key length for R2-R4");
  }
  // Version 1 always uses a 5-byte key; otherwise the length is bits / 8, so /Length 128 gives 16
  // bytes.
  enc.key_length = v == 1 ? 5 : static_cast<size_t>(bits / 8);

  const model::Object* meta = get("EncryptMetadata");
  // Only an explicit boolean false turns metadata encryption off.
  enc.encrypt_metadata = meta && meta->as_bool() ? *meta->as_bool() : true;

  // RC4 for versions 1 and 2, which have no crypt filters; for versions 4 and 5 these are replaced
  // from /StmF and /StrF.
  enc.stream_method = CryptMethod::Rc4;
  enc.string_method = CryptMethod::Rc4;
  if (v == 4 || v == 5) {
    if (auto error = read_crypt_filters(dict, v, bits, enc)) return *error;
  }
  return enc;
}

std::string PdfEncryption::derive_file_key(std::string_view password) const {
  std::string input = padded_password(password);
  input += owner;
  // The four permission bytes, low byte first, whatever sign /P had.
  append_le(input, static_cast<uint32_t>(permissions), 4);
  input += file_id;
  // Only from revision 4, and only when /EncryptMetadata is false, are four 0xFF bytes added
  // before hashing.
  if (revision >= 4 && !encrypt_metadata) input.append(4, '\xFF');
  std::string digest = md5_string(input);
  // From revision 3 there are 50 extra MD5 rounds over the first key_length bytes; revision 2 uses
  // a single MD5.
  if (revision >= 3) rehash_50_times(digest, key_length);
  return digest.substr(0, key_length);
}

bool PdfEncryption::validates_user_key(std::string_view key) const {
  if (revision == 2) {
    // Revision 2 compares all 32 bytes of /U with the padding string RC4-encrypted under the key.
    if (user.size() < 32) return false;
    std::string check(kPaddingView);
    rc4_apply(key, check);
    return std::string_view(user).substr(0, 32) == check;
  }
  if (user.size() < 16) return false;
  // Revisions 3 and 4: the MD5 of padding plus file identifier, then 20 RC4 passes with the key
  // XORed with 0 to 19; only the first 16 bytes of /U are compared.
  std::string check = md5_string(std::string(kPaddingView) + file_id);
  rc4_apply(key, check);
  for (uint8_t i = 1; i <= 19; ++i) rc4_apply(xor_key(key, i), check);
  return std::string_view(user).substr(0, 16) == check;
}

std::variant<std::string, EncryptionError> PdfEncryption::authenticate(
    std::optional<std::string_view> password) const {
  // No password is tried as the empty password.
  std::string_view given = password.value_or(std::string_view());
  if (revision >= 5) return authenticate_aes256(given);
  std::string key = derive_file_key(given);
  // The user check comes first; only when it fails is the same text tried as the owner password.
  if (validates_user_key(key)) return key;
  if (auto owner_key = try_owner_password(given, false)) return *owner_key;
  // Writers disagree on whether the owner key's 50 rounds hash the first
  // key-length bytes or the whole digest; the two differ only for keys
  // shorter than 16 bytes.
  if (revision >= 3 && key_length < 16) {
    if (auto owner_key = try_owner_password(given, true)) return *owner_key;
  }
  return InvalidPassword{};
}

std::variant<std::string, EncryptionError> PdfEncryption::authenticate_aes256(
    std::string_view password) const {
  const Aes256Strings strings{owner, user, owner_wrapped, user_wrapped};
  std::optional<std::string> unconfirmed;
  // Each candidate form, prepared then raw, is tried as the user password first and then as the
  // owner password.
  for (const std::string& candidate : aes256_password_candidates(password)) {
    for (bool as_owner : {false, true}) {
      std::optional<std::string> key = as_owner
                                           ? aes256_owner_file_key(revision, strings, candidate)
                                           : aes256_user_file_key(revision, strings, candidate);
      if (!key) continue;
      // A key whose /Perms matches, or whose /Perms is missing, is returned at once. On a
      // mismatch, the first such key is kept and returned only after no candidate confirms.
      if (check_perms(*key, perms) != PermsCheck::Mismatch) return std::move(*key);
      if (!unconfirmed) unconfirmed = std::move(key);
    }
  }
  if (unconfirmed) return std::move(*unconfirmed);
  return InvalidPassword{};
}

std::optional<std::string> PdfEncryption::try_owner_password(std::string_view password,
                                                             bool whole_digest_rounds) const {
  // The RC4 key comes from the owner password alone, without /O, /P or the file identifier.
  std::string digest = md5_string(padded_password(password));
  // whole_digest_rounds hashes all 16 digest bytes in each of the 50 rounds instead of key_length
  // bytes.
  if (revision >= 3) rehash_50_times(digest, whole_digest_rounds ? digest.size() : key_length);
  std::string rc4_key = digest.substr(0, key_length);
  // The owner string decrypts to the user password.
  std::string user_password = owner;
  if (revision == 2) {
    rc4_apply(rc4_key, user_password);
  } else {
    // Undoes the 20 encryption passes in reverse order, with keys XORed with 19 down to 0.
    for (int i = 19; i >= 0; --i) {
      rc4_apply(xor_key(rc4_key, static_cast<uint8_t>(i)), user_password);
    }
  }
  // The recovered user password goes through the normal user check; passing it confirms the owner
  // password.
  std::string key = derive_file_key(user_password);
  if (validates_user_key(key)) return key;
  return std::nullopt;
}

std::string PdfEncryption::object_key(std::string_view file_key, uint32_t number,
                                      uint16_t generation, bool aes) const {
  std::string input(file_key);
  // The low 3 bytes of the object number and 2 of the generation, low byte first; object 7,
  // generation 0 appends 07 00 00 00 00.
  append_le(input, number, 3);
  append_le(input, generation, 2);
  if (aes) input += kAesSalt;
  // key_length + 5 bytes capped at 16: a 5-byte file key gives a 10-byte object key, a 16-byte
  // file key gives 16.
  return md5_string(input).substr(0, std::min<size_t>(key_length + 5, 16));
}

std::variant<std::string, EncryptionError> PdfEncryption::decrypt_bytes(
    CryptMethod method, std::string_view file_key, uint32_t number, uint16_t generation,
    std::string_view data) const {
  switch (method) {
    case CryptMethod::Identity:
      return std::string(data);
    case CryptMethod::Rc4: {
      // RC4 object keys are derived from key_length; a length outside 1 to 16 is refused here.
      if (key_length < 1 || key_length > 16) {
        return malformed("unsupported RC4 key length " + std::to_string(key_length));
      }
      std::string out(data);
      rc4_apply(object_key(file_key, number, generation, false), out);
      return out;
    }
    case CryptMethod::AesV2: {
      if (data.size() < 16) return malformed("AESV2 payload is missing IV");
      std::string key = object_key(file_key, number, generation, true);
      // Only a key_length of 11 or more yields the 16-byte object key AESV2 needs.
      if (key.size() != 16) return malformed("AESV2 object key must be 16 bytes");
      return decrypt_aes_data(key, data, "AESV2");
    }
    case CryptMethod::AesV3:
      if (data.size() < 16) return malformed("AESV3 payload is missing IV");
      // AESV3 uses the 32-byte file key directly, with no per-object derivation.
      if (file_key.size() != 32) return malformed("AESV3 file key must be 32 bytes");
      return decrypt_aes_data(file_key, data, "AESV3");
  }
  // Reached only for a method value outside the enum's named cases; the data is returned
  // unchanged.
  return std::string(data);
}

}  // namespace tressa::pdf_crypto
