// Every PDF of the shared corpus parses without crash or hang; encrypted ones
// open with their passwords and refuse wrong ones.
#include <gtest/gtest.h>

#include <algorithm>

#include "document/stream_decode.h"
#include "parser/parser.h"
#include "testing/corpus.h"

namespace tressa {
namespace {

using parser::ParseError;
using parser::ParseResult;
using parser::PdfDoc;

// Parses the whole file, optionally with a password. The result holds either a PdfDoc or a
// ParseError.
ParseResult parse_file(const std::string& bytes, std::optional<std::string_view> password) {
  return parser::Parser(bytes).parse_with_password(password);
}

// A catalog counts as found through a trailer with /Root or through any object whose /Type is the
// name Catalog.
bool has_catalog(const PdfDoc& doc) {
  if (doc.trailer && doc.trailer->as_dict() && doc.trailer->as_dict()->find("Root")) return true;
  for (const auto& [id, object] : doc.objects) {
    const auto* dict = object.as_dict();
    if (dict && dict->find("Type") && dict->find("Type")->is_name("Catalog")) return true;
  }
  return false;
}

// True when some Flate stream inflates to data, or some unfiltered stream is
// plain text; both fail when decryption went wrong.
bool some_stream_reads_as_plain(const PdfDoc& doc) {
  for (const auto& [id, object] : doc.objects) {
    const auto* stream = object.as_stream();
    // Empty streams prove nothing either way, so they are skipped.
    if (!stream || stream->data.empty()) continue;
    const model::Object* filter = stream->dict.find("Filter");
    if (!filter) {
      // Unfiltered data counts as text only when every byte is printable ASCII, a tab, a newline
      // or a carriage return.
      bool text = std::all_of(stream->data.begin(), stream->data.end(), [](char c) {
        return (c >= 0x20 && c < 0x7F) || c == '\n' || c == '\r' || c == '\t';
      });
      if (text) return true;
      continue;
    }
    // Only Flate streams are decoded, and streams with any other filter are passed over.
    if (!filter->is_name("FlateDecode")) continue;
    auto decoded = document::decode_stream(doc, object);
    if (decoded && !decoded->empty()) return true;
  }
  return false;
}

// When no corpus directory is configured this returns no entries, which makes each test skip.
std::vector<testing::CorpusEntry> entries_or_skip() {
  if (!testing::corpus_dir()) return {};
  return testing::corpus_entries();
}

TEST(CorpusParse, UnencryptedFilesParseWithoutPassword) {
  auto entries = entries_or_skip();
  if (entries.empty()) GTEST_SKIP() << "corpus absent";
  int parsed = 0;
  for (const auto& entry : entries) {
    // Unencrypted entries must parse with no password, and every category except malformed must
    // also show a catalog.
    if (entry.encrypted != "none") continue;
    SCOPED_TRACE(entry.relative_path);
    auto bytes = testing::read_file(entry.path);
    ASSERT_TRUE(bytes);
    ParseResult result = parse_file(*bytes, std::nullopt);
    ASSERT_TRUE(std::holds_alternative<PdfDoc>(result));
    const PdfDoc& doc = std::get<PdfDoc>(result);
    if (entry.category != "malformed") {
      EXPECT_TRUE(has_catalog(doc));
    }
    ++parsed;
  }
  // At least one file must have been parsed, so a corpus holding only encrypted entries fails
  // here.
  EXPECT_GT(parsed, 0);
}

TEST(CorpusParse, EncryptedFilesNeedTheirPassword) {
  auto entries = entries_or_skip();
  if (entries.empty()) GTEST_SKIP() << "corpus absent";
  for (const auto& entry : entries) {
    if (entry.encrypted == "none") continue;
    SCOPED_TRACE(entry.relative_path);
    auto bytes = testing::read_file(entry.path);
    ASSERT_TRUE(bytes);
    ParseResult as_user = parse_file(*bytes, entry.user_password);
    ASSERT_TRUE(std::holds_alternative<PdfDoc>(as_user));
    EXPECT_TRUE(has_catalog(std::get<PdfDoc>(as_user)));
    EXPECT_TRUE(some_stream_reads_as_plain(std::get<PdfDoc>(as_user)));
    // An owner password of ? marks it as unknown. When it is known, opening as owner must decrypt
    // to exactly the same objects as opening as user.
    if (entry.owner_password != "?") {
      ParseResult as_owner = parse_file(*bytes, entry.owner_password);
      ASSERT_TRUE(std::holds_alternative<PdfDoc>(as_owner));
      EXPECT_EQ(std::get<PdfDoc>(as_owner).objects, std::get<PdfDoc>(as_user).objects);
    }
    // Any other password must fail with exactly InvalidPassword, not with some other parse error.
    ParseResult wrong = parse_file(*bytes, "not the password");
    ASSERT_TRUE(std::holds_alternative<ParseError>(wrong));
    EXPECT_EQ(std::get<ParseError>(wrong), ParseError(parser::InvalidPassword{}));
  }
}

}  // namespace
}  // namespace tressa
