/*
 * Builds Standard-security-handler encryption for test PDFs with Nettle primitives and applies it
 * to object trees before they go through PdfWriter. For versions 1 to 4, make_encryption computes
 * /O, then the file key from /O, then /U from the key. For version 5 it derives a fixed 32-byte
 * file key and wraps it under both passwords. encrypt_pdf walks every object with encrypt_object,
 * which derives per-object keys from that shared key, then adds the dictionary and /ID and
 * serialises through write_pdf. IVs and salts are digests of fixed inputs rather than random, so
 * equal parameters and objects give byte-identical output.
 */
#include "testing/pdf_encrypt.h"

#include <nettle/aes.h>
#include <nettle/arcfour.h>
#include <nettle/cbc.h>
#include <nettle/md5.h>
#include <nettle/sha2.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "testing/corpus.h"

namespace tressa::testing {

namespace {

using model::Dictionary;
using model::Name;
using model::Object;
using model::ObjectId;

// The 32 padding bytes that pad() appends after a password and that /U is built from; the explicit
// length keeps the embedded zero byte, where a plain C-string constructor would stop.
const std::string kPad(
    "\x28\xBF\x4E\x5E\x4E\x75\x8A\x41\x64\x00\x4E\x56\xFF\xFA\x01\x08"
    "\x2E\x2E\x00\xB6\xD0\x68\x3E\x80\x2F\x0C\xA9\xFE\x64\x53\x69\x7A",
    32);

// Returns the 16-byte digest as raw bytes, not hex.
std::string md5(std::string_view data) {
  md5_ctx ctx;
  md5_init(&ctx);
  md5_update(&ctx, data.size(), reinterpret_cast<const uint8_t*>(data.data()));
  std::string out(16, '\0');
  md5_digest(&ctx, 16, reinterpret_cast<uint8_t*>(out.data()));
  return out;
}

// RC4 is symmetric, so the same call encrypts and decrypts; `data` is taken by value and
// transformed in place.
std::string rc4(std::string_view key, std::string data) {
  arcfour_ctx ctx;
  arcfour_set_key(&ctx, key.size(), reinterpret_cast<const uint8_t*>(key.data()));
  auto* p = reinterpret_cast<uint8_t*>(data.data());
  arcfour_crypt(&ctx, data.size(), p, p);
  return data;
}

// RC4 with `key`, then 19 more passes with the key XORed with 1..19.
std::string rc4_20_passes(std::string_view key, std::string data) {
  for (int i = 0; i <= 19; ++i) {
    // A fresh copy per pass, so the XORs don't accumulate: pass 3 uses key^3, not key^1^2^3.
    std::string k(key);
    for (char& c : k) c = static_cast<char>(c ^ i);
    data = rc4(k, std::move(data));
  }
  return data;
}

// Truncates to 32 bytes and fills the rest from the start of kPad: an empty password yields kPad
// itself, and a 5-byte one yields those 5 bytes plus the first 27 pad bytes. The result is always
// 32 bytes.
std::string pad(std::string_view password) {
  std::string p(password.substr(0, 32));
  return p + kPad.substr(0, 32 - p.size());
}

// Little-endian low `n` bytes of `v`; le(0x0102, 3) gives 02 01 00, and higher bytes are dropped.
std::string le(uint64_t v, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return out;
}

// Version 1 is fixed at 5 bytes; otherwise /Length in bits over 8, so 128 gives 16.
size_t key_bytes(const EncryptionParams& p) { return p.version == 1 ? 5 : p.key_bits / 8; }

std::string owner_entry(const EncryptionParams& p) {
  size_t n = key_bytes(p);
  // An empty owner password falls back to the user password, as in make_aes256_encryption.
  const std::string& owner = p.owner_password.empty() ? p.user_password : p.owner_password;
  std::string digest = md5(pad(owner));
  // By default each of the 50 rounds hashes only the first n bytes, so a 5-byte key feeds 5 bytes
  // per round, while the whole-digest option feeds all 16. The two agree when n is 16.
  if (p.revision >= 3) {
    for (int i = 0; i < 50; ++i) {
      digest = md5(p.owner_rounds_hash_whole_digest ? digest : digest.substr(0, n));
    }
  }
  std::string key = digest.substr(0, n);
  // Because RC4 is symmetric, decrypting /O with this owner-derived key returns the padded user
  // password.
  if (p.revision == 2) return rc4(key, pad(p.user_password));
  return rc4_20_passes(key, pad(p.user_password));
}

// The input is the padded user password, then the /O entry, then the permissions as 4
// little-endian bytes, then the file ID. So /O must be computed first, and the trailer's /ID must
// carry the same file_id.
std::string file_key(const EncryptionParams& p, std::string_view owner) {
  size_t n = key_bytes(p);
  std::string input = pad(p.user_password) + std::string(owner) +
                      le(static_cast<uint32_t>(p.permissions), 4) + p.file_id;
  // With unencrypted metadata, four 0xFF bytes are appended, so toggling encrypt_metadata changes
  // the key.
  if (p.revision >= 4 && !p.encrypt_metadata) input += std::string(4, '\xFF');
  std::string digest = md5(input);
  if (p.revision >= 3) {
    // Unlike owner_entry, these rounds always hash only the first n bytes.
    for (int i = 0; i < 50; ++i) digest = md5(digest.substr(0, n));
  }
  return digest.substr(0, n);
}

std::string user_entry(const EncryptionParams& p, std::string_view key) {
  if (p.revision == 2) return rc4(key, kPad);
  // From revision 3 on, a 16-byte MD5 of the pad and file ID is encrypted, and 16 filler bytes
  // bring /U to 32 bytes like revision 2's.
  return rc4_20_passes(key, md5(kPad + p.file_id)) + std::string(16, '\x5A');
}

std::string object_key(const Encryption& enc, ObjectId id, bool aes) {
  // File key, then the low 3 bytes of the object number and the low 2 of the generation,
  // little-endian; AES appends the 4-byte suffix.
  std::string input = enc.file_key + le(id.number, 3) + le(id.generation, 2);
  if (aes) input += "sAlT";
  // The file key length plus 5, capped at 16: a 5-byte key gives 10-byte object keys, a 16-byte
  // key 16.
  return md5(input).substr(0, std::min<size_t>(enc.file_key.size() + 5, 16));
}

// CBC encryption without padding, with a 16- or 32-byte key.
std::string aes_cbc_raw(std::string_view key, std::string_view iv, std::string_view blocks) {
  // The IV must be 16 bytes, and it is copied because cbc_encrypt advances the chain; `blocks`
  // must be a multiple of 16.
  uint8_t chain[16];
  std::copy(iv.begin(), iv.end(), chain);
  std::string out(blocks.size(), '\0');
  auto* dst = reinterpret_cast<uint8_t*>(out.data());
  auto* src = reinterpret_cast<const uint8_t*>(blocks.data());
  auto* k = reinterpret_cast<const uint8_t*>(key.data());
  // Any key that is not exactly 16 bytes is used as a 32-byte AES-256 key.
  if (key.size() == 16) {
    aes128_ctx ctx;
    aes128_set_encrypt_key(&ctx, k);
    cbc_encrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(aes128_encrypt), 16, chain,
                blocks.size(), dst, src);
  } else {
    aes256_ctx ctx;
    aes256_set_encrypt_key(&ctx, k);
    cbc_encrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(aes256_encrypt), 16, chain,
                blocks.size(), dst, src);
  }
  return out;
}

std::string aes_cbc_encrypt(std::string_view key, std::string_view iv, std::string plain) {
  // Always adds 1 to 16 bytes of value n: 20 bytes gain 12 bytes of 0x0C, and 32 bytes gain a
  // whole block of 0x10. The IV is prepended to the result.
  size_t n = 16 - plain.size() % 16;
  plain.append(n, static_cast<char>(n));
  return std::string(iv) + aes_cbc_raw(key, iv, plain);
}

std::string sha2(int bits, std::string_view data) {
  auto* src = reinterpret_cast<const uint8_t*>(data.data());
  // Output is bits/8 bytes; 256 and 384 select those hashes, and any other value runs SHA-512.
  std::string out(bits / 8, '\0');
  auto* dst = reinterpret_cast<uint8_t*>(out.data());
  if (bits == 256) {
    sha256_ctx ctx;
    sha256_init(&ctx);
    sha256_update(&ctx, data.size(), src);
    sha256_digest(&ctx, out.size(), dst);
  } else {
    sha512_ctx ctx;
    // SHA-384 shares SHA-512's context and update; only init and digest differ.
    bits == 384 ? sha384_init(&ctx) : sha512_init(&ctx);
    sha512_update(&ctx, data.size(), src);
    bits == 384 ? sha384_digest(&ctx, out.size(), dst) : sha512_digest(&ctx, out.size(), dst);
  }
  return out;
}

// The AES-256 password hash: SHA-256 for revision 5; for revision 6 the
// rounds of AES-128 and SHA-2 that follow it.
std::string aes256_hash(int revision, std::string_view password, std::string_view salt,
                        std::string_view udata) {
  // Cut to 127 bytes once; every round reuses this copy.
  std::string pw(password.substr(0, 127));
  std::string k = sha2(256, pw + std::string(salt) + std::string(udata));
  if (revision == 5) return k;
  std::string e;
  int i = 0;
  // Because || short-circuits, e.back() is only read after 64 rounds, when e is non-empty. After
  // that the loop stops once e's last byte is at most i-32: at i=64 it goes on only if that byte
  // exceeds 32, and each later round raises the bar by one.
  while (i < 64 || static_cast<uint8_t>(e.back()) > i - 32) {
    std::string k1;
    // 64 copies make the length a multiple of 16, as aes_cbc_raw needs: a 3-byte password with a
    // 32-byte K gives 35×64 = 2240 bytes, or 140 blocks.
    for (int j = 0; j < 64; ++j) k1 += pw + k + std::string(udata);
    e = aes_cbc_raw(k.substr(0, 16), k.substr(16, 16), k1);
    int remainder = 0;
    // The first 16 bytes of e as a big-endian number mod 3, reduced byte by byte; 0, 1 and 2 pick
    // SHA-256, -384 and -512 for the next K.
    for (int j = 0; j < 16; ++j) remainder = (remainder * 256 + static_cast<uint8_t>(e[j])) % 3;
    k = sha2(remainder == 0 ? 256 : remainder == 1 ? 384 : 512, e);
    ++i;
  }
  // After SHA-384 or SHA-512, K is 48 or 64 bytes; only the first 32 are returned.
  return k.substr(0, 32);
}

// The /U (or /O) entry and the /UE (or /OE) entry for `password`, with
// salts derived from `seed`.
std::pair<std::string, std::string> aes256_entries(const EncryptionParams& p,
                                                   std::string_view password, std::string_view seed,
                                                   std::string_view udata,
                                                   std::string_view file_key) {
  // The 16 digest bytes split into two 8-byte salts; seeding with "user" or "owner" gives each
  // password different salts.
  std::string salts = md5(std::string(seed) + p.file_id);  // validation salt, key salt
  // A 48-byte entry: the 32-byte hash followed by both salts.
  std::string entry = aes256_hash(p.revision, password, salts.substr(0, 8), udata) + salts;
  std::string wrapping_key = aes256_hash(p.revision, password, salts.substr(8, 8), udata);
  // The 32-byte file key is exactly two blocks, encrypted under the key-salt hash with a zero IV
  // and no padding.
  return {entry, aes_cbc_raw(wrapping_key, std::string(16, '\0'), file_key)};
}

std::string perms_entry(const EncryptionParams& p, std::string_view file_key) {
  // 4 permission bytes, four 0xFF, T or F and seven literal bytes make exactly 16, one AES block.
  std::string plain = le(static_cast<uint32_t>(p.permissions), 4) + std::string(4, '\xFF') +
                      (p.encrypt_metadata ? "T" : "F") + "adb" + "rand";
  // One block under the file key directly, with no IV or chaining.
  aes256_ctx ctx;
  aes256_set_encrypt_key(&ctx, reinterpret_cast<const uint8_t*>(file_key.data()));
  std::string out(16, '\0');
  aes256_encrypt(&ctx, 16, reinterpret_cast<uint8_t*>(out.data()),
                 reinterpret_cast<const uint8_t*>(plain.data()));
  return out;
}

Dictionary dict_of(std::initializer_list<std::pair<const char*, Object>> entries) {
  Dictionary d;
  for (const auto& [key, value] : entries) d.set(key, value);
  return d;
}

// Version 5: /U, /UE, /O, /OE, /Perms and an AESV3 crypt filter.
Encryption make_aes256_encryption(const EncryptionParams& params) {
  Encryption enc;
  enc.params = params;
  // The version 5 file key does not depend on the passwords: it is SHA-256 of a fixed prefix and
  // the file ID.
  enc.file_key = sha2(256, "file key of " + params.file_id);
  const std::string& owner_password =
      params.owner_password.empty() ? params.user_password : params.owner_password;
  auto [user, user_wrapped] =
      aes256_entries(params, params.user_password, "user", "", enc.file_key);
  // The owner hashes take the 48-byte user entry as udata, so the user entries must come first.
  auto [owner, owner_wrapped] = aes256_entries(params, owner_password, "owner", user, enc.file_key);
  Dictionary& d = enc.dict;
  d.set("Filter", Name{"Standard"});
  d.set("V", int64_t{5});
  d.set("R", int64_t{params.revision});
  d.set("Length", int64_t{256});
  d.set("O", model::String{owner});
  d.set("U", model::String{user});
  d.set("OE", model::String{owner_wrapped});
  d.set("UE", model::String{user_wrapped});
  d.set("Perms", model::String{perms_entry(params, enc.file_key)});
  d.set("P", int64_t{params.permissions});
  // Written only when false.
  if (!params.encrypt_metadata) d.set("EncryptMetadata", false);
  Dictionary filter = dict_of({{"Type", Name{"CryptFilter"}},
                               {"CFM", Name{"AESV3"}},
                               {"AuthEvent", Name{"DocOpen"}},
                               {"Length", int64_t{32}}});
  d.set("CF", dict_of({{"StdCF", filter}}));
  d.set("StmF", Name{"StdCF"});
  d.set("StrF", Name{"StdCF"});
  return enc;
}

// True for cross-reference streams, and for metadata streams when encrypt_metadata is off; a
// stream without /Type is always encrypted.
bool keeps_stored_data(const Encryption& enc, const Dictionary& dict) {
  const Object* type = dict.find("Type");
  if (type == nullptr) return false;
  return type->is_name("XRef") || (!enc.params.encrypt_metadata && type->is_name("Metadata"));
}

// Uppercase hex string literal, so no text byte needs escaping in the content stream.
std::string hex(std::string_view bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out = "<";
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out + ">";
}

std::string shell_quote(std::string_view s) {
  std::string out = "'";
  // Each single quote closes, escapes and reopens: it's becomes 'it'\''s'.
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

EncryptionParams encryption_params(int v, int r, int bits, bool aes, std::string user,
                                   std::string owner) {
  EncryptionParams p;
  p.version = v;
  p.revision = r;
  p.key_bits = bits;
  p.aes = aes;
  p.user_password = std::move(user);
  p.owner_password = std::move(owner);
  return p;
}

Encryption make_encryption(const EncryptionParams& params) {
  // Order matters below: /O feeds the file key, and the file key feeds /U.
  if (params.version == 5) return make_aes256_encryption(params);
  Encryption enc;
  enc.params = params;
  std::string owner = owner_entry(params);
  enc.file_key = file_key(params, owner);
  std::string user = user_entry(params, enc.file_key);
  Dictionary& d = enc.dict;
  d.set("Filter", Name{"Standard"});
  d.set("V", int64_t{params.version});
  d.set("R", int64_t{params.revision});
  d.set("O", model::String{owner});
  d.set("U", model::String{user});
  d.set("P", int64_t{params.permissions});
  // Version 1 gets no /Length; its key is fixed at 5 bytes.
  if (params.version != 1) d.set("Length", int64_t{params.key_bits});
  if (!params.encrypt_metadata) d.set("EncryptMetadata", false);
  // Only version 4 gets a crypt filter; its /Length is in bytes (16 for 128 bits), unlike the
  // top-level /Length in bits.
  if (params.version == 4) {
    Dictionary filter = dict_of({{"Type", Name{"CryptFilter"}},
                                 {"CFM", Name{params.aes ? "AESV2" : "V2"}},
                                 {"AuthEvent", Name{"DocOpen"}},
                                 {"Length", int64_t{params.key_bits / 8}}});
    d.set("CF", dict_of({{"StdCF", filter}}));
    d.set("StmF", Name{"StdCF"});
    d.set("StrF", Name{"StdCF"});
  }
  return enc;
}

std::string encrypt_bytes(const Encryption& enc, ObjectId id, std::string_view plain, bool aes) {
  if (enc.params.version == 5) {
    // Every object shares the file key, with no per-object key. The IV depends only on the object
    // number and plaintext length, so output is reproducible.
    std::string iv = md5("iv" + std::to_string(id.number) + std::to_string(plain.size()));
    return aes_cbc_encrypt(enc.file_key, iv, std::string(plain));
  }
  // RC4 adds no padding: output length equals input length.
  if (!aes) return rc4(object_key(enc, id, false), std::string(plain));
  std::string key = object_key(enc, id, true);
  std::string iv = md5("iv" + key + std::to_string(plain.size()));
  return aes_cbc_encrypt(key, iv, std::string(plain));
}

void encrypt_object(const Encryption& enc, ObjectId id, Object& object) {
  // AES applies only to version 4 with aes set; versions 1 and 2 use RC4 whatever `aes` says, and
  // version 5 is handled inside encrypt_bytes.
  bool aes = enc.params.version == 4 && enc.params.aes;
  if (auto* s = object.get_if<model::String>()) {
    s->bytes = encrypt_bytes(enc, id, s->bytes, aes);
  } else if (auto* array = object.get_if<model::Array>()) {
    // Nested values are encrypted with the enclosing indirect object's id.
    for (Object& element : *array) encrypt_object(enc, id, element);
  } else if (auto* dict = object.get_if<Dictionary>()) {
    for (auto& [key, value] : dict->entries) encrypt_object(enc, id, value);
  } else if (auto* stream = object.get_if<model::Stream>()) {
    // Strings in a stream's dictionary are encrypted even when its body is kept.
    for (auto& [key, value] : stream->dict.entries) encrypt_object(enc, id, value);
    if (!keeps_stored_data(enc, stream->dict)) {
      stream->data = encrypt_bytes(enc, id, stream->data, aes);
      // Only an existing /Length is updated; when it is absent, write_dictionary adds one from the
      // data size.
      if (stream->dict.find("Length")) {
        stream->dict.set("Length", static_cast<int64_t>(stream->data.size()));
      }
    }
  }
}

std::string write_pdf(const PdfFile& file, XrefKind xref) {
  PdfWriter writer;
  for (const PdfObject& object : file.objects) {
    // Objects are written in vector order with their own numbers and generations.
    writer.set(object.id.number, object.value, object.id.generation);
  }
  return writer.finish(file.trailer, xref);
}

PdfFile simple_document(std::string_view text, std::string_view title) {
  auto ref = [](uint32_t n) { return model::Reference{n, 0}; };
  std::string content = "BT /F1 24 Tf 72 700 Td " + hex(text) + " Tj ET";
  PdfFile file;
  // Fixed numbers 1 to 6, so encrypt_pdf places its dictionary at 7; the stream dictionary is
  // empty and gets /Length from the writer.
  file.objects = {
      {{1, 0}, dict_of({{"Type", Name{"Catalog"}}, {"Pages", ref(2)}})},
      {{2, 0},
       dict_of({{"Type", Name{"Pages"}}, {"Kids", model::Array{ref(3)}}, {"Count", int64_t{1}}})},
      {{3, 0},
       dict_of({{"Type", Name{"Page"}},
                {"Parent", ref(2)},
                {"MediaBox", model::Array{int64_t{0}, int64_t{0}, int64_t{612}, int64_t{792}}},
                {"Resources", dict_of({{"Font", dict_of({{"F1", ref(5)}})}})},
                {"Contents", ref(4)}})},
      {{4, 0}, model::Stream{content, Dictionary{}}},
      {{5, 0},
       dict_of(
           {{"Type", Name{"Font"}}, {"Subtype", Name{"Type1"}}, {"BaseFont", Name{"Helvetica"}}})},
      {{6, 0}, dict_of({{"Title", model::String{std::string(title)}}})},
  };
  file.trailer = dict_of({{"Root", ref(1)}, {"Info", ref(6)}});
  return file;
}

std::string encrypt_pdf(PdfFile file, const EncryptionParams& params, bool direct_dict,
                        XrefKind xref) {
  return encrypt_pdf(std::move(file), make_encryption(params), direct_dict, xref);
}

std::string encrypt_pdf(PdfFile file, const Encryption& enc, bool direct_dict, XrefKind xref) {
  const EncryptionParams& params = enc.params;
  // Ends one past the highest object number, so the encryption dictionary takes an unused number.
  uint32_t next = 1;
  for (PdfObject& object : file.objects) {
    // The dictionary is added after this loop, so its own strings stay unencrypted.
    encrypt_object(enc, object.id, object.value);
    next = std::max(next, object.id.number + 1);
  }
  if (direct_dict) {
    file.trailer.set("Encrypt", enc.dict);
  } else {
    file.objects.push_back({{next, 0}, enc.dict});
    file.trailer.set("Encrypt", model::Reference{next, 0});
  }
  // Both elements are the file_id already hashed into the file key.
  file.trailer.set("ID",
                   model::Array{model::String{params.file_id}, model::String{params.file_id}});
  return write_pdf(file, xref);
}

// Any non-zero exit, including a shell that cannot find qpdf, counts as unavailable.
bool qpdf_available() { return std::system("qpdf --version >/dev/null 2>&1") == 0; }

std::optional<std::string> run_qpdf(std::string_view input, const std::vector<std::string>& args) {
  if (!qpdf_available()) return std::nullopt;
  std::string pattern = (std::filesystem::temp_directory_path() / "tressa-qpdf-XXXXXX").string();
  // mkdtemp replaces XXXXXX in `pattern` in place, so `pattern` then names the created directory.
  if (mkdtemp(pattern.data()) == nullptr) return std::nullopt;
  std::filesystem::path dir = pattern;
  std::filesystem::path in = dir / "in.pdf";
  std::filesystem::path out = dir / "out.pdf";
  std::optional<std::string> result;
  {
    // Scoped so the file is flushed and closed before qpdf reads it.
    std::ofstream f(in, std::ios::binary);
    f.write(input.data(), static_cast<std::streamsize>(input.size()));
  }
  std::string command = "qpdf";
  for (const std::string& arg : args) command += " " + shell_quote(arg);
  command += " " + shell_quote(in.string()) + " " + shell_quote(out.string()) + " >/dev/null 2>&1";
  // -1 means system() itself failed; otherwise the wait status is decoded below.
  int status = std::system(command.c_str());
  // Exit code 3 means success with warnings.
  if (status != -1 && WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 3)) {
    result = read_file(out.string());
  }
  // The error_code overload keeps a failed cleanup from throwing, and the result is returned
  // either way.
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return result;
}

}  // namespace tressa::testing
