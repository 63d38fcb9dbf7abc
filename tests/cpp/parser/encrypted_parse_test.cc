// Encrypted documents through the whole parser: fixtures from our own
// encryptor, files written by qpdf, and the corpus's encrypted files.
#include <gtest/gtest.h>

#include <string>

#include "filters/flate.h"
#include "parser/parser.h"
#include "testing/corpus.h"
#include "testing/pdf_encrypt.h"
#include "testing/pdf_writer.h"

namespace tressa::parser {
namespace {

using model::Dictionary;
using model::Name;
using model::Object;
using model::ObjectId;
using testing::EncryptionParams;
using testing::PdfFile;

// Bytes expected in object 4, the fixture's content stream. The tests compare decrypted stream
// data with this string byte for byte, so it must match what simple_document writes.
const char* kContent = "BT /F1 24 Tf 72 700 Td <48656C6C6F> Tj ET";

// Builds a fresh Parser for each call, so every password attempt starts from the raw bytes.
// std::nullopt means no password was given; the EmptyUserPassword test checks that case apart from
// the empty string.
ParseResult parse(std::string_view pdf, std::optional<std::string_view> password) {
  return Parser(pdf).parse_with_password(password);
}

const PdfDoc* doc_of(const ParseResult& result) { return std::get_if<PdfDoc>(&result); }

ParseError error_of(const ParseResult& result) {
  if (auto* e = std::get_if<ParseError>(&result)) return *e;
  return MalformedEncryption{"parse succeeded"};
}

// Looks objects up under generation 0 only, which is what the fixtures use.
const Object* object(const PdfDoc& doc, uint32_t number) { return doc.find(ObjectId{number, 0}); }

// The placeholder text makes a missing or non-stream object fail the comparison instead of
// dereferencing null.
std::string stream_data(const PdfDoc& doc, uint32_t number) {
  const Object* o = object(doc, number);
  return o && o->as_stream() ? o->as_stream()->data : "<not a stream>";
}

// Each step of the lookup may fail: a missing object, a non-dictionary, a missing key or a
// non-string value. Every one of these ends in the placeholder.
std::string string_entry(const PdfDoc& doc, uint32_t number, const char* key) {
  const Object* o = object(doc, number);
  const Dictionary* d = o ? o->as_dict() : nullptr;
  const Object* v = d ? d->find(key) : nullptr;
  return v && v->as_string() ? *v->as_string() : "<no string>";
}

// The objects of simple_document came back as written.
void expect_plain_document(const ParseResult& result, const std::string& label) {
  const PdfDoc* doc = doc_of(result);
  // The streamed message is evaluated only when the assertion fails, that is, when the variant
  // holds a ParseError. The alternative's index tells which error came back. On failure ASSERT
  // returns from this helper only, not from the calling test.
  ASSERT_NE(doc, nullptr) << label << " error index " << std::get<ParseError>(result).index();
  EXPECT_EQ(stream_data(*doc, 4), kContent) << label;
  EXPECT_EQ(string_entry(*doc, 6, "Title"), "Plain title") << label;
  // Checks that the unencrypted catalog name survives; only strings and streams are encrypted.
  EXPECT_TRUE(object(*doc, 1)->as_dict()->find("Type")->is_name("Catalog")) << label;
}

// A fresh fixture for each use, since encrypt_pdf and the qpdf helper each take their own copy.
PdfFile document() { return testing::simple_document("Hello"); }

TEST(EncryptedParse, OpensWithUserAndOwnerPasswords) {
  // Arguments to encryption_params are V, R, key length in bits, AES or RC4, user password, owner
  // password. For example (5, 6, 256, true, ...) is V5 R6 with AES-256.
  const std::vector<std::pair<const char*, EncryptionParams>> settings = {
      {"R2 RC4 40", testing::encryption_params(1, 2, 40, false, "user", "owner")},
      {"R3 RC4 128", testing::encryption_params(2, 3, 128, false, "user", "owner")},
      {"R3 RC4 40", testing::encryption_params(2, 3, 40, false, "user", "owner")},
      {"R4 RC4 128", testing::encryption_params(4, 4, 128, false, "user", "owner")},
      {"R4 AES 128", testing::encryption_params(4, 4, 128, true, "user", "owner")},
      {"R5 AES 256", testing::encryption_params(5, 5, 256, true, "user", "owner")},
      {"R6 AES 256", testing::encryption_params(5, 6, 256, true, "user", "owner")},
  };
  for (const auto& [name, p] : settings) {
    // Writes the /Encrypt dictionary either inline in the trailer or as an indirect object; the
    // same flag is the direct_dict parameter further down.
    for (bool direct : {false, true}) {
      std::string label = std::string(name) + (direct ? " direct" : " indirect");
      std::string pdf = testing::encrypt_pdf(document(), p, direct);
      expect_plain_document(parse(pdf, "user"), label + " user");
      expect_plain_document(parse(pdf, "owner"), label + " owner");
      // A wrong password and an absent one both end as InvalidPassword, not as a malformed file.
      EXPECT_EQ(error_of(parse(pdf, "wrong")), ParseError(InvalidPassword{})) << label;
      EXPECT_EQ(error_of(parse(pdf, std::nullopt)), ParseError(InvalidPassword{})) << label;
    }
  }
}

TEST(EncryptedParse, EmptyUserPassword) {
  // An empty user password lets the file open with no password, with "" or with the owner
  // password. "user" is then simply a wrong password.
  for (EncryptionParams p : {testing::encryption_params(4, 4, 128, false, "", "owner"),
                             testing::encryption_params(4, 4, 128, true, "", "owner"),
                             testing::encryption_params(5, 6, 256, true, "", "owner")}) {
    std::string pdf = testing::encrypt_pdf(document(), p);
    std::string label = "V" + std::to_string(p.version) + (p.aes ? " AES" : " RC4");
    expect_plain_document(parse(pdf, std::nullopt), label + " absent");
    expect_plain_document(parse(pdf, ""), label + " empty");
    expect_plain_document(parse(pdf, "owner"), label + " owner");
    EXPECT_EQ(error_of(parse(pdf, "user")), ParseError(InvalidPassword{})) << label;
  }
}

TEST(EncryptedParse, Aes256PasswordsAfterSaslPrep) {
  // The stored hashes are those of the prepared passwords "password" and
  // "file"; the reader types a soft hyphen and a ligature.
  std::string pdf = testing::encrypt_pdf(
      document(), testing::encryption_params(5, 6, 256, true, "password", "file"));
  // SASLprep maps the soft hyphen U+00AD to nothing and folds the ligature U+FB01 to "fi". So
  // these inputs prepare to "password" and "file", while the ASCII hyphen in "pass-word" is kept
  // and fails.
  expect_plain_document(parse(pdf, "pass\u00ADword"), "soft hyphen");
  expect_plain_document(parse(pdf, "\uFB01le"), "ligature");
  EXPECT_EQ(error_of(parse(pdf, "pass-word")), ParseError(InvalidPassword{}));
}

// Damaged AES-256 dictionaries: an error or a fallback, never a crash.
TEST(EncryptedParse, DamagedAes256Dictionary) {
  EncryptionParams p = testing::encryption_params(5, 6, 256, true, "user", "owner");
  // Each call starts from a new dictionary for the same parameters, replaces one key with a string
  // or erases it, and encrypts the fixture with the result.
  auto with = [&](const char* key, std::optional<std::string> value) {
    testing::Encryption enc = testing::make_encryption(p);
    if (value) {
      enc.dict.set(key, model::String{*value});
    } else {
      enc.dict.entries.erase(key);
    }
    return testing::encrypt_pdf(document(), enc);
  };
  testing::Encryption reference = testing::make_encryption(p);
  // Taken from a dictionary built separately from the one in each file. The substr and
  // concatenation below rely on it having the value make_encryption writes for these parameters.
  const std::string user = *reference.dict.find("U")->as_string();
  auto malformed = [](const char* m) { return ParseError(MalformedEncryption{m}); };
  // 40 bytes where 48 are expected.
  EXPECT_EQ(error_of(parse(with("U", user.substr(0, 40)), "user")),
            malformed("unexpected /O or /U length"));
  // 20 bytes where /UE must be 32.
  EXPECT_EQ(error_of(parse(with("UE", std::string(20, 'e')), "user")),
            malformed("unexpected /OE or /UE length"));
  // Missing /OE is rejected even though the user password does not need it.
  EXPECT_EQ(error_of(parse(with("OE", std::nullopt), "user")), malformed("missing /OE"));
  // /U longer than 48 bytes (some writers pad it): the first 48 count.
  expect_plain_document(parse(with("U", user + std::string(79, '\0')), "user"), "long /U");
  // A /UE of the right length but wrong content: the user password gives a
  // wrong key (its data fails to decrypt and stays as stored), the owner
  // password still opens the file.
  std::string bad_ue = with("UE", std::string(32, 'e'));
  // The parse succeeds, but the key unwrapped from the bad /UE is wrong, so object 4 no longer
  // equals kContent.
  ParseResult garbled = parse(bad_ue, "user");
  ASSERT_NE(doc_of(garbled), nullptr);
  EXPECT_NE(stream_data(*doc_of(garbled), 4), kContent);
  expect_plain_document(parse(bad_ue, "owner"), "bad /UE, owner");
  // /Perms damaged, cut short or missing: the document opens.
  for (std::optional<std::string> perms :
       {std::optional<std::string>(std::string(16, 'p')), std::optional<std::string>("short"),
        std::optional<std::string>()}) {
    // Labels read "Perms 16", "Perms 5" and "Perms missing".
    std::string label = "Perms " + (perms ? std::to_string(perms->size()) : "missing");
    expect_plain_document(parse(with("Perms", perms), "user"), label);
  }
}

TEST(EncryptedParse, Aes256WithoutFileIdentifier) {
  // Revisions 5 and 6 do not use /ID; up to revision 4 it stays required.
  for (EncryptionParams p : {testing::encryption_params(5, 6, 256, true, "u", "o"),
                             testing::encryption_params(4, 4, 128, true, "u", "o")}) {
    std::string pdf = testing::encrypt_pdf(document(), p);
    size_t at = pdf.find("/ID");
    ASSERT_NE(at, std::string::npos);
    // The three-byte replacement keeps every later byte offset unchanged. Only the key stops being
    // /ID.
    pdf.replace(at, 3, "/Xx");
    ParseResult result = parse(pdf, "u");
    // Version 5 is the R6 case, which opens without /ID. The V4 case must fail.
    if (p.version == 5) {
      expect_plain_document(result, "R6 without /ID");
    } else {
      EXPECT_EQ(error_of(result), ParseError(MalformedEncryption{"encrypted file is missing /ID"}));
    }
  }
}

TEST(EncryptedParse, EncryptionDictionaryStaysAsStored) {
  EncryptionParams p = testing::encryption_params(2, 3, 128, false, "", "owner");
  testing::Encryption enc = testing::make_encryption(p);
  const PdfDoc* doc = nullptr;
  // The parse compares object 7 with a dictionary freshly built from the same parameters. Equality
  // shows that the parser leaves the /O and /U strings of the encryption dictionary undecrypted.
  ParseResult result = parse(testing::encrypt_pdf(document(), p), std::nullopt);
  doc = doc_of(result);
  ASSERT_NE(doc, nullptr);
  // encrypt_pdf stores the dictionary as object 7.
  EXPECT_EQ(*object(*doc, 7), Object(enc.dict));
}

TEST(EncryptedParse, CrossReferenceStreamTrailer) {
  for (bool aes : {false, true}) {
    std::string pdf =
        testing::encrypt_pdf(document(), testing::encryption_params(4, 4, 128, aes, "u", "o"),
                             /*direct_dict=*/false, testing::XrefKind::Stream);
    ParseResult result = parse(pdf, "u");
    expect_plain_document(result, aes ? "xref aes" : "xref rc4");
    // The cross-reference stream's data stays as stored: its first entry is
    // the free head of the list (type 0, generation 65535).
    const PdfDoc& doc = std::get<PdfDoc>(result);
    bool found = false;
    for (const auto& [id, o] : doc.objects) {
      const model::Stream* s = o.as_stream();
      // Only cross-reference streams are checked; every other stream is skipped.
      if (!s || !s->dict.find("Type") || !s->dict.find("Type")->is_name("XRef")) continue;
      found = true;
      // Seven bytes: a type byte 0, four zero bytes, then FF FF as a two-byte generation, which is
      // 65535. If the parser had decrypted this stream, these bytes would be scrambled.
      EXPECT_EQ(s->data.substr(0, 7), std::string("\0\0\0\0\0\xFF\xFF", 7));
    }
    // Guards against the loop passing vacuously when no XRef stream was found.
    EXPECT_TRUE(found);
  }
}

TEST(EncryptedParse, MetadataStreamWithoutMetadataEncryption) {
  for (bool encrypt_metadata : {true, false}) {
    PdfFile file = document();
    Dictionary meta;
    meta.set("Type", Name{"Metadata"});
    meta.set("Subtype", Name{"XML"});
    file.objects.push_back({{9, 0}, model::Stream{"<x:xmpmeta>plain</x:xmpmeta>", meta}});
    EncryptionParams p = testing::encryption_params(4, 4, 128, true, "", "o");
    // With encrypt_metadata false, the writer leaves object 9 as plain text and the parser must
    // not decrypt it. With true, it is encrypted and must come back as the same text.
    p.encrypt_metadata = encrypt_metadata;
    ParseResult result = parse(testing::encrypt_pdf(file, p), std::nullopt);
    expect_plain_document(result, "metadata");
    EXPECT_EQ(stream_data(std::get<PdfDoc>(result), 9), "<x:xmpmeta>plain</x:xmpmeta>");
  }
}

TEST(EncryptedParse, ObjectStreamIsDecryptedThenUnpacked) {
  for (bool aes : {false, true}) {
    PdfFile file = document();
    // Object 6 (the /Info dictionary) moves into an encrypted object stream;
    // its string is encrypted only as part of the container.
    file.objects.erase(file.objects.begin() + 5);
    std::string body =
        testing::serialize(testing::obj::dict({{"Title", testing::obj::str("Plain title")}}));
    std::string header = "6 0 ";
    Dictionary dict;
    dict.set("Type", Name{"ObjStm"});
    dict.set("N", int64_t{1});
    // /First is the offset of the first object in the stream data. The header "6 0 " is 4 bytes
    // long, so the body starts at 4.
    dict.set("First", static_cast<int64_t>(header.size()));
    file.objects.push_back({{10, 0}, model::Stream{header + body, dict}});
    std::string pdf =
        testing::encrypt_pdf(file, testing::encryption_params(4, 4, 128, aes, "", "o"));
    expect_plain_document(parse(pdf, std::nullopt), aes ? "objstm aes" : "objstm rc4");
  }
}

TEST(EncryptedParse, DamagedAesStringStaysAsStored) {
  PdfFile file = document();
  EncryptionParams p = testing::encryption_params(4, 4, 128, true, "", "o");
  std::string pdf = testing::encrypt_pdf(file, p);
  // Replace the encrypted title by 20 bytes that cannot be AES data.
  testing::Encryption enc = testing::make_encryption(p);
  // Re-encrypts the title under object 6 with AES, so that its serialized form can be located in
  // the file and overwritten. The ASSERT below catches the case where it is not found.
  std::string title = testing::encrypt_bytes(enc, {6, 0}, "Plain title", true);
  std::string stored = testing::serialize(testing::obj::str(title));
  // AES-CBC data is a 16-byte IV followed by whole 16-byte blocks. 20 bytes is not a multiple of
  // 16, so decryption must fail and the bytes are kept as stored.
  std::string damaged = testing::serialize(testing::obj::str(std::string(20, 'z')));
  size_t at = pdf.find(stored);
  ASSERT_NE(at, std::string::npos);
  pdf.replace(at, stored.size(), damaged);
  ParseResult result = parse(pdf, std::nullopt);
  const PdfDoc* doc = doc_of(result);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(string_entry(*doc, 6, "Title"), std::string(20, 'z'));
  // The damaged string does not stop the content stream from being decrypted.
  EXPECT_EQ(stream_data(*doc, 4), kContent);
}

TEST(EncryptedParse, EncryptionStepErrors) {
  PdfFile file = document();
  std::string pdf =
      testing::encrypt_pdf(file, testing::encryption_params(2, 3, 128, false, "", "o"));
  // Works on a copy of the file. If the pattern is missing, it reports that and returns the copy
  // unchanged.
  auto replaced = [&](std::string_view from, std::string_view to) {
    std::string copy = pdf;
    size_t at = copy.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) copy.replace(at, from.size(), to);
    return copy;
  };
  auto malformed = [](const char* m) { return ParseError(MalformedEncryption{m}); };
  // Object 70 does not exist, so the reference resolves to no dictionary.
  EXPECT_EQ(error_of(parse(replaced("/Encrypt 7 0 R", "/Encrypt 70 0 R"), std::nullopt)),
            malformed("/Encrypt is not a dictionary"));
  EXPECT_EQ(error_of(parse(replaced("/ID", "/Xx"), std::nullopt)),
            malformed("encrypted file is missing /ID"));
  // Only the Standard security handler is accepted; any other name is unsupported rather than
  // malformed.
  EXPECT_EQ(error_of(parse(replaced("/Filter /Standard", "/Filter /Other"), std::nullopt)),
            ParseError(UnsupportedEncryption{"security handler Other"}));
}

// Runs qpdf on a plain document; nullopt (and a skip) without qpdf.
std::optional<std::string> qpdf_encrypted(const std::vector<std::string>& args) {
  std::string plain = testing::write_pdf(document());
  // Uncompressed streams let expect_plain_anywhere find kContent as a literal substring.
  // --allow-weak-crypto lets qpdf write the RC4 and 40-bit cases.
  std::vector<std::string> all = {"--compress-streams=n", "--allow-weak-crypto"};
  all.insert(all.end(), args.begin(), args.end());
  return testing::run_qpdf(plain, all);
}

// The content stream and /Info title, wherever qpdf numbered them.
void expect_plain_anywhere(const ParseResult& result, const std::string& label) {
  const PdfDoc* doc = doc_of(result);
  ASSERT_NE(doc, nullptr) << label;
  bool content = false, title = false;
  // qpdf may renumber objects, so every object is searched for the content and the title.
  for (const auto& [id, o] : doc->objects) {
    if (auto* s = o.as_stream()) content |= s->data.find(kContent) != std::string::npos;
    if (auto* d = o.as_dict()) {
      const Object* t = d->find("Title");
      title |= t && t->as_string() && *t->as_string() == "Plain title";
    }
  }
  EXPECT_TRUE(content) << label;
  EXPECT_TRUE(title) << label;
}

TEST(EncryptedParse, FilesWrittenByQpdf) {
  if (!testing::qpdf_available()) GTEST_SKIP() << "qpdf not installed";
  struct Case {
    const char* name;
    std::vector<std::string> args;
  };
  const std::vector<Case> cases = {
      {"RC4 40", {"--encrypt", "user", "owner", "40", "--"}},
      {"RC4 128", {"--encrypt", "user", "owner", "128", "--use-aes=n", "--"}},
      {"RC4 128 R4", {"--encrypt", "user", "owner", "128", "--use-aes=n", "--force-V4", "--"}},
      {"AES 128", {"--encrypt", "user", "owner", "128", "--use-aes=y", "--"}},
      {"AES 128 no metadata",
       {"--encrypt", "user", "owner", "128", "--use-aes=y", "--cleartext-metadata", "--"}},
      {"AES 256 R6", {"--encrypt", "user", "owner", "256", "--"}},
      {"AES 256 R5", {"--encrypt", "user", "owner", "256", "--force-R5", "--"}},
      {"AES 256 no metadata", {"--encrypt", "user", "owner", "256", "--cleartext-metadata", "--"}},
  };
  for (const Case& c : cases) {
    auto pdf = qpdf_encrypted(c.args);
    ASSERT_TRUE(pdf.has_value()) << c.name;
    expect_plain_anywhere(parse(*pdf, "user"), std::string(c.name) + " user");
    expect_plain_anywhere(parse(*pdf, "owner"), std::string(c.name) + " owner");
    EXPECT_EQ(error_of(parse(*pdf, "nope")), ParseError(InvalidPassword{})) << c.name;
    EXPECT_EQ(error_of(parse(*pdf, std::nullopt)), ParseError(InvalidPassword{})) << c.name;
  }
  for (const char* bits : {"128", "256"}) {
    // An empty user password is passed as an empty argument.
    auto empty_user = qpdf_encrypted({"--encrypt", "", "owner", bits, "--"});
    ASSERT_TRUE(empty_user.has_value()) << bits;
    expect_plain_anywhere(parse(*empty_user, std::nullopt), std::string(bits) + " absent");
    expect_plain_anywhere(parse(*empty_user, ""), std::string(bits) + " empty");
    expect_plain_anywhere(parse(*empty_user, "owner"), std::string(bits) + " owner");
  }
  // Non-ASCII passwords, whether or not the writer applied SASLprep to them.
  for (const char* password : {"pass\u00ADword", "\u00FCber", "\uFB01le"}) {
    auto pdf = qpdf_encrypted({"--encrypt", password, "owner", "256", "--"});
    ASSERT_TRUE(pdf.has_value()) << password;
    expect_plain_anywhere(parse(*pdf, password), password);
    EXPECT_EQ(error_of(parse(*pdf, "uber")), ParseError(InvalidPassword{})) << password;
  }
}

// Share of streams that look decrypted: FlateDecode streams that start with
// a zlib header or, in a file without them, unfiltered streams that are
// mostly printable text. Near 1 when the document was decrypted with the
// right key, near 0 otherwise.
double plain_stream_share(const PdfDoc& doc) {
  int flate = 0, flate_good = 0, plain = 0, plain_good = 0;
  for (const auto& [id, o] : doc.objects) {
    const model::Stream* s = o.as_stream();
    if (!s || s->data.empty()) continue;
    // Cross-reference streams are stored unencrypted and would otherwise count toward the share.
    if (s->dict.find("Type") && s->dict.find("Type")->is_name("XRef")) continue;
    const Object* filter = s->dict.find("Filter");
    if (filter && filter->is_name("FlateDecode")) {
      ++flate;
      // A one-byte Flate stream still counts as a candidate, but it can never pass the test.
      if (s->data.size() < 2) continue;
      unsigned cmf = static_cast<uint8_t>(s->data[0]), flg = static_cast<uint8_t>(s->data[1]);
      // This is the zlib header rule: the low nibble of CMF is 8 for deflate, and CMF*256+FLG must
      // be a multiple of 31. For 78 9C, 120*256+156 = 30876 = 31*996, so it passes.
      flate_good += (cmf & 0x0F) == 8 && (cmf * 256 + flg) % 31 == 0;
    } else if (!filter) {
      ++plain;
      size_t printable = 0;
      for (char c : s->data) printable += (c >= 0x20 && c < 0x7F) || c == '\n' || c == '\r';
      // At least 90 percent printable: a 100-byte stream needs 90 printable bytes.
      plain_good += printable * 10 >= s->data.size() * 9;
    }
  }
  // Flate streams decide the share whenever there are any. Unfiltered streams count only in a file
  // with no Flate streams, and a file with neither kind gives 0.
  if (flate > 0) return static_cast<double>(flate_good) / flate;
  return plain == 0 ? 0.0 : static_cast<double>(plain_good) / plain;
}

// Every encrypted file of the corpus opens with its user and owner passwords
// and with no other.
void check_corpus_file(const testing::CorpusEntry& e, const std::string& bytes) {
  std::vector<std::string> passwords = {e.user_password};
  // "?" marks an owner password the corpus does not know, so only the user password is tried. That
  // user password may be the empty string.
  if (e.owner_password != "?") passwords.push_back(e.owner_password);
  for (const std::string& password : passwords) {
    ParseResult result = parse(bytes, password);
    const PdfDoc* doc = doc_of(result);
    ASSERT_NE(doc, nullptr) << e.relative_path << " password '" << password << "'";
    // Above 0.9 means nearly all checked streams decrypted to recognisable data.
    EXPECT_GT(plain_stream_share(*doc), 0.9) << e.relative_path << " password '" << password << "'";
  }
  EXPECT_EQ(error_of(parse(bytes, "not the password")), ParseError(InvalidPassword{}))
      << e.relative_path;
}

// Includes linearized files whose /Encrypt and /ID are only in the first-page
// trailer near the start; the main trailer at the end holds just /Size.
TEST(EncryptedParse, CorpusFiles) {
  if (!testing::corpus_dir()) GTEST_SKIP() << "corpus absent";
  int seen = 0;
  for (const testing::CorpusEntry& e : testing::corpus_entries()) {
    // Entries marked "none", or with no encryption field at all, are not encrypted.
    if (e.encrypted == "none" || e.encrypted.empty()) continue;
    auto bytes = testing::read_file(e.path);
    ASSERT_TRUE(bytes.has_value()) << e.relative_path;
    ++seen;
    check_corpus_file(e, *bytes);
  }
  // Fails if the corpus holds no encrypted file at all, so the test cannot pass by checking
  // nothing.
  EXPECT_GT(seen, 0);
}

}  // namespace
}  // namespace tressa::parser
