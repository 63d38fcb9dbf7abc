/*
 * Tests open_document, which takes borrowed bytes, owned bytes or a file path together with
 * OpenOptions. It returns an OpenResult holding an OpenedDocument, a ParseError, a std::error_code
 * or NotPdf. The helpers opened and index_text unwrap a success and join the text of its index
 * blocks. The tests match the index against direct extraction for each source and parallel mode,
 * and check every failure alternative. They also check damaged but recoverable input, pages packed
 * in a compressed object stream under the decoding budget, and the ocr_layer option.
 */
#include "open/open_document.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>

#include "extract/extract_text.h"
#include "testing/extraction_fixtures.h"
#include "testing/pdf_encrypt.h"

namespace tressa::open {
namespace {

// Records a failure when the result is not an OpenedDocument. std::get then throws, and gtest
// reports that as well.
const OpenedDocument& opened(const OpenResult& result) {
  EXPECT_TRUE(std::holds_alternative<OpenedDocument>(result));
  return std::get<OpenedDocument>(result);
}

std::string index_text(const OpenResult& result) {
  return testing::joined_text(opened(result).index.blocks());
}

TEST(OpenDocument, EverySourceGivesTheIndexOfTheExtraction) {
  const std::string pdf = testing::write_pdf(testing::simple_document("Hello opened world"));
  // What extraction alone gives, block for block.
  const extract::ExtractTextResult extracted =
      testing::extract_pdf(pdf, extract::ParallelMode::Off);
  // An empty extraction would make every comparison below pass trivially.
  ASSERT_FALSE(extracted.blocks.empty());

  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / "tressa_open_document_test.pdf";
  // The temporary stream closes at the end of the statement, so the file is complete before any
  // source reads it.
  std::ofstream(path, std::ios::binary) << pdf;
  for (extract::ParallelMode mode : {extract::ParallelMode::Off, extract::ParallelMode::On}) {
    OpenOptions options;
    options.parallel_mode = mode;
    // All three sources carry the same bytes, so each must produce the same index as the direct
    // extraction.
    const DocumentSource sources[] = {BorrowedBytes{pdf}, OwnedBytes{pdf}, FilePath{path.string()}};
    for (const DocumentSource& source : sources) {
      const OpenResult result = open_document(source, options);
      const OpenedDocument& document = opened(result);
      EXPECT_EQ(index_text(result), testing::joined_text(extracted.blocks));
      EXPECT_EQ(document.index.page_rects(), *extracted.page_rects);
      EXPECT_EQ(document.index.block_chars()->char_count(), extracted.chars->char_count());
      EXPECT_FALSE(document.diagnostics.large_image_presence);
    }
  }
  std::filesystem::remove(path);
}

// With user password secret, opening without a password returns the ParseError, while the right
// password yields the text Hidden.
TEST(OpenDocument, FailuresAreReturned) {
  testing::EncryptionParams params;
  params.user_password = "secret";
  const std::string pdf = testing::encrypt_pdf(testing::simple_document("Hidden"), params);
  OpenOptions options;
  EXPECT_TRUE(
      std::holds_alternative<parser::ParseError>(open_document(BorrowedBytes{pdf}, options)));
  options.password = "secret";
  EXPECT_EQ(index_text(open_document(BorrowedBytes{pdf}, options)), "Hidden");

  // A path that cannot be read gives the error_code alternative, and that code converts to true
  // because it is nonzero.
  const OpenResult missing = open_document(FilePath{"/nonexistent/tressa.pdf"}, options);
  ASSERT_TRUE(std::holds_alternative<std::error_code>(missing));
  EXPECT_TRUE(std::get<std::error_code>(missing));
}

TEST(OpenDocument, InputWithoutPagesIsNotPdf) {
  const std::string pdf = testing::write_pdf(testing::simple_document("Kept"));
  // The inputs are the empty string, the png bytes, plain text and the first nine bytes of a valid
  // file. Each one must give NotPdf with reason kNoPageFound.
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, '\0');
  const std::string not_pdf_inputs[] = {"", png, "not a PDF", pdf.substr(0, 9)};
  for (const std::string& bytes : not_pdf_inputs) {
    const OpenResult result = open_document(BorrowedBytes{bytes}, OpenOptions{});
    ASSERT_TRUE(std::holds_alternative<NotPdf>(result)) << bytes.size();
    EXPECT_EQ(std::get<NotPdf>(result).reason, kNoPageFound);
  }
  // Damaged input whose page can be recovered opens: no header, no xref.
  const size_t first_object = pdf.find("1 0 obj");
  ASSERT_NE(first_object, std::string::npos);
  // damaged keeps the bytes from the first object up to xref. It drops the header before that
  // point and everything from xref onward.
  const std::string damaged = pdf.substr(first_object, pdf.find("xref") - first_object);
  EXPECT_EQ(index_text(open_document(BorrowedBytes{damaged}, OpenOptions{})), "Kept");
}

// A file whose stored bytes are mostly one large stream, and whose pages
// live in a small object stream that inflates far past its stored share of
// the decoding budget.
std::string pages_in_a_small_object_stream(int page_count) {
  namespace obj = testing::obj;
  testing::PdfWriter writer;
  // Fills 256 KiB from a fixed seed, so the file is identical on every run and most of its stored
  // bytes belong to this one stream.
  std::string noise(256 << 10, '\0');
  uint32_t state = 12345;
  for (char& c : noise) c = static_cast<char>((state = state * 1103515245 + 12345) >> 24);
  writer.add(obj::stream(noise));  // stored, never read
  const model::Dictionary resources = testing::default_resources(writer);
  // Catalog and Pages numbers are reserved first, so each page can name its parent before the
  // Pages dictionary is set.
  const uint32_t catalog = writer.reserve();
  const uint32_t pages = writer.reserve();
  std::vector<std::pair<uint32_t, model::Object>> packed;
  std::vector<model::Object> kids;
  // Page objects are numbered upward from pages + 1000. These numbers go into the object stream
  // rather than through writer.add.
  uint32_t next = pages + 1000;
  for (int i = 0; i < page_count; ++i) {
    const uint32_t content =
        writer.add(obj::stream("BT /F1 12 Tf 72 700 Td (page" + std::to_string(i) + ") Tj ET"));
    model::Dictionary page;
    page.set("Type", obj::name("Page"));
    page.set("Parent", obj::ref(pages));
    page.set("MediaBox", obj::array({obj::num(0), obj::num(0), obj::num(612), obj::num(792)}));
    page.set("Resources", model::Object(resources));
    page.set("Contents", obj::ref(content));
    page.set("Padding", obj::str(std::string(100 << 10, 'x')));  // inflates, stores small
    kids.push_back(obj::ref(next));
    packed.emplace_back(next++, model::Object(std::move(page)));
  }
  // All page dictionaries go into one compressed object stream. With 100 KiB of padding each, 25
  // pages inflate to about 2500 KiB.
  writer.add_object_stream(packed, /*compress=*/true);
  writer.set(pages, obj::dict({{"Type", obj::name("Pages")},
                               {"Kids", obj::array(kids)},
                               {"Count", obj::num(page_count)}}));
  writer.set(catalog, obj::dict({{"Type", obj::name("Catalog")}, {"Pages", obj::ref(pages)}}));
  // A cross-reference stream is used because objects packed in an object stream can only be
  // located through one.
  return writer.finish(obj::dictionary({{"Root", obj::ref(catalog)}}), testing::XrefKind::Stream);
}

// All 25 pages must be indexed, down to the last page's text page24, even though the object stream
// inflates far past the share its small stored size earns.
TEST(OpenDocument, ASmallObjectStreamKeepsObjectsPastItsShare) {
  const std::string pdf = pages_in_a_small_object_stream(25);
  const OpenResult result = open_document(BorrowedBytes{pdf}, OpenOptions{});
  const OpenedDocument& document = opened(result);
  ASSERT_EQ(document.index.page_rects().size(), 25u);
  EXPECT_NE(index_text(result).find("page24"), std::string::npos);
}

// Rendering mode 3 (3 Tr) draws invisible text. By default it is left out of the index; setting
// ocr_layer keeps it.
TEST(OpenDocument, OcrLayerKeepsInvisibleText) {
  testing::PdfWriter writer;
  testing::PageDescription page;
  page.contents = {"BT /F1 10 Tf 72 700 Td 3 Tr (scanned) Tj ET"};
  const uint32_t catalog = testing::add_page_tree(writer, {page});
  const std::string pdf =
      writer.finish(testing::obj::dictionary({{"Root", testing::obj::ref(catalog)}}));
  OpenOptions options;
  EXPECT_EQ(index_text(open_document(BorrowedBytes{pdf}, options)), "");
  options.ocr_layer = true;
  EXPECT_EQ(index_text(open_document(BorrowedBytes{pdf}, options)), "scanned");
}

}  // namespace
}  // namespace tressa::open
