// Test-side PDF writer and encryptor. Builds small documents as object trees,
// encrypts them with the Standard security handler (computed here with Nettle,
// independently of the library) and serialises them to bytes; optionally runs
// the qpdf tool to produce files from a second, independent writer.
#ifndef TRESSA_TESTING_PDF_ENCRYPT_H_
#define TRESSA_TESTING_PDF_ENCRYPT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/object.h"
#include "testing/pdf_writer.h"

namespace tressa::testing {

// One indirect object of a document under construction.
struct PdfObject {
  model::ObjectId id;
  model::Object value;
};

// A document before serialisation: its objects and trailer. /Size is added
// by write_pdf.
struct PdfFile {
  std::vector<PdfObject> objects;
  model::Dictionary trailer;
};

// How to encrypt: version and revision of the Standard handler.
struct EncryptionParams {
  int version = 2;     // 1, 2, 4 or 5
  int revision = 3;    // 2, 3 or 4; 5 or 6 with version 5
  int key_bits = 128;  // /Length; version 1 always uses 40, version 5 256
  bool aes = false;    // version 4: AESV2 crypt filter instead of V2 (RC4); version 5: always AESV3
  bool encrypt_metadata = true;
  // Version 5 hashes the first 127 bytes of these as they are: a caller
  // wanting SASLprep gives the prepared form.
  std::string user_password;
  std::string owner_password;  // empty: the user password is used
  int32_t permissions = -44;
  std::string file_id = std::string("\x11\x22\x33\x44tressa-file-id", 18);
  // Hash the whole MD5 digest (instead of its first key-length bytes) in the
  // 50 rounds that make the owner key; writers differ on this for keys
  // shorter than 128 bits.
  bool owner_rounds_hash_whole_digest = false;
};

// Parameters for version `v`, revision `r`, a `bits`-bit key, AES or RC4,
// and the two passwords; the other fields keep their defaults.
EncryptionParams encryption_params(int v, int r, int bits, bool aes, std::string user,
                                   std::string owner);

// An encryption dictionary and the file key it stands for.
struct Encryption {
  EncryptionParams params;
  model::Dictionary dict;  // /Filter /Standard ... as written to the file
  std::string file_key;    // 32 bytes for version 5
};

Encryption make_encryption(const EncryptionParams& params);

// Encrypts one string or stream body of object `id` as a writer would.
std::string encrypt_bytes(const Encryption& enc, model::ObjectId id, std::string_view plain,
                          bool aes);

// Encrypts every string and stream body in `object` in place, leaving
// cross-reference streams (and, without metadata encryption, metadata
// streams) as they are.
void encrypt_object(const Encryption& enc, model::ObjectId id, model::Object& object);

// The whole file, with a cross-reference section of kind `xref`.
std::string write_pdf(const PdfFile& file, XrefKind xref = XrefKind::Table);

// A one-page document: 1 Catalog, 2 Pages, 3 Page, 4 content stream showing
// `text` in Helvetica 24 (as a hex string), 5 the font, 6 an /Info dictionary
// with /Title `title`, referenced from the trailer.
PdfFile simple_document(std::string_view text, std::string_view title = "Plain title");

// Encrypts all objects of `file`, adds the encryption dictionary (as a new
// indirect object, or directly in the trailer) and /ID, and writes the file.
std::string encrypt_pdf(PdfFile file, const EncryptionParams& params, bool direct_dict = false,
                        XrefKind xref = XrefKind::Table);
// The same with an encryption made (and perhaps altered) by the caller; its
// dictionary is written as it is.
std::string encrypt_pdf(PdfFile file, const Encryption& enc, bool direct_dict = false,
                        XrefKind xref = XrefKind::Table);

// qpdf on PATH?
bool qpdf_available();

// Runs `qpdf <args> in.pdf out.pdf` on `input` in a temporary directory and
// returns out.pdf; nullopt when qpdf is missing or fails (exit code 2).
std::optional<std::string> run_qpdf(std::string_view input, const std::vector<std::string>& args);

}  // namespace tressa::testing

#endif  // TRESSA_TESTING_PDF_ENCRYPT_H_
