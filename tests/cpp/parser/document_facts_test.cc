// The facts read before any page: versions from the header and catalog, and
// the encryption from the file as stored, with or without the password.
#include "parser/document_facts.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "testing/pdf_encrypt.h"
#include "testing/pdf_writer.h"

namespace tressa::parser {

// For gtest's messages.
void PrintTo(const PdfVersion& v, std::ostream* os) { *os << v.major << "." << v.minor; }

namespace {

namespace obj = testing::obj;
using testing::EncryptionParams;
using testing::PdfWriter;
using testing::XrefKind;

// Reads the facts through a fresh Parser over the bytes, optionally with a password.
DocumentFacts facts_of(std::string_view pdf,
                       std::optional<std::string_view> password = std::nullopt) {
  return read_document_facts(Parser(pdf), password);
}

// simple_document with /Version `version` in its catalog (object 1).
testing::PdfFile document_with_version(std::string_view version) {
  // get_if yields the catalog's dictionary so it can be changed in place; the version is stored as
  // a Name.
  testing::PdfFile file = testing::simple_document("Hello");
  file.objects[0].value.get_if<model::Dictionary>()->set("Version",
                                                         obj::name(std::string(version)));
  return file;
}

// Accepts only digits, one dot and digits, each part one to three digits long. Any extra
// character, missing part or four-digit part gives nullopt. Comparison is numeric part by part, so
// 1.4 sorts before 1.10.
TEST(PdfVersionText, OnlyMajorDotMinorOfOneToThreeDigits) {
  EXPECT_EQ(parse_pdf_version("1.7"), (PdfVersion{1, 7}));
  EXPECT_EQ(parse_pdf_version("2.0"), (PdfVersion{2, 0}));
  EXPECT_EQ(parse_pdf_version("10.123"), (PdfVersion{10, 123}));
  for (std::string_view bad : {"", "1", "1.", ".7", "1.7.1", "1.x", "1.7 ", "1234.5", "1.1234"}) {
    EXPECT_EQ(parse_pdf_version(bad), std::nullopt) << bad;
  }
  EXPECT_LT((PdfVersion{1, 7}), (PdfVersion{2, 0}));
  EXPECT_LT((PdfVersion{1, 4}), (PdfVersion{1, 10}));
}

TEST(HeaderVersion, TheFirstHeaderWithinTheFirstKilobyte) {
  // The header may follow other bytes, end in CRLF or end the file. One starting at offset 1020
  // runs past the first kilobyte and is not found.
  EXPECT_EQ(header_version("%PDF-1.4\n%\xE2\xE3\n1 0 obj"), (PdfVersion{1, 4}));
  EXPECT_EQ(header_version("garbage before\r\n%PDF-2.0\r\n"), (PdfVersion{2, 0}));
  EXPECT_EQ(header_version("%PDF-1.7"), (PdfVersion{1, 7}));  // the file's last bytes
  EXPECT_EQ(header_version(std::string(1020, ' ') + "%PDF-1.6\n"), std::nullopt);
  EXPECT_EQ(header_version("%PDF-x.y\n"), std::nullopt);
  EXPECT_EQ(header_version("no header at all"), std::nullopt);
}

// With no catalog version, version() falls back to the header's 1.7.
TEST(DocumentFacts, PlainDocumentWithTheTextEncryptInItsContent) {
  // An unencrypted file whose page shows "/Encrypt": only the trailer counts.
  const std::string pdf = testing::make_simple_document(
      {"BT /F1 12 Tf 72 700 Td (/Encrypt 9 0 R /Encrypt <<) Tj ET % /Encrypt << >>"});
  // Makes sure the decoy text really appears in the bytes, so that the check below is not vacuous.
  ASSERT_NE(pdf.find("/Encrypt 9 0 R"), std::string::npos);
  DocumentFacts facts = facts_of(pdf);
  EXPECT_EQ(facts.encryption, std::nullopt);
  EXPECT_EQ(facts.open_error, std::nullopt);
  EXPECT_EQ(facts.header_version, (PdfVersion{1, 7}));
  EXPECT_EQ(facts.catalog_version, std::nullopt);
  EXPECT_EQ(facts.version(), (PdfVersion{1, 7}));
}

// version() takes the later of the header and catalog versions. 2.0 beats the header's 1.7, while
// a catalog 1.3 is reported as such but leaves version() at 1.7.
TEST(DocumentFacts, TheCatalogVersionCountsWhenItIsLater) {
  const std::string later = testing::write_pdf(document_with_version("2.0"));
  DocumentFacts facts = facts_of(later);
  EXPECT_EQ(facts.catalog_version, (PdfVersion{2, 0}));
  EXPECT_EQ(facts.version(), (PdfVersion{2, 0}));

  DocumentFacts earlier = facts_of(testing::write_pdf(document_with_version("1.3")));
  EXPECT_EQ(earlier.catalog_version, (PdfVersion{1, 3}));
  EXPECT_EQ(earlier.version(), (PdfVersion{1, 7}));

  // A catalog inside an object stream is read once the streams are unpacked;
  // the trailer is then the cross-reference stream.
  PdfWriter w;
  uint32_t pages = w.add(
      obj::dict({{"Type", obj::name("Pages")}, {"Kids", obj::array({})}, {"Count", obj::num(0)}}));
  // Catalog number 20 exists only inside the object stream, so its /Version 1.9 can be found only
  // after unpacking. The trailer's /Root reaches it through the cross-reference stream.
  w.add_object_stream({{20, obj::dict({{"Type", obj::name("Catalog")},
                                       {"Pages", obj::ref(pages)},
                                       {"Version", obj::name("1.9")}})}});
  DocumentFacts compressed =
      facts_of(w.finish(obj::dictionary({{"Root", obj::ref(20)}}), XrefKind::Stream));
  EXPECT_EQ(compressed.catalog_version, (PdfVersion{1, 9}));
  EXPECT_EQ(compressed.version(), (PdfVersion{1, 9}));
  EXPECT_EQ(compressed.encryption, std::nullopt);
}

// One encryption setup: the arguments for encryption_params, then the key length and method that
// the facts are expected to report.
struct EncryptionCase {
  const char* label;
  int version;
  int revision;
  int bits;
  bool aes;
  int64_t key_bits;
  EncryptionMethod method;
};

TEST(DocumentFacts, EncryptionIsReportedWithoutThePassword) {
  const std::vector<EncryptionCase> cases = {
      {"RC4 40", 1, 2, 40, false, 40, EncryptionMethod::Rc4},
      {"RC4 128", 2, 3, 128, false, 128, EncryptionMethod::Rc4},
      {"RC4 crypt filter", 4, 4, 128, false, 128, EncryptionMethod::Rc4},
      {"AES-128", 4, 4, 128, true, 128, EncryptionMethod::Aes128},
      {"AES-256 R5", 5, 5, 256, true, 256, EncryptionMethod::Aes256},
      {"AES-256 R6", 5, 6, 256, true, 256, EncryptionMethod::Aes256},
  };
  for (const EncryptionCase& c : cases) {
    // Each case is written once with a direct and once with an indirect encryption dictionary, as
    // the label records.
    for (bool direct : {false, true}) {
      EncryptionParams params =
          testing::encryption_params(c.version, c.revision, c.bits, c.aes, "user", "owner");
      const std::string pdf = testing::encrypt_pdf(document_with_version("1.8"), params, direct);
      const std::string label = std::string(c.label) + (direct ? " direct" : " indirect");
      // With no password and with a wrong one, the encryption is still described from its
      // dictionary, and open_error is InvalidPassword.
      for (std::optional<std::string_view> password :
           {std::optional<std::string_view>(), std::optional<std::string_view>("wrong")}) {
        DocumentFacts facts = facts_of(pdf, password);
        ASSERT_TRUE(facts.encryption.has_value()) << label;
        EXPECT_EQ(facts.encryption->filter, "Standard") << label;
        EXPECT_EQ(facts.encryption->version, c.version) << label;
        EXPECT_EQ(facts.encryption->revision, c.revision) << label;
        EXPECT_EQ(facts.encryption->key_bits, c.key_bits) << label;
        EXPECT_EQ(facts.encryption->method, c.method) << label;
        EXPECT_EQ(facts.open_error, ParseError(InvalidPassword{})) << label;
        // Names are not encrypted: the catalog's version needs no password.
        EXPECT_EQ(facts.catalog_version, (PdfVersion{1, 8})) << label;
      }
      // Both the user and the owner password open the file, which clears open_error, and version()
      // is then 1.8.
      for (std::string_view password : {"user", "owner"}) {
        DocumentFacts opened = facts_of(pdf, password);
        EXPECT_EQ(opened.open_error, std::nullopt) << label << " " << password;
        EXPECT_EQ(opened.encryption->method, c.method) << label;
        EXPECT_EQ(opened.version(), (PdfVersion{1, 8})) << label;
      }
    }
  }
}

// An empty user password lets the file open with no password given: open_error stays empty even
// though the facts report AES-128.
TEST(DocumentFacts, AnEmptyUserPasswordOpensWithoutOne) {
  const std::string pdf = testing::encrypt_pdf(
      testing::simple_document("Hello"), testing::encryption_params(4, 4, 128, true, "", "owner"));
  DocumentFacts facts = facts_of(pdf);
  ASSERT_TRUE(facts.encryption.has_value());
  EXPECT_EQ(facts.encryption->method, EncryptionMethod::Aes128);
  EXPECT_EQ(facts.open_error, std::nullopt);
}

TEST(DocumentFacts, AnEncryptionTheHandlerCannotReadKeepsWhatItsDictionarySays) {
  // Starts from a readable RC4 dictionary, then names another handler and a 256-bit /Length. The
  // facts keep the dictionary's own values, leave method unset and give UnsupportedEncryption.
  testing::Encryption enc =
      testing::make_encryption(testing::encryption_params(2, 3, 128, false, "u", "o"));
  enc.dict.set("Filter", obj::name("Adobe.PubSec"));
  enc.dict.set("Length", obj::num(256));
  DocumentFacts facts = facts_of(testing::encrypt_pdf(testing::simple_document("Hi"), enc));
  ASSERT_TRUE(facts.encryption.has_value());
  EXPECT_EQ(facts.encryption->filter, "Adobe.PubSec");
  EXPECT_EQ(facts.encryption->version, 2);
  EXPECT_EQ(facts.encryption->revision, 3);
  EXPECT_EQ(facts.encryption->key_bits, 256);  // as stored
  EXPECT_EQ(facts.encryption->method, std::nullopt);
  EXPECT_EQ(facts.open_error, ParseError(UnsupportedEncryption{"security handler Adobe.PubSec"}));

  // /Encrypt naming no dictionary: encrypted, nothing more known.
  std::string pdf = testing::encrypt_pdf(testing::simple_document("Hi"),
                                         testing::encryption_params(2, 3, 128, false, "u", "o"));
  // The 14 replaced characters are exactly /Encrypt 7 0 R. /Encrypt now points at object 70, which
  // the file does not contain.
  pdf.replace(pdf.find("/Encrypt 7 0 R"), 14, "/Encrypt 70 0 R");
  DocumentFacts dangling = facts_of(pdf);
  ASSERT_TRUE(dangling.encryption.has_value());
  // With no dictionary to read, filter and method stay unset and open_error is
  // MalformedEncryption.
  EXPECT_EQ(dangling.encryption->filter, std::nullopt);
  EXPECT_EQ(dangling.encryption->method, std::nullopt);
  EXPECT_EQ(dangling.open_error, ParseError(MalformedEncryption{"/Encrypt is not a dictionary"}));
}

}  // namespace
}  // namespace tressa::parser
