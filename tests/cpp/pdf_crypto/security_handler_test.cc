/*
 * Exercises PdfEncryption for the Standard security handler. from_dict checks an /Encrypt
 * dictionary in a fixed order and reports typed ParseErrors. authenticate turns a user or owner
 * password into the file key. object_key and decrypt_bytes recover per-object data under RC4,
 * AESV2 and AESV3, and parser::decrypt_object_value walks an object tree decrypting its strings
 * and streams. Expected keys and ciphertexts come from testing::make_encryption, whose file_key
 * field is the key a writer used. When qpdf is installed, it is run on the same settings to
 * confirm the fixtures.
 */
#include "pdf_crypto/security_handler.h"

#include <gtest/gtest.h>
#include <nettle/aes.h>
#include <nettle/cbc.h>

#include <functional>

#include "parser/object_decryption.h"
#include "pdf_crypto/aes256_key.h"
#include "pdf_crypto/saslprep.h"
#include "testing/pdf_encrypt.h"

namespace tressa::pdf_crypto {
namespace {

using model::Array;
using model::Dictionary;
using model::Name;
using model::Object;
using model::ObjectId;
using model::Stream;
using model::String;
using parser::InvalidPassword;
using parser::MalformedEncryption;
using parser::ParseError;
using parser::UnsupportedEncryption;
using testing::EncryptionParams;

// A nonempty identifier is needed because revisions 2 to 4 refuse an empty one. Revision 6 accepts
// an empty one.
const std::string kFileId = "file-id-0123";

// A V2, R3, 128-bit RC4 dictionary that from_dict accepts as is. O and U are 32 bytes, the length
// revisions 2 to 4 require.
Dictionary valid_dict() {
  Dictionary d;
  d.set("Filter", Name{"Standard"});
  d.set("V", int64_t{2});
  d.set("R", int64_t{3});
  d.set("Length", int64_t{128});
  d.set("O", String{std::string(32, 'o')});
  d.set("U", String{std::string(32, 'u')});
  d.set("P", int64_t{-4});
  return d;
}

// Builds a CF dictionary with the single entry StdCF. A null cfm leaves out CFM, which
// resolve_crypt_method treats as Identity.
Dictionary crypt_filters(const char* cfm) {
  Dictionary filter;
  if (cfm != nullptr) filter.set("CFM", Name{cfm});
  Dictionary cf;
  cf.set("StdCF", filter);
  return cf;
}

// A valid version 4 dictionary using `cfm` for streams and strings.
Dictionary v4_dict(const char* cfm) {
  Dictionary d = valid_dict();
  d.set("V", int64_t{4});
  d.set("R", int64_t{4});
  // StmF and StrF both name StdCF, so streams and strings resolve to the same method.
  d.set("CF", crypt_filters(cfm));
  d.set("StmF", Name{"StdCF"});
  d.set("StrF", Name{"StdCF"});
  return d;
}

// A valid version 5, revision 6 dictionary (its strings fit no password).
Dictionary aes256_dict() {
  // Starts from the version 4 dictionary so that CF, StmF and StrF are already present. Revision 6
  // then needs 48-byte O and U and 32-byte OE and UE.
  Dictionary d = v4_dict("AESV3");
  d.set("V", int64_t{5});
  d.set("R", int64_t{6});
  d.set("Length", int64_t{256});
  d.set("O", String{std::string(48, 'o')});
  d.set("U", String{std::string(48, 'u')});
  d.set("OE", String{std::string(32, 'e')});
  d.set("UE", String{std::string(32, 'f')});
  d.set("Perms", String{std::string(16, 'p')});
  return d;
}

// A failure is recorded with the variant index of the error, and a default PdfEncryption is
// returned so the calling loop can go on to its remaining checks.
PdfEncryption parse(const Dictionary& d, std::string_view file_id = kFileId) {
  auto result = PdfEncryption::from_dict(d, std::nullopt, file_id);
  if (auto* e = std::get_if<ParseError>(&result)) {
    ADD_FAILURE() << "from_dict failed, error index " << e->index();
    return PdfEncryption{};
  }
  return std::get<PdfEncryption>(result);
}

// These wrap a message in the matching ParseError alternative, so expected errors compare by both
// kind and text.
ParseError malformed(const char* m) { return MalformedEncryption{m}; }
ParseError unsupported(const char* m) { return UnsupportedEncryption{m}; }

TEST(FromDict, ChecksInOrderWithTheirMessages) {
  struct Case {
    const char* name;
    std::function<void(Dictionary&)> change;
    std::string file_id;
    std::optional<ParseError> expected;  // nullopt: accepted
  };
  // The factories return editing closures, so each case is a single function applied to a fresh
  // copy of valid_dict.
  auto erase = [](const char* key) { return [key](Dictionary& d) { d.entries.erase(key); }; };
  auto set = [](const char* key, Object v) { return [key, v](Dictionary& d) { d.set(key, v); }; };
  // aes256 first replaces the base dictionary with aes256_dict, then applies the given edit on top
  // of it.
  auto aes256 = [](std::function<void(Dictionary&)> change) {
    return [change](Dictionary& d) {
      d = aes256_dict();
      change(d);
    };
  };
  // Observed order: Filter (must be a Name), then R, V, O, U, their lengths, P, file id, Length,
  // crypt filters. R and V are read from their low 32 bits, so 0x100000003 counts as 3. A missing
  // or non-integer V reads as 0. R must be 2 to 6, and V 5 pairs only with R 5 or 6. P is refused
  // one past either end of the range spanning signed and unsigned 32-bit values. For R 5 and 6 the
  // file id is not required, Length is ignored, and Perms may be absent or of any length.
  const std::vector<Case> cases = {
      {"no Filter", erase("Filter"), kFileId, malformed("missing /Filter")},
      {"Filter as string", set("Filter", String{"Standard"}), kFileId,
       malformed("missing /Filter")},
      {"Filter checked before R",
       [](Dictionary& d) {
         // Both entries are missing, and the Filter error wins, which shows that Filter is checked
         // before R.
         d.entries.erase("Filter");
         d.entries.erase("R");
       },
       kFileId, malformed("missing /Filter")},
      {"other handler", set("Filter", Name{"Adobe.PubSec"}), kFileId,
       unsupported("security handler Adobe.PubSec")},
      {"no R", erase("R"), kFileId, malformed("missing /R")},
      {"R real", set("R", 3.0), kFileId, malformed("missing /R")},
      {"R 7 before V 7",
       [](Dictionary& d) {
         // Both R and V are invalid, and the R error is the one reported.
         d.set("R", int64_t{7});
         d.set("V", int64_t{7});
       },
       kFileId, unsupported("Standard handler revision R=7")},
      {"R 1", set("R", int64_t{1}), kFileId, unsupported("Standard handler revision R=1")},
      {"R low 32 bits", set("R", int64_t{0x100000003}), kFileId, std::nullopt},
      {"R negative", set("R", int64_t{-1}), kFileId, unsupported("Standard handler revision R=-1")},
      {"no V", erase("V"), kFileId, unsupported("encryption version V=0")},
      {"V name", set("V", Name{"2"}), kFileId, unsupported("encryption version V=0")},
      {"V 3", set("V", int64_t{3}), kFileId, unsupported("encryption version V=3")},
      {"V 5 with R 3", set("V", int64_t{5}), kFileId,
       unsupported("encryption version V=5 with revision R=3")},
      {"V 6", set("V", int64_t{6}), kFileId, unsupported("encryption version V=6")},
      {"R 6 with V 4",
       [](Dictionary& d) {
         // Revision 6 needs V 5, so a V 4 dictionary with R 6 strings is refused.
         d = aes256_dict();
         d.set("V", int64_t{4});
       },
       kFileId, unsupported("encryption version V=4 with revision R=6")},
      {"V low 32 bits", set("V", int64_t{0x100000002}), kFileId, std::nullopt},
      {"no O and no U",
       [](Dictionary& d) {
         // With both missing, O is reported, because O is checked before U.
         d.entries.erase("O");
         d.entries.erase("U");
       },
       kFileId, malformed("missing /O")},
      {"O not a string", set("O", Name{"x"}), kFileId, malformed("missing /O")},
      {"no U", erase("U"), kFileId, malformed("missing /U")},
      {"O short", set("O", String{std::string(31, 'o')}), kFileId,
       malformed("unexpected /O or /U length")},
      {"U short", set("U", String{std::string(15, 'u')}), kFileId,
       malformed("unexpected /O or /U length")},
      {"no P", erase("P"), kFileId, malformed("missing /P")},
      {"P real", set("P", -4.0), kFileId, malformed("missing /P")},
      {"P too large", set("P", int64_t{4294967296}), kFileId, malformed("invalid /P value")},
      {"P too small", set("P", int64_t{-2147483649}), kFileId, malformed("invalid /P value")},
      {"empty file id", [](Dictionary&) {}, "", malformed("missing file identifier (/ID)")},
      {"empty id before bad Length", set("Length", int64_t{7}), "",
       malformed("missing file identifier (/ID)")},
      {"Length 44", set("Length", int64_t{44}), kFileId, malformed("invalid /Length")},
      {"Length 0", set("Length", int64_t{0}), kFileId, malformed("invalid /Length")},
      {"Length -8", set("Length", int64_t{-8}), kFileId, malformed("invalid /Length")},
      {"Length 256", set("Length", int64_t{256}), kFileId,
       malformed("unsupported key length for R2-R4")},
      {"V4 without CF",
       [](Dictionary& d) {
         // A version 4 dictionary whose stream and string filters name StdCF cannot resolve them
         // without CF.
         d = v4_dict("AESV2");
         d.entries.erase("CF");
       },
       kFileId, malformed("missing /CF dictionary")},
      {"V4 CF not a dictionary",
       [](Dictionary& d) {
         d = v4_dict("AESV2");
         d.set("CF", Array{});
       },
       kFileId, malformed("missing /CF dictionary")},
      {"V4 unknown filter name",
       [](Dictionary& d) {
         d = v4_dict("AESV2");
         d.set("StmF", Name{"Other"});
       },
       kFileId, malformed("missing /CF entry Other")},
      {"V4 stream filter checked before string filter",
       [](Dictionary& d) {
         // Neither name exists in CF, and the stream filter's name is the one in the message.
         d = v4_dict("AESV2");
         d.set("StmF", Name{"A"});
         d.set("StrF", Name{"B"});
       },
       kFileId, malformed("missing /CF entry A")},
      {"V4 AESV3", [](Dictionary& d) { d = v4_dict("AESV3"); }, kFileId,
       unsupported("crypt filter method AESV3")},
      {"R6", aes256([](Dictionary&) {}), kFileId, std::nullopt},
      {"R5", aes256(set("R", int64_t{5})), kFileId, std::nullopt},
      {"R6 U of 47 bytes", aes256(set("U", String{std::string(47, 'u')})), kFileId,
       malformed("unexpected /O or /U length")},
      {"R6 O of 32 bytes", aes256(set("O", String{std::string(32, 'o')})), kFileId,
       malformed("unexpected /O or /U length")},
      {"R6 no OE", aes256(erase("OE")), kFileId, malformed("missing /OE")},
      {"R6 UE a name", aes256(set("UE", Name{"x"})), kFileId, malformed("missing /UE")},
      {"R6 UE of 31 bytes", aes256(set("UE", String{std::string(31, 'f')})), kFileId,
       malformed("unexpected /OE or /UE length")},
      {"R6 OE empty", aes256(set("OE", String{""})), kFileId,
       malformed("unexpected /OE or /UE length")},
      {"R6 short U before missing P", aes256([](Dictionary& d) {
         // The U length error comes before the missing P, so for R 6 the string lengths are
         // checked ahead of P.
         d.set("U", String{"short"});
         d.entries.erase("P");
       }),
       kFileId, malformed("unexpected /O or /U length")},
      {"R6 without Perms", aes256(erase("Perms")), kFileId, std::nullopt},
      {"R6 Perms of 3 bytes", aes256(set("Perms", String{"abc"})), kFileId, std::nullopt},
      {"R6 without file id", aes256([](Dictionary&) {}), "", std::nullopt},
      {"R6 ignores Length", aes256(set("Length", int64_t{40})), kFileId, std::nullopt},
      {"R6 AESV2 filter", aes256([](Dictionary& d) { d.set("CF", crypt_filters("AESV2")); }),
       kFileId, unsupported("crypt filter method AESV2")},
      {"R6 V2 filter", aes256([](Dictionary& d) { d.set("CF", crypt_filters("V2")); }), kFileId,
       unsupported("crypt filter method V2")},
      {"V4 AESV2 with 40 bits",
       [](Dictionary& d) {
         // 40 bits would give a 5-byte file key, and AESV2 is refused with anything but 128 bits.
         d = v4_dict("AESV2");
         d.set("Length", int64_t{40});
       },
       kFileId, malformed("AESV2 requires 128-bit key length")},
      {"V4 AESV2 with R2 default length",
       [](Dictionary& d) {
         // With R 2 and no Length the default is 40 bits, so AESV2 fails the same way.
         d = v4_dict("AESV2");
         d.set("R", int64_t{2});
         d.entries.erase("Length");
       },
       kFileId, malformed("AESV2 requires 128-bit key length")},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh valid_dict; edits that call v4_dict or aes256_dict replace it
    // wholesale.
    Dictionary d = valid_dict();
    c.change(d);
    auto result = PdfEncryption::from_dict(d, std::nullopt, c.file_id);
    if (!c.expected) {
      EXPECT_TRUE(std::holds_alternative<PdfEncryption>(result)) << c.name;
      continue;
    }
    // Asserting first keeps std::get from throwing when from_dict wrongly accepted the dictionary.
    ASSERT_TRUE(std::holds_alternative<ParseError>(result)) << c.name;
    EXPECT_EQ(std::get<ParseError>(result), *c.expected) << c.name;
  }
}

TEST(FromDict, ReadsParameters) {
  Dictionary d = valid_dict();
  d.set("P", int64_t{-3904});
  // The dictionary's own object id is passed in and stored as dict_id.
  auto result = PdfEncryption::from_dict(d, ObjectId{9, 1}, kFileId);
  ASSERT_TRUE(std::holds_alternative<PdfEncryption>(result));
  const PdfEncryption& enc = std::get<PdfEncryption>(result);
  EXPECT_EQ(enc.revision, 3);
  EXPECT_EQ(enc.owner, std::string(32, 'o'));
  EXPECT_EQ(enc.user, std::string(32, 'u'));
  EXPECT_EQ(enc.permissions, -3904);
  EXPECT_EQ(enc.file_id, kFileId);
  // The same bits written as an unsigned number.
  d.set("P", int64_t{4294967292});
  // 4294967292 is 2^32 − 4, so it is read back modulo 2^32 as a signed 32-bit value: −4.
  auto unsigned_p = PdfEncryption::from_dict(d, ObjectId{9, 1}, kFileId);
  ASSERT_TRUE(std::holds_alternative<PdfEncryption>(unsigned_p));
  EXPECT_EQ(std::get<PdfEncryption>(unsigned_p).permissions, -4);
  // Length is in bits, so 128 gives 16 bytes.
  EXPECT_EQ(enc.key_length, 16u);
  EXPECT_TRUE(enc.encrypt_metadata);
  EXPECT_EQ(enc.stream_method, CryptMethod::Rc4);
  EXPECT_EQ(enc.string_method, CryptMethod::Rc4);
  EXPECT_EQ(enc.dict_id, (ObjectId{9, 1}));
}

// key_length is Length divided by 8; for example, 56 bits gives 7 bytes. V 1 always gives 5 bytes.
// Without an integer Length, R 2 defaults to 40 bits and R 3 to 128. An EncryptMetadata that is
// not a boolean keeps true. Under V 4, a missing or non-name StmF or StrF means Identity, and
// Identity needs no CF at all.
TEST(FromDict, KeyLengthAndMethods) {
  struct Case {
    const char* name;
    std::function<void(Dictionary&)> change;
    size_t key_length;
    CryptMethod stream, string;
    bool encrypt_metadata;
  };
  const std::vector<Case> cases = {
      {"V1 ignores Length", [](Dictionary& d) { d.set("V", int64_t{1}); }, 5, CryptMethod::Rc4,
       CryptMethod::Rc4, true},
      {"R2 defaults to 40 bits",
       [](Dictionary& d) {
         d.set("R", int64_t{2});
         d.entries.erase("Length");
       },
       5, CryptMethod::Rc4, CryptMethod::Rc4, true},
      {"R3 defaults to 128 bits", [](Dictionary& d) { d.entries.erase("Length"); }, 16,
       CryptMethod::Rc4, CryptMethod::Rc4, true},
      {"Length not an integer uses the default", [](Dictionary& d) { d.set("Length", 40.0); }, 16,
       CryptMethod::Rc4, CryptMethod::Rc4, true},
      {"56 bits", [](Dictionary& d) { d.set("Length", int64_t{56}); }, 7, CryptMethod::Rc4,
       CryptMethod::Rc4, true},
      {"EncryptMetadata false", [](Dictionary& d) { d.set("EncryptMetadata", false); }, 16,
       CryptMethod::Rc4, CryptMethod::Rc4, false},
      {"EncryptMetadata not a boolean", [](Dictionary& d) { d.set("EncryptMetadata", int64_t{0}); },
       16, CryptMethod::Rc4, CryptMethod::Rc4, true},
      {"V4 AESV2", [](Dictionary& d) { d = v4_dict("AESV2"); }, 16, CryptMethod::AesV2,
       CryptMethod::AesV2, true},
      {"V4 V2 streams, Identity strings",
       [](Dictionary& d) {
         d = v4_dict("V2");
         d.set("StrF", Name{"Identity"});
       },
       16, CryptMethod::Rc4, CryptMethod::Identity, true},
      {"V4 without StmF and StrF",
       [](Dictionary& d) {
         d = v4_dict("V2");
         d.entries.erase("StmF");
         d.entries.erase("StrF");
       },
       16, CryptMethod::Identity, CryptMethod::Identity, true},
      {"V5 AESV3", [](Dictionary& d) { d = aes256_dict(); }, 32, CryptMethod::AesV3,
       CryptMethod::AesV3, true},
      {"V5 Identity strings",
       [](Dictionary& d) {
         d = aes256_dict();
         d.set("StrF", Name{"Identity"});
         d.set("EncryptMetadata", false);
       },
       32, CryptMethod::AesV3, CryptMethod::Identity, false},
      {"V4 Identity needs no CF",
       [](Dictionary& d) {
         d = v4_dict("V2");
         d.entries.erase("CF");
         d.set("StmF", Name{"Identity"});
         d.set("StrF", int64_t{1});
       },
       16, CryptMethod::Identity, CryptMethod::Identity, true},
  };
  for (const Case& c : cases) {
    Dictionary d = valid_dict();
    c.change(d);
    PdfEncryption enc = parse(d);
    EXPECT_EQ(enc.key_length, c.key_length) << c.name;
    EXPECT_EQ(enc.stream_method, c.stream) << c.name;
    EXPECT_EQ(enc.string_method, c.string) << c.name;
    EXPECT_EQ(enc.encrypt_metadata, c.encrypt_metadata) << c.name;
  }
}

// resolve_crypt_method takes a filter name, an optional CF dictionary and V. Identity never needs
// CF; any other name needs CF with a dictionary entry of that name. A CFM of None, or a missing or
// non-name CFM, means Identity. V 4 accepts V2 and AESV2 but refuses AESV3. V 5 accepts only
// AESV3.
TEST(ResolveCryptMethod, Table) {
  Dictionary cf;
  auto add = [&](const char* name, std::optional<Object> cfm) {
    Dictionary filter;
    if (cfm) filter.set("CFM", *cfm);
    cf.set(name, filter);
  };
  add("Rc4", Name{"V2"});
  add("Aes", Name{"AESV2"});
  add("None", Name{"None"});
  add("Empty", std::nullopt);
  add("NotAName", int64_t{2});
  add("Aes256", Name{"AESV3"});
  cf.set("NotADict", Name{"V2"});
  struct Case {
    std::string name;
    const Dictionary* cf;
    int version;
    std::variant<CryptMethod, ParseError> expected;
  };
  const std::vector<Case> cases = {
      {"Identity", nullptr, 4, CryptMethod::Identity},
      {"Identity", &cf, 4, CryptMethod::Identity},
      {"Rc4", nullptr, 4, malformed("missing /CF dictionary")},
      {"Rc4", &cf, 4, CryptMethod::Rc4},
      {"Aes", &cf, 4, CryptMethod::AesV2},
      {"None", &cf, 4, CryptMethod::Identity},
      {"Empty", &cf, 4, CryptMethod::Identity},
      {"NotAName", &cf, 4, CryptMethod::Identity},
      {"Aes256", &cf, 4, unsupported("crypt filter method AESV3")},
      {"NotADict", &cf, 4, malformed("missing /CF entry NotADict")},
      {"Absent", &cf, 4, malformed("missing /CF entry Absent")},
      {"Aes256", &cf, 5, CryptMethod::AesV3},
      {"Identity", nullptr, 5, CryptMethod::Identity},
      {"None", &cf, 5, CryptMethod::Identity},
      {"Rc4", &cf, 5, unsupported("crypt filter method V2")},
      {"Aes", &cf, 5, unsupported("crypt filter method AESV2")},
      {"Absent", &cf, 5, malformed("missing /CF entry Absent")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolve_crypt_method(c.name, c.cf, c.version), c.expected)
        << c.name << " V" << c.version;
  }
}

// Encryption settings a writer produces, with the passwords to try.
struct Setting {
  const char* name;
  EncryptionParams params;
};

// The settings cover RC4 at 40, 56 and 128 bits, AESV2, AES-256 at revisions 5 and 6, empty user
// passwords, and passwords longer than the 32 and 127 byte cuts.
std::vector<Setting> settings() {
  std::vector<Setting> s = {
      {"R2 RC4 40", testing::encryption_params(1, 2, 40, false, "user", "owner")},
      {"R3 RC4 128", testing::encryption_params(2, 3, 128, false, "user", "owner")},
      {"R3 RC4 40", testing::encryption_params(2, 3, 40, false, "user", "owner")},
      {"R3 RC4 56", testing::encryption_params(2, 3, 56, false, "u",
                                               "a much longer owner password, over 32 bytes")},
      {"R4 RC4 128", testing::encryption_params(4, 4, 128, false, "user", "owner")},
      {"R4 AES 128", testing::encryption_params(4, 4, 128, true, "user", "owner")},
      {"R4 AES 128 no metadata", testing::encryption_params(4, 4, 128, true, "user", "owner")},
      {"R3 owner only", testing::encryption_params(2, 3, 128, false, "", "owner")},
      {"R2 owner only", testing::encryption_params(1, 2, 40, false, "", "owner")},
      {"R6 AES 256", testing::encryption_params(5, 6, 256, true, "user", "owner")},
      {"R5 AES 256", testing::encryption_params(5, 5, 256, true, "user", "owner")},
      {"R6 owner only", testing::encryption_params(5, 6, 256, true, "", "owner")},
      {"R6 long passwords",
       testing::encryption_params(5, 6, 256, true, std::string(100, 'u') + "end",
                                  std::string(127, 'o'))},
  };
  // Index 6 is "R4 AES 128 no metadata". It is edited after construction, so it differs from index
  // 5 only here, and reordering the list would move this edit to another setting.
  s[6].params.encrypt_metadata = false;
  s[6].params.permissions = -3392;
  return s;
}

PdfEncryption from_fixture(const testing::Encryption& fixture) {
  // Each fixture is parsed with its own file id, because the RC4 and AESV2 key derivation mixes
  // the id in.
  return parse(fixture.dict, fixture.params.file_id);
}

// For revision 4 and lower, key derivation and user-key validation are also checked directly. For
// every setting, both passwords yield the writer's key and a wrong one is refused. A missing
// password and an empty one behave the same: they open the file only when the user password is
// empty.
TEST(Authenticate, UserAndOwnerPasswordsGiveTheWritersKey) {
  for (const Setting& s : settings()) {
    testing::Encryption fixture = testing::make_encryption(s.params);
    PdfEncryption enc = from_fixture(fixture);
    if (s.params.revision <= 4) {
      EXPECT_EQ(enc.derive_file_key(s.params.user_password), fixture.file_key) << s.name;
      EXPECT_TRUE(enc.validates_user_key(fixture.file_key)) << s.name;
    }
    using Key = std::variant<std::string, ParseError>;
    EXPECT_EQ(enc.authenticate(s.params.user_password), Key(fixture.file_key)) << s.name;
    EXPECT_EQ(enc.authenticate(s.params.owner_password), Key(fixture.file_key)) << s.name;
    EXPECT_EQ(enc.authenticate("wrong"), Key(InvalidPassword{})) << s.name;
    if (s.params.user_password.empty()) {
      EXPECT_EQ(enc.authenticate(std::nullopt), Key(fixture.file_key)) << s.name;
      EXPECT_EQ(enc.authenticate(""), Key(fixture.file_key)) << s.name;
    } else {
      EXPECT_EQ(enc.authenticate(std::nullopt), Key(InvalidPassword{})) << s.name;
      EXPECT_EQ(enc.authenticate(""), Key(InvalidPassword{})) << s.name;
    }
  }
}

TEST(Authenticate, PasswordsAreCutAt32Bytes) {
  EncryptionParams p = testing::encryption_params(2, 3, 128, false, std::string(32, 'a'), "owner");
  PdfEncryption enc = from_fixture(testing::make_encryption(p));
  // Forty 'a' bytes share their first 32 bytes with the stored password and open the file.
  // Thirty-one bytes differ once padded, so they fail.
  EXPECT_TRUE(std::holds_alternative<std::string>(enc.authenticate(std::string(40, 'a'))));
  EXPECT_TRUE(std::holds_alternative<ParseError>(enc.authenticate(std::string(31, 'a'))));
}

TEST(Authenticate, OwnerKeyFromWholeDigestRoundsIsAccepted) {
  // Some writers hash the whole digest in the owner key's 50 rounds; for
  // keys under 128 bits that gives another /O, which must still open.
  EncryptionParams p = testing::encryption_params(2, 3, 40, false, "user", "owner");
  // This switches the fixture to the alternate owner-key derivation described above, for a 40-bit
  // key.
  p.owner_rounds_hash_whole_digest = true;
  testing::Encryption fixture = testing::make_encryption(p);
  PdfEncryption enc = from_fixture(fixture);
  EXPECT_EQ(enc.authenticate("owner"), (std::variant<std::string, ParseError>(fixture.file_key)));
  EXPECT_EQ(enc.authenticate("other"), (std::variant<std::string, ParseError>(InvalidPassword{})));
}

TEST(Authenticate, UserStringTooShortForRevision2) {
  testing::Encryption fixture =
      testing::make_encryption(testing::encryption_params(1, 2, 40, false, "", "owner"));
  PdfEncryption enc = from_fixture(fixture);
  // A 31-byte U is too short to compare against, so validation fails instead of matching.
  enc.user.resize(31);
  EXPECT_FALSE(enc.validates_user_key(fixture.file_key));
  EXPECT_EQ(enc.authenticate(std::nullopt),
            (std::variant<std::string, ParseError>(InvalidPassword{})));
}

TEST(ObjectKey, LengthAndInputs) {
  testing::Encryption fixture =
      testing::make_encryption(testing::encryption_params(1, 2, 40, false, "", ""));
  PdfEncryption enc = from_fixture(fixture);
  // A 5-byte file key plus 5 gives a 10-byte object key. With key_length 16, 16 + 5 = 21 is capped
  // at 16.
  EXPECT_EQ(enc.object_key(fixture.file_key, 7, 0, false).size(), 10u);
  enc.key_length = 16;
  std::string key(16, 'k');
  EXPECT_EQ(enc.object_key(key, 7, 0, false).size(), 16u);
  // Only the low 3 bytes of the number count.
  EXPECT_EQ(enc.object_key(key, 0x01000007, 0, false), enc.object_key(key, 7, 0, false));
  EXPECT_NE(enc.object_key(key, 7, 1, false), enc.object_key(key, 7, 0, false));
  EXPECT_NE(enc.object_key(key, 7, 0, true), enc.object_key(key, 7, 0, false));
  // The digest input is the key, then the low three bytes of the object number with the lowest
  // first (07 00 00), then two bytes of generation (00 00). The full 16-byte digest is kept.
  EXPECT_EQ(enc.object_key(key, 7, 0, false), md5_string(key + std::string("\x07\0\0\0\0", 5)));
}

TEST(CryptoPrimitives, KnownAnswers) {
  // RFC 1321 and the classic RC4 test vector.
  std::array<uint8_t, 16> abc = md5_sum("abc");
  // Only the first and last bytes of the digest are compared.
  EXPECT_EQ(abc[0], 0x90);
  EXPECT_EQ(abc[15], 0x72);
  std::string data = "Plaintext";
  rc4_apply("Key", data);
  EXPECT_EQ(data, std::string("\xBB\xF3\x16\xE8\xD9\x40\xAF\x0A\xD3", 9));
  std::string unchanged = "abc";
  // An empty key leaves the data unchanged instead of failing.
  rc4_apply("", unchanged);
  EXPECT_EQ(unchanged, "abc");
}

// An R4 AES setting with a file key of 16 bytes.
struct AesFixture {
  // The user password is empty and the owner password is "o". The object key is for object 12,
  // generation 0, with the AES flag set, which is what AESV2 decryption of that object uses.
  testing::Encryption fixture =
      testing::make_encryption(testing::encryption_params(4, 4, 128, true, "", "o"));
  PdfEncryption enc = from_fixture(fixture);
  std::string key = enc.object_key(fixture.file_key, 12, 0, true);
};

// CBC encryption of `blocks` (a multiple of 16 bytes) with no padding added.
std::string raw_aes(std::string_view key, std::string_view iv, std::string_view blocks) {
  // The key must be 16 bytes and the IV 16 bytes, since both are read into fixed 16-byte buffers.
  aes128_ctx ctx;
  aes128_set_encrypt_key(&ctx, reinterpret_cast<const uint8_t*>(key.data()));
  uint8_t chain[16];
  std::copy(iv.begin(), iv.end(), chain);
  std::string out(blocks.size(), '\0');
  cbc_encrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(aes128_encrypt), 16, chain, blocks.size(),
              reinterpret_cast<uint8_t*>(out.data()),
              reinterpret_cast<const uint8_t*>(blocks.data()));
  // The IV is put in front of the ciphertext, the layout decrypt_bytes expects for AES data.
  return std::string(iv) + out;
}

TEST(DecryptBytes, RoundTrips) {
  for (const Setting& s : settings()) {
    testing::Encryption fixture = testing::make_encryption(s.params);
    PdfEncryption enc = from_fixture(fixture);
    bool aes = s.params.aes;
    // The method follows each setting: V 5 uses AESV3, other AES settings use AESV2, and the rest
    // use RC4.
    CryptMethod method = s.params.version == 5 ? CryptMethod::AesV3
                         : aes                 ? CryptMethod::AesV2
                                               : CryptMethod::Rc4;
    // The lengths sit around the 16-byte AES block, including zero, which still gets a full
    // padding block.
    for (size_t n : {0, 1, 15, 16, 17, 100}) {
      std::string plain(n, '\0');
      for (size_t i = 0; i < n; ++i) plain[i] = static_cast<char>(i * 7 + 1);
      std::string stored = testing::encrypt_bytes(fixture, {300, 2}, plain, aes);
      EXPECT_EQ(enc.decrypt_bytes(method, fixture.file_key, 300, 2, stored),
                (std::variant<std::string, ParseError>(plain)))
          << s.name << " length " << n;
    }
  }
  PdfEncryption enc;
  // Identity returns the input even from a default PdfEncryption with an empty key.
  EXPECT_EQ(enc.decrypt_bytes(CryptMethod::Identity, "", 1, 0, "as is"),
            (std::variant<std::string, ParseError>("as is")));
}

TEST(DecryptBytes, AesFailures) {
  AesFixture f;
  std::string iv(16, 'i');
  auto decrypt = [&](std::string_view data) {
    return f.enc.decrypt_bytes(CryptMethod::AesV2, f.fixture.file_key, 12, 0, data);
  };
  using Result = std::variant<std::string, ParseError>;
  // One block of sixteen 0x10 bytes is padding only, so it decrypts to an empty string.
  std::string valid = raw_aes(f.key, iv, std::string(16, '\x10'));
  ASSERT_EQ(decrypt(valid), Result(std::string()));
  const Result missing_iv = malformed("AESV2 payload is missing IV");
  const Result bad_padding = malformed("invalid AESV2 padding");
  EXPECT_EQ(decrypt(""), missing_iv);
  EXPECT_EQ(decrypt(std::string(15, 'x')), missing_iv);
  // An IV with no block after it fails the padding check, not the IV check.
  EXPECT_EQ(decrypt(iv), bad_padding);
  // Twenty bytes leave four bytes after the IV, which is not a whole block.
  EXPECT_EQ(decrypt(valid.substr(0, 20)), bad_padding);
  EXPECT_EQ(decrypt(valid + "x"), bad_padding);
  std::string blocks(32, 'a');
  // A last byte of 0, 17 or 255 is outside the padding range of 1 to 16.
  for (char last : {'\x00', '\x11', '\xFF'}) {
    blocks[31] = last;
    EXPECT_EQ(decrypt(raw_aes(f.key, iv, blocks)), bad_padding) << int(last);
  }
  // The last byte says four padding bytes, but the third of them is 03, so the padding is refused.
  blocks.replace(28, 4, "\x04\x04\x03\x04");  // one padding byte differs
  EXPECT_EQ(decrypt(raw_aes(f.key, iv, blocks)), bad_padding);
  // A second block of all 0x10 is dropped whole, leaving the first block's 16 'a' bytes.
  blocks.replace(16, 16, std::string(16, '\x10'));  // a whole padding block
  EXPECT_EQ(decrypt(raw_aes(f.key, iv, blocks)), Result(std::string(16, 'a')));
}

TEST(DecryptBytes, KeyLengthFailures) {
  PdfEncryption enc = parse(valid_dict());
  using Result = std::variant<std::string, ParseError>;
  // A 10-byte file key gives a 15-byte object key, one short of what AESV2 requires.
  enc.key_length = 10;  // object keys of 15 bytes
  EXPECT_EQ(enc.decrypt_bytes(CryptMethod::AesV2, std::string(10, 'k'), 1, 0, std::string(32, 'x')),
            Result(malformed("AESV2 object key must be 16 bytes")));
  enc.key_length = 0;
  // RC4 refuses a key_length of 0 or 17 before doing any work, and the message carries key_length
  // itself.
  EXPECT_EQ(enc.decrypt_bytes(CryptMethod::Rc4, "", 1, 0, "data"),
            Result(malformed("unsupported RC4 key length 0")));
  enc.key_length = 17;
  EXPECT_EQ(enc.decrypt_bytes(CryptMethod::Rc4, std::string(17, 'k'), 1, 0, "data"),
            Result(malformed("unsupported RC4 key length 17")));
}

Dictionary dict_with(const char* key, Object value) {
  Dictionary d;
  d.set(key, std::move(value));
  return d;
}

// The Label string puts an encrypted string in the stream's dictionary, so round trips cover
// dictionary strings too.
Stream typed_stream(const char* type, std::string data) {
  Stream s;
  s.data = std::move(data);
  if (type != nullptr) s.dict.set("Type", Name{type});
  s.dict.set("Label", String{"label"});
  return s;
}

// Runs decrypt_object_value on the encrypted form of `plain` and returns it.
Object round_trip(const testing::Encryption& fixture, const Object& plain, ObjectId id,
                  std::optional<ParseError>* error = nullptr) {
  // A copy is encrypted in place, then decrypted in place with a PdfEncryption parsed from the
  // same fixture.
  Object stored = plain;
  testing::encrypt_object(fixture, id, stored);
  PdfEncryption enc = from_fixture(fixture);
  auto result =
      parser::decrypt_object_value(stored, id.number, id.generation, enc, fixture.file_key);
  // A caller that passes error receives the result to inspect; otherwise success is expected.
  if (error)
    *error = result;
  else
    EXPECT_EQ(result, std::nullopt);
  return stored;
}

TEST(DecryptObjectValue, NestedStringsAndStreams) {
  Object nested = Dictionary{};
  auto& d = std::get<Dictionary>(nested.value);
  d.set("Title", String{"a title"});
  // Integers, names and references sit beside strings at several depths; only the strings change
  // and come back.
  d.set("Kids", Array{String{"one"}, int64_t{2}, Array{String{"deep"}, Name{"n"}},
                      dict_with("Inner", String{"inner"}), model::Reference{4, 0}});
  for (const Setting& s : settings()) {
    testing::Encryption fixture = testing::make_encryption(s.params);
    EXPECT_EQ(round_trip(fixture, nested, {8, 0}), nested) << s.name;
    Object stream = typed_stream(nullptr, "BT (Hello) Tj ET");
    EXPECT_EQ(round_trip(fixture, stream, {9, 3}), stream) << s.name;
  }
}

TEST(DecryptObjectValue, CrossReferenceAndMetadataStreams) {
  for (bool aes : {false, true}) {
    for (bool metadata : {true, false}) {
      EncryptionParams p = testing::encryption_params(4, 4, 128, aes, "", "o");
      p.encrypt_metadata = metadata;
      testing::Encryption fixture = testing::make_encryption(p);
      // The writer leaves these streams' data as plain text, and the
      // dictionaries' strings encrypted.
      for (const char* type : {"XRef", "Metadata", "Other"}) {
        // The XRef, Metadata and ordinary types are each tried under both methods and both
        // EncryptMetadata values.
        Object plain = typed_stream(type, "<x:xmpmeta/> plain data");
        EXPECT_EQ(round_trip(fixture, plain, {5, 0}), plain) << type << aes << metadata;
      }
    }
  }
}

TEST(DecryptObjectValue, DamagedAesDataStaysAsStored) {
  AesFixture f;
  Object object = Array{String{"good"}, String{std::string(20, 'z')}, String{"also good"}};
  testing::encrypt_object(f.fixture, {12, 0}, object);
  auto& items = std::get<Array>(object.value);
  // The second string is put back as 20 raw bytes, which is not a whole number of AES blocks after
  // an IV, so decrypting it fails.
  items[1] = String{std::string(20, 'z')};
  Stream broken = typed_stream(nullptr, std::string(33, 's'));
  items.push_back(broken);
  // AESV2 failures give no error: each damaged value keeps its stored bytes while the good strings
  // around it are decrypted.
  EXPECT_EQ(parser::decrypt_object_value(object, 12, 0, f.enc, f.fixture.file_key), std::nullopt);
  Object expected =
      Array{String{"good"}, String{std::string(20, 'z')}, String{"also good"}, broken};
  // The expected copy holds the label's plain text, because the raw stream's label is what the
  // walk leaves in place.
  std::get<Stream>(std::get<Array>(expected.value)[3].value).dict.set("Label", String{"label"});
  // The stream's dictionary string was not encrypted either, so it fails and
  // stays as stored like the data.
  EXPECT_EQ(object, expected);
}

TEST(DecryptObjectValue, Rc4FailureIsReturned) {
  PdfEncryption enc = parse(valid_dict());
  enc.key_length = 0;
  Object object = Array{int64_t{1}, String{"x"}};
  // Unlike the AES failures above, an RC4 key length failure is returned to the caller.
  EXPECT_EQ(parser::decrypt_object_value(object, 1, 0, enc, ""),
            std::optional<ParseError>(malformed("unsupported RC4 key length 0")));
}

TEST(DecryptObjectValue, DeepNestingIsWalkedWithoutRecursion) {
  testing::Encryption fixture =
      testing::make_encryption(testing::encryption_params(2, 3, 128, false, "", "o"));
  PdfEncryption enc = from_fixture(fixture);
  // Twenty thousand nested arrays would overflow the stack under a recursive walk.
  const int depth = 20000;
  Object object = String{testing::encrypt_bytes(fixture, {3, 0}, "bottom", false)};
  for (int i = 0; i < depth; ++i) {
    Array wrapper;
    wrapper.push_back(std::move(object));
    object = Object(std::move(wrapper));
  }
  EXPECT_EQ(parser::decrypt_object_value(object, 3, 0, enc, fixture.file_key), std::nullopt);
  const Object* cursor = &object;
  // Following the first element 20000 times reaches the innermost string, which must now be
  // decrypted.
  for (int i = 0; i < depth; ++i) cursor = &cursor->as_array()->front();
  EXPECT_EQ(*cursor->as_string(), "bottom");
  // Take the tree apart level by level; destroying it whole would recurse.
  while (auto* array = object.get_if<Array>()) {
    // The inner element is moved out before the assignment, so the outer array is freed while
    // holding only an empty object.
    Object inner = std::move(array->front());
    object = std::move(inner);
  }
}

TEST(CryptoPrimitives, Sha2AndAes256KnownAnswers) {
  // Each byte becomes two lowercase hex digits, high nibble first.
  auto hex = [](std::string_view bytes) {
    std::string out;
    for (unsigned char c : bytes)
      out += "0123456789abcdef"[c >> 4], out += "0123456789abcdef"[c & 15];
    return out;
  };
  // FIPS 180-2 "abc" digests (first and last bytes) and FIPS 197 appendix C.3.
  EXPECT_EQ(hex(sha256_string("abc")).substr(0, 8), "ba7816bf");
  EXPECT_EQ(hex(sha256_string("abc")).substr(56), "f20015ad");
  EXPECT_EQ(hex(sha384_string("abc")).substr(0, 8), "cb00753f");
  EXPECT_EQ(sha384_string("abc").size(), 48u);
  EXPECT_EQ(hex(sha512_string("abc")).substr(120), "a54ca49f");
  std::string key, plain;
  for (int i = 0; i < 32; ++i) key.push_back(static_cast<char>(i));
  for (int i = 0; i < 16; ++i) plain.push_back(static_cast<char>(i * 0x11));
  // aes_cbc_encrypt returns an optional. Its output here is exactly 16 bytes for 16 bytes of
  // input, so it adds no padding and puts no IV in front.
  std::string cipher = *aes_cbc_encrypt(key, std::string(16, '\0'), plain);
  EXPECT_EQ(hex(cipher), "8ea2b7ca516745bfeafc49904b496089");
  EXPECT_EQ(aes256_ecb_decrypt_block(key, cipher), plain);
  EXPECT_EQ(aes_cbc_decrypt(key, std::string(16, '\0'), cipher), plain);
  // These calls show that a 16-byte key, a 24-byte key, and a ciphertext that is not a whole
  // number of blocks all give nothing.
  EXPECT_EQ(aes256_ecb_decrypt_block(key.substr(0, 16), cipher), std::nullopt);
  EXPECT_EQ(aes_cbc_decrypt(key.substr(0, 24), std::string(16, '\0'), cipher), std::nullopt);
  EXPECT_EQ(aes_cbc_decrypt(key, std::string(16, '\0'), cipher.substr(1)), std::nullopt);
}

TEST(Aes256Password, SaslPrep) {
  struct Case {
    const char* name;
    std::string given;
    std::optional<std::string> prepared;
  };
  const std::vector<Case> cases = {
      {"ASCII", "Secret 1", "Secret 1"},
      {"empty", "", ""},
      {"soft hyphen maps to nothing", "pass\u00ADword", "password"},
      {"ligature to its compatibility form", "\uFB01le", "file"},
      {"no-break space to space", "a\u00A0b", "a b"},
      {"Roman numeral nine", "I\u2168", "IIX"},
      {"precomposed stays", "caf\u00E9", "caf\u00E9"},
      {"combining accent composes", "cafe\u0301", "caf\u00E9"},
      {"control character is prohibited",
       "a\x07"
       "b",
       std::nullopt},
      {"right-to-left mixed with left-to-right", "\u05D0a", std::nullopt},
      {"invalid UTF-8", "\xFF\xFEpw", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(saslprep_utf8(c.given), c.prepared) << c.name;

  using Candidates = std::vector<std::string>;
  // A password that SASLprep leaves unchanged has a single candidate.
  EXPECT_EQ(aes256_password_candidates("plain"), Candidates{"plain"});
  // The prepared form comes first, then the raw bytes when they differ.
  EXPECT_EQ(aes256_password_candidates("pass\u00ADword"),
            (Candidates{"password", "pass\u00ADword"}));
  // When SASLprep refuses a password, the raw bytes are the only candidate.
  EXPECT_EQ(aes256_password_candidates("a\x07"
                                       "b"),
            Candidates{"a\x07"
                       "b"});
  // Candidates are cut to 127 bytes; here 200 bytes become 127.
  EXPECT_EQ(aes256_password_candidates(std::string(200, 'x')), Candidates{std::string(127, 'x')});
}

// Fixtures of our own encryptor, which hashes the passwords as given.
PdfEncryption aes256_fixture(int revision, std::string user, std::string owner,
                             testing::Encryption* out = nullptr) {
  // The encryptor hashes the passwords as given, so passing prepared forms mimics a writer that
  // applies SASLprep.
  testing::Encryption fixture = testing::make_encryption(
      testing::encryption_params(5, revision, 256, true, std::move(user), std::move(owner)));
  // The fixture is copied out before parsing, so callers can compare against its file key.
  if (out) *out = fixture;
  return from_fixture(fixture);
}

using KeyResult = std::variant<std::string, ParseError>;

TEST(Aes256Authenticate, PasswordsArePreparedAndCut) {
  testing::Encryption fixture;
  // What a writer that applies SASLprep stores for "pass<soft hyphen>word"
  // and "<fi ligature>le".
  PdfEncryption enc = aes256_fixture(6, "password", "file", &fixture);
  const KeyResult key = fixture.file_key;
  EXPECT_EQ(enc.authenticate("pass\u00ADword"), key);
  EXPECT_EQ(enc.authenticate("\uFB01le"), key);
  EXPECT_EQ(enc.authenticate("file"), key);
  // SASLprep keeps case, so a different capital letter fails.
  EXPECT_EQ(enc.authenticate("Password"), KeyResult(InvalidPassword{}));

  // A writer that skips SASLprep stores the raw bytes: they open too.
  PdfEncryption raw = aes256_fixture(6, "pass\u00ADword", "own\u00ADer", &fixture);
  EXPECT_EQ(raw.authenticate("pass\u00ADword"), KeyResult(fixture.file_key));
  EXPECT_EQ(raw.authenticate("own\u00ADer"), KeyResult(fixture.file_key));
  // The prepared form of the typed password does not match the stored raw bytes, but the raw
  // candidate tried after it does.
  EXPECT_EQ(raw.authenticate("password"), KeyResult(InvalidPassword{}));

  // SASLprep refuses a control character; the raw bytes are the password.
  PdfEncryption control = aes256_fixture(5,
                                         "a\x07"
                                         "b",
                                         "o", &fixture);
  EXPECT_EQ(control.authenticate("a\x07"
                                 "b"),
            KeyResult(fixture.file_key));

  // Only the first 127 bytes count.
  std::string long_password(127, 'p');
  PdfEncryption cut = aes256_fixture(6, long_password, "o", &fixture);
  EXPECT_EQ(cut.authenticate(long_password + "ignored"), KeyResult(fixture.file_key));
  // Dropping one byte from the first 127 changes the password, so it fails.
  EXPECT_EQ(cut.authenticate(long_password.substr(1)), KeyResult(InvalidPassword{}));
}

TEST(Aes256Authenticate, PermsIsCheckedButNeverRefuses) {
  testing::Encryption fixture;
  PdfEncryption enc = aes256_fixture(6, "same", "same", &fixture);
  // check_perms gives Match for the right key, Mismatch for a wrong one, and Missing for a Perms
  // string shorter than 16 bytes.
  EXPECT_EQ(check_perms(fixture.file_key, enc.perms), PermsCheck::Match);
  EXPECT_EQ(check_perms(std::string(32, 'k'), enc.perms), PermsCheck::Mismatch);
  EXPECT_EQ(check_perms(fixture.file_key, enc.perms.substr(0, 15)), PermsCheck::Missing);

  // Tampered or missing /Perms: the password still opens the file.
  for (std::string perms : {std::string(16, 'x'), std::string()}) {
    // Each pass copies enc and damages only its Perms.
    PdfEncryption damaged = enc;
    damaged.perms = perms;
    EXPECT_EQ(damaged.authenticate("same"), KeyResult(fixture.file_key)) << perms.size();
    EXPECT_EQ(damaged.authenticate("other"), KeyResult(InvalidPassword{})) << perms.size();
  }
  // A damaged /UE gives the user check a wrong key that /Perms rejects; the
  // owner check accepts the same password and its key is the confirmed one.
  PdfEncryption damaged_ue = enc;
  // With equal passwords, the same input passes both the user and the owner check. A damaged UE
  // spoils only the user check's key, and the owner check supplies the confirmed key.
  damaged_ue.user_wrapped = std::string(32, 'w');
  EXPECT_EQ(damaged_ue.authenticate("same"), KeyResult(fixture.file_key));
  // With only the user check available, its unconfirmed key is returned.
  PdfEncryption user_only = aes256_fixture(6, "user", "owner", &fixture);
  // The passwords differ, so "user" passes only the user check, and its wrong key comes back
  // because there is nothing to confirm it against.
  user_only.user_wrapped = std::string(32, 'w');
  auto result = user_only.authenticate("user");
  ASSERT_TRUE(std::holds_alternative<std::string>(result));
  EXPECT_NE(std::get<std::string>(result), fixture.file_key);
  EXPECT_EQ(user_only.authenticate("owner"), KeyResult(fixture.file_key));
}

TEST(Aes256Authenticate, ShortStringsNeverMatch) {
  // from_dict refuses these lengths; the key routines check them again.
  testing::Encryption fixture;
  PdfEncryption enc = aes256_fixture(6, "u", "o", &fixture);
  // The fields are given in the order owner, user, owner_wrapped, user_wrapped.
  const Aes256Strings good{enc.owner, enc.user, enc.owner_wrapped, enc.user_wrapped};
  ASSERT_EQ(aes256_user_file_key(6, good, "u"), fixture.file_key);
  ASSERT_EQ(aes256_owner_file_key(6, good, "o"), fixture.file_key);
  Aes256Strings short_u = good;
  short_u.user = short_u.user.substr(0, 47);
  Aes256Strings short_oe = good;
  short_oe.owner_wrapped = short_oe.owner_wrapped.substr(0, 31);
  // Each routine refuses either short string, whether or not it is the string that routine
  // decrypts.
  for (const Aes256Strings& s : {short_u, short_oe}) {
    EXPECT_EQ(aes256_user_file_key(6, s, "u"), std::nullopt);
    EXPECT_EQ(aes256_owner_file_key(6, s, "o"), std::nullopt);
  }
}

TEST(DecryptBytes, Aes256Failures) {
  testing::Encryption fixture;
  PdfEncryption enc = aes256_fixture(6, "", "o", &fixture);
  auto decrypt = [&](std::string_view key, std::string_view data) {
    return enc.decrypt_bytes(CryptMethod::AesV3, key, 12, 0, data);
  };
  std::string stored = testing::encrypt_bytes(fixture, {12, 0}, "plain text", true);
  ASSERT_EQ(decrypt(fixture.file_key, stored), KeyResult("plain text"));
  // Fewer than 16 bytes cannot hold the IV.
  EXPECT_EQ(decrypt(fixture.file_key, stored.substr(0, 15)),
            KeyResult(malformed("AESV3 payload is missing IV")));
  // Sixteen bytes are an IV alone, with no block to carry padding.
  EXPECT_EQ(decrypt(fixture.file_key, stored.substr(0, 16)),
            KeyResult(malformed("invalid AESV3 padding")));
  EXPECT_EQ(decrypt(fixture.file_key, stored + "x"), KeyResult(malformed("invalid AESV3 padding")));
  // A wrong 32-byte key decrypts to garbage that fails the padding check.
  EXPECT_EQ(decrypt(std::string(32, 'k'), stored), KeyResult(malformed("invalid AESV3 padding")));
  // The file key itself is used, and it must be 32 bytes.
  EXPECT_EQ(decrypt(fixture.file_key.substr(0, 16), stored),
            KeyResult(malformed("AESV3 file key must be 32 bytes")));
  // Object number and generation play no part.
  EXPECT_EQ(enc.decrypt_bytes(CryptMethod::AesV3, fixture.file_key, 99, 7, stored),
            KeyResult("plain text"));
}

// qpdf, an independent implementation, opens the fixtures with both
// passwords and finds the plain content: the fixtures follow the standard.
TEST(Fixtures, QpdfDecryptsThem) {
  // The test is skipped, not failed, when qpdf is not installed.
  if (!testing::qpdf_available()) GTEST_SKIP() << "qpdf not installed";
  for (const Setting& s : settings()) {
    std::string pdf =
        testing::encrypt_pdf(testing::simple_document("Fixture text", "Secret"), s.params);
    // Both passwords must open each fixture. The decrypted output must contain the page text and
    // have no /Encrypt entry left.
    for (const std::string& password : {s.params.user_password, s.params.owner_password}) {
      auto plain = testing::run_qpdf(
          pdf, {"--password=" + password, "--decrypt", "--stream-data=uncompress"});
      ASSERT_TRUE(plain.has_value()) << s.name << " " << password;
      EXPECT_NE(plain->find("Tj ET"), std::string::npos) << s.name;
      EXPECT_EQ(plain->find("/Encrypt"), std::string::npos) << s.name;
    }
  }
}

}  // namespace
}  // namespace tressa::pdf_crypto
