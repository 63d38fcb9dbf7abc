// Extracts every PDF of the shared corpus (encrypted ones with their
// manifest password), serially and on the thread pool, and checks that both
// runs agree and that a few words checked against rendered pages appear on
// the right pages. Skipped when the corpus is absent.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "extract/extract_text.h"
#include "parser/parser.h"
#include "testing/corpus.h"

namespace tressa::extract {
using namespace tressa::base;
using namespace tressa::geometry;
using namespace tressa::document;
using namespace tressa::text;
namespace {

using testing::CorpusEntry;
using testing::password_for;

std::optional<parser::PdfDoc> open(const std::string& bytes,
                                   const std::optional<std::string>& password) {
  parser::ParseResult parsed = parser::Parser(bytes).parse_with_password(
      password ? std::optional<std::string_view>(*password) : std::nullopt);
  if (auto* doc = std::get_if<parser::PdfDoc>(&parsed)) return std::move(*doc);
  return std::nullopt;
}

ExtractTextResult extract(const parser::PdfDoc& doc, ParallelMode mode) {
  ExtractTextOptions options;
  options.collect_chars = true;
  options.page_rects = true;
  options.diagnostics = true;
  options.parallel_mode = mode;
  return extract_text(doc, options);
}

bool same_box(const Rectangle& a, const CharBBox& c) {
  return a.top == c.top && a.left == c.left && a.bottom == c.bottom && a.right == c.right;
}

// Equality of two results, bit for bit on every coordinate.
void expect_identical(const ExtractTextResult& a, const ExtractTextResult& b) {
  ASSERT_EQ(a.blocks.size(), b.blocks.size());
  for (size_t i = 0; i < a.blocks.size(); ++i) {
    const TextBlock& x = a.blocks[i];
    const TextBlock& y = b.blocks[i];
    ASSERT_TRUE(x.text == y.text && x.page_index == y.page_index && x.rect == y.rect &&
                x.direction == y.direction && x.style == y.style)
        << i;
  }
  ASSERT_TRUE(a.chars && b.chars);
  ASSERT_EQ(a.chars->size(), b.chars->size());
  for (size_t i = 0; i < a.chars->size(); ++i) {
    const std::vector<CharBBox> as = a.chars->block(i), bs = b.chars->block(i);
    ASSERT_EQ(as.size(), bs.size());
    for (size_t k = 0; k < as.size(); ++k) {
      const CharBBox& c = bs[k];
      const CharBBox& d = as[k];
      ASSERT_TRUE(c.ch == d.ch && c.page_index == d.page_index && c.style == d.style &&
                  same_box(Rectangle{d.top, d.left, d.bottom, d.right}, c));
    }
  }
  ASSERT_EQ(a.styles.size(), b.styles.size());
  for (uint32_t i = 0; i < a.styles.size(); ++i) EXPECT_EQ(*a.styles.find(i), *b.styles.find(i));
  EXPECT_EQ(a.page_rects, b.page_rects);
  EXPECT_EQ(a.large_image_pages, b.large_image_pages);
  EXPECT_EQ(a.obfuscated_text_present, b.obfuscated_text_present);
}

TEST(CorpusExtractTest, EveryFileExtractsTheSameSeriallyAndInParallel) {
  if (!testing::corpus_dir()) GTEST_SKIP() << "corpus absent";
  size_t extracted = 0;
  for (const CorpusEntry& entry : testing::corpus_entries()) {
    SCOPED_TRACE(entry.relative_path);
    const auto password = password_for(entry);
    if (!password) continue;
    const std::optional<std::string> bytes = testing::read_file(entry.path);
    ASSERT_TRUE(bytes);
    const std::optional<parser::PdfDoc> doc = open(*bytes, *password);
    if (!doc) continue;  // an encryption this system rejects
    const ExtractTextResult serial = extract(*doc, ParallelMode::Off);
    expect_identical(serial, extract(*doc, ParallelMode::On));
    for (const TextBlock& block : serial.blocks) {
      ASSERT_LT(block.rect.top, block.rect.bottom);
      ASSERT_LT(block.rect.left, block.rect.right);
    }
    ++extracted;
  }
  EXPECT_GT(extracted, 100u);
}

// The texts of one page's blocks, concatenated without separators.
std::string page_text(const ExtractTextResult& r, uint64_t page) {
  std::string text;
  for (const TextBlock& block : r.blocks) {
    if (block.page_index == page) text += block.text;
  }
  return text;
}

TEST(CorpusExtractTest, KnownWordsOnTheirPages) {
  if (!testing::corpus_dir()) GTEST_SKIP() << "corpus absent";
  struct Case {
    const char* file;
    const char* password;
    uint64_t page;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"pdfjs/tracemonkey.pdf",
       nullptr,
       0,
       {"Trace-based", "Just-in-Time", "Specialization", "Abstract"}},
      {"pymupdf/mupdf_explored.pdf",
       nullptr,
       200,
       {"Chapter", "Device", "Internals", "fz_fill_path"}},
      // One rotation per page; on the quarter-turned pages the text runs
      // vertically in page space and still forms words.
      {"pymupdf/test-2812.pdf", nullptr, 0, {"cell[0][0]", "cell[7][4]"}},
      {"pymupdf/test-2812.pdf", nullptr, 1, {"cell[0][4]"}},
      {"pymupdf/test-2812.pdf", nullptr, 2, {"cell[7][4]"}},
      // Field values live in widget appearance streams only.
      {"qpdf/appearances-1.pdf", nullptr, 0, {"abc", "elephant", "delta", "r1-b"}},
      {"pdfplumber/issue-67-example.pdf", nullptr, 3, {"东北电气发展股份有限公司", "79,053"}},
      {"pdfminer/encryption/aes-128.pdf", "baz", 0, {"Secret!"}},
      {"qpdf/enc-R3,V2,U=view,O=master.pdf", "view", 10, {"Potato", "10"}},
      // Fonts: the fi ligature of a Type 1 font's own encoding; CID fonts
      // without ToUnicode, through the character collection (horizontal
      // and vertical) and through predefined CMaps; simple fonts whose
      // ToUnicode CMaps declare a two-byte codespace; a descriptor without
      // height; replacement text over Type 3 glyphs.
      {"pdfminer/nonfree/naacl06-shinyama.pdf", nullptr, 0, {"AnIEtaskcanbedefinedasfinding"}},
      {"pdfminer/nonfree/nlp2004slides.pdf",
       nullptr,
       0,
       {"コンパラブルな新聞記事からの", "ComputerScienceDepartment"}},
      {"pdfminer/jo.pdf", nullptr, 0, {"わたくしといふ現象は"}},
      {"pdfjs/vertical.pdf", nullptr, 0, {"あいうえお日本語"}},
      {"pdfjs/90ms_rksj_h_sample.pdf", nullptr, 0, {"日本語テスト"}},
      {"pymupdf/cms-etc-filled.pdf", nullptr, 0, {"PATIENT’S", "MEDICARE"}},
      {"pdfjs/mmtype1.pdf", nullptr, 0, {"MMType1"}},
      {"pypdf/encrypted-file.pdf", "test", 0, {"Example"}},
      {"pymupdf/test_3197.pdf", nullptr, 1, {"14,918,000"}},
      // Type 3 glyphs named as TeX fonts name them; GBK text with
      // full-width colons.
      {"pdfjs/simpletype3font.pdf", nullptr, 0, {"\u25A1\u25B3\u25A1\u25B3"}},
      {"pdfminer/contrib/issue_566_test_1.pdf", nullptr, 0, {"Date\uFF1A2019-4-25", "黎荣"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::optional<std::string> bytes =
        testing::read_file(*testing::corpus_dir() + "/" + c.file);
    if (!bytes) continue;
    const std::optional<parser::PdfDoc> doc =
        open(*bytes, c.password ? std::optional<std::string>(c.password) : std::nullopt);
    ASSERT_TRUE(doc);
    const std::string text = page_text(extract(*doc, ParallelMode::Auto), c.page);
    for (const std::string& word : c.words) {
      EXPECT_NE(text.find(word), std::string::npos) << word << " on page " << c.page;
    }
  }
}

TEST(CorpusExtractTest, ClippedAppearanceTextIsCut) {
  if (!testing::corpus_dir()) GTEST_SKIP() << "corpus absent";
  // The appearance drawn for "Check Box" is clipped to its widget: the last
  // letter shows less than a quarter of its area and is dropped.
  const std::optional<std::string> bytes =
      testing::read_file(*testing::corpus_dir() + "/qpdf/appearances-1.pdf");
  if (!bytes) GTEST_SKIP();
  const std::optional<parser::PdfDoc> doc = open(*bytes, std::nullopt);
  ASSERT_TRUE(doc);
  const ExtractTextResult r = extract(*doc, ParallelMode::Off);
  size_t cut = 0;
  for (const TextBlock& block : r.blocks) cut += block.text == "Bo";
  EXPECT_EQ(cut, 1u);
}

}  // namespace
}  // namespace tressa::extract
