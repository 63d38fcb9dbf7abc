// How the work bounds are shared among pages, and the documents whose cost
// would otherwise be out of all proportion to their size: pages listed many
// times over one shared stream, content and object streams that inflate to a
// gigabyte, and a long document of small pages with a few dense ones.
#include "extract/page_work_limits.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "document/catalog.h"
#include "extract/extract_text.h"
#include "parser/object_streams.h"
#include "parser/parser.h"
#include "testing/extraction_fixtures.h"
#include "testing/hostile_documents.h"
#include "testing/pdf_writer.h"

namespace tressa::extract {
namespace {

using content::PageBudget;
using document::collect_pages;
using model::Object;
namespace obj = testing::obj;
using testing::joined_text;
using testing::PdfWriter;

constexpr size_t kMiB = size_t{1} << 20;

parser::PdfDoc parse(const std::string& pdf) {
  parser::ParseResult parsed = parser::Parser(pdf).parse_with_password(std::nullopt);
  return std::move(std::get<parser::PdfDoc>(parsed));
}

uint64_t total_content_bytes(const PageWorkLimits& limits) {
  uint64_t total = 0;
  for (const PageBudget& budget : limits.budgets) total += budget.content_bytes;
  return total;
}

// `words` words of small text, 40 to a line.
std::string dense_text(int words) {
  std::string content = "BT /F1 3 Tf 20 780 Td 4 TL\n";
  for (int i = 0; i < words; i += 40) {
    content += "(";
    for (int k = i; k < i + 40 && k < words; ++k) content += "w" + std::to_string(k) + " ";
    content += ") '\n";
  }
  return content + "ET";
}

TEST(PageWorkLimits, HalfEquallyHalfByTheStreamsEachPageReads) {
  PdfWriter writer;
  const uint32_t tree = writer.reserve();
  const uint32_t small = writer.add_stream("BT /F1 10 Tf (a) Tj ET");
  const uint32_t big = writer.add_stream(std::string(40000, ' '));
  const uint32_t form = writer.add(obj::stream(
      std::string(40000, ' '),
      obj::dictionary({{"Type", obj::name("XObject")}, {"Subtype", obj::name("Form")}})));
  // A Form reached only through another Form's resources.
  const uint32_t outer = writer.add(obj::stream(
      "/Inner Do",
      obj::dictionary(
          {{"Subtype", obj::name("Form")},
           {"Resources", obj::dict({{"XObject", obj::dict({{"Inner", obj::ref(form)}})}})}})));
  auto page = [&](Object contents, model::Dictionary resources = {}) {
    return obj::ref(writer.add(obj::dict({{"Type", obj::name("Page")},
                                          {"Parent", obj::ref(tree)},
                                          {"Contents", std::move(contents)},
                                          {"Resources", Object(std::move(resources))}})));
  };
  const Object kids = obj::array({
      page(obj::ref(small)),                               // 0: a small stream of its own
      page(obj::ref(big)),                                 // 1: a large stream of its own
      page(obj::array({obj::ref(big), obj::ref(small)})),  // 2: shares both
      page(obj::ref(small), obj::dictionary({{"XObject", obj::dict({{"X", obj::ref(outer)}})}})),
  });
  writer.set(tree,
             obj::dict({{"Type", obj::name("Pages")}, {"Kids", kids}, {"Count", obj::num(4)}}));
  const uint32_t catalog =
      writer.add(obj::dict({{"Type", obj::name("Catalog")}, {"Pages", obj::ref(tree)}}));
  const parser::PdfDoc doc = parse(writer.finish(obj::dictionary({{"Root", obj::ref(catalog)}})));
  const std::vector<Object> pages = collect_pages(doc);
  const PageWorkLimits limits = page_work_limits(doc, pages);
  ASSERT_EQ(limits.budgets.size(), 4u);
  const uint64_t document = content::document_budget(doc.source.file_bytes).content_bytes;
  const uint64_t equal = document / 8;
  const std::vector<uint64_t> shares = {
      limits.budget(0).content_bytes, limits.budget(1).content_bytes,
      limits.budget(2).content_bytes, limits.budget(3).content_bytes};
  // Every page gets at least its equal half; the large stream's two readers
  // and the page whose Form holds the other large stream get the most.
  for (uint64_t share : shares) EXPECT_GE(share, equal);
  EXPECT_LT(shares[0], equal + document / 100);
  EXPECT_GT(shares[1], equal + document / 10);
  EXPECT_GT(shares[2], shares[1]);
  EXPECT_GT(shares[3], shares[1]);
  EXPECT_LE(total_content_bytes(limits), document);
  EXPECT_EQ(limits.shared_contents,
            (std::unordered_set<model::ObjectId, model::ObjectIdHash>{{small, 0}, {big, 0}}));
  // A page past the list has the per-page caps.
  EXPECT_EQ(limits.budget(4).content_bytes, content::kMaxContentBytesPerPage);
}

TEST(PageWorkLimits, ALongDocumentOfSmallPagesLeavesItsDensePagesEnough) {
  // 50,000 pages that share one small content stream, and three pages of
  // 3,000 words each at the end: an equal share of the document's bounds per
  // page would cut them short.
  constexpr int kPages = 50000;
  PdfWriter writer;
  const uint32_t tree = writer.reserve();
  const uint32_t shared = writer.add_stream("BT /F1 10 Tf 72 700 Td (page) Tj ET");
  const Object resources = Object(testing::default_resources(writer));
  const std::string last_text = dense_text(3000);
  std::vector<uint32_t> dense;
  for (int i = 0; i < 3; ++i) dense.push_back(writer.add_stream(last_text));
  model::Array kids;
  kids.reserve(kPages);
  for (int i = 0; i < kPages; ++i) {
    const uint32_t content = i >= kPages - 3 ? dense[i - (kPages - 3)] : shared;
    kids.push_back(obj::ref(writer.add(obj::dict({{"Type", obj::name("Page")},
                                                  {"Parent", obj::ref(tree)},
                                                  {"Contents", obj::ref(content)}}))));
  }
  writer.set(tree, obj::dict({{"Type", obj::name("Pages")},
                              {"Kids", Object(std::move(kids))},
                              {"Count", obj::num(kPages)},
                              {"Resources", resources},
                              {"MediaBox", obj::array({obj::num(0), obj::num(0), obj::num(612),
                                                       obj::num(792)})}}));
  const uint32_t catalog =
      writer.add(obj::dict({{"Type", obj::name("Catalog")}, {"Pages", obj::ref(tree)}}));
  const std::string pdf = writer.finish(obj::dictionary({{"Root", obj::ref(catalog)}}));

  const parser::PdfDoc doc = parse(pdf);
  const std::vector<Object> pages = collect_pages(doc);
  ASSERT_EQ(pages.size(), size_t{kPages});
  const content::PageBudget document = content::document_budget(doc.source.file_bytes);
  // The dense pages could not finish on an equal share of characters.
  ASSERT_LT(document.chars / kPages, 3000u * 4);
  const ExtractTextOptions options{false, false, false, ParallelMode::On};
  const ExtractTextResult result = extract_text(doc, options);
  std::string last_page;
  size_t first_pages = 0;
  for (const text::TextBlock& block : result.blocks) {
    if (block.page_index == kPages - 1) last_page += (last_page.empty() ? "" : " ") + block.text;
    if (block.page_index < kPages - 3) ++first_pages;
  }
  EXPECT_EQ(first_pages, size_t{kPages - 3});
  std::string expected;
  for (int k = 0; k < 3000; ++k) expected += (k ? " w" : "w") + std::to_string(k);
  EXPECT_EQ(last_page.size(), expected.size());
  EXPECT_TRUE(last_page == expected);
}

TEST(PageWorkLimits, TheSamePageRepeatedIsInterpretedOnceForAllItsCopies) {
  // 40 page objects showing one Flate stream of 1 MiB ("Start", a comment,
  // "End"), and two that differ from them: another crop box, and the
  // stream listed twice. Interpreted page by page, the 40 copies would ask
  // for far more than the document's budget and lose their "End".
  constexpr size_t kCopies = 40;
  PdfWriter writer;
  const uint32_t tree = writer.reserve();
  const std::string_view first = "BT /F1 10 Tf 72 700 Td (Start) Tj ET\n%";
  const std::string_view last = "\nBT /F1 10 Tf 72 600 Td (End) Tj ET";
  const uint32_t shared = writer.add(obj::stream(
      testing::deflate_repeated({{first, first.size()}, {"x", kMiB}, {last, last.size()}}),
      obj::dictionary({{"Filter", obj::name("FlateDecode")}})));
  auto page = [&](model::Dictionary entries) {
    entries.entries.insert_or_assign("Type", obj::name("Page"));
    entries.entries.insert_or_assign("Parent", obj::ref(tree));
    return obj::ref(writer.add(Object(std::move(entries))));
  };
  model::Array kids;
  for (size_t i = 0; i < kCopies; ++i) {
    kids.push_back(page(obj::dictionary({{"Contents", obj::ref(shared)}})));
  }
  kids.push_back(page(obj::dictionary(
      {{"Contents", obj::ref(shared)},
       {"CropBox", obj::array({obj::num(0), obj::num(0), obj::num(600), obj::num(792)})}})));
  kids.push_back(
      page(obj::dictionary({{"Contents", obj::array({obj::ref(shared), obj::ref(shared)})}})));
  const size_t count = kids.size();
  writer.set(tree, obj::dict({{"Type", obj::name("Pages")},
                              {"Kids", Object(std::move(kids))},
                              {"Count", obj::num(static_cast<double>(count))},
                              {"Resources", Object(testing::default_resources(writer))},
                              {"MediaBox", obj::array({obj::num(0), obj::num(0), obj::num(612),
                                                       obj::num(792)})}}));
  const uint32_t catalog =
      writer.add(obj::dict({{"Type", obj::name("Catalog")}, {"Pages", obj::ref(tree)}}));
  const std::string pdf = writer.finish(obj::dictionary({{"Root", obj::ref(catalog)}}));

  const parser::PdfDoc doc = parse(pdf);
  const std::vector<Object> pages = collect_pages(doc);
  ASSERT_EQ(pages.size(), count);
  const PageWorkLimits limits = page_work_limits(doc, pages);
  for (size_t i = 0; i < kCopies; ++i) EXPECT_EQ(limits.interpreted_as(i), 0u) << i;
  EXPECT_EQ(limits.interpreted_as(kCopies), kCopies);
  EXPECT_EQ(limits.interpreted_as(kCopies + 1), kCopies + 1);
  ASSERT_LT(content::document_budget(pdf.size()).content_bytes, kCopies * kMiB);
  EXPECT_LE(total_content_bytes(limits), content::document_budget(pdf.size()).content_bytes);

  const ExtractTextOptions options{true, false, true, ParallelMode::Off};
  ExtractTextOptions parallel = options;
  parallel.parallel_mode = ParallelMode::On;
  const ExtractTextResult serial_result = extract_text(doc, options);
  const ExtractTextResult parallel_result = extract_text(doc, parallel);
  for (const ExtractTextResult* result : {&serial_result, &parallel_result}) {
    std::vector<std::string> texts(kCopies);
    for (const text::TextBlock& block : result->blocks) {
      if (block.page_index >= kCopies) continue;
      std::string& text = texts[block.page_index];
      text += (text.empty() ? "" : " ") + block.text;
    }
    for (size_t i = 0; i < kCopies; ++i) EXPECT_EQ(texts[i], "Start End") << i;
    // Each copy's characters are on its own page.
    ASSERT_TRUE(result->chars);
    for (size_t b = 0; b < result->blocks.size(); ++b) {
      for (const text::CharBBox& c : result->chars->block(b)) {
        ASSERT_EQ(c.page_index, result->blocks[b].page_index);
      }
    }
  }
  ASSERT_EQ(serial_result.blocks.size(), parallel_result.blocks.size());
  for (size_t b = 0; b < serial_result.blocks.size(); ++b) {
    EXPECT_EQ(serial_result.blocks[b].text, parallel_result.blocks[b].text);
    EXPECT_EQ(serial_result.blocks[b].page_index, parallel_result.blocks[b].page_index);
    EXPECT_EQ(serial_result.blocks[b].rect, parallel_result.blocks[b].rect);
  }
}

TEST(PageWorkLimits, DocumentsWhoseWorkFarExceedsTheirSize) {
  struct Case {
    const char* what;
    std::string pdf;
    uint64_t work_asked;  // content bytes the pages would interpret unbounded
  };
  const Case cases[] = {
      {"a page listed 110 times, 1 MiB of q Q", testing::page_listed_many_times(kMiB, 110),
       110 * kMiB},
      {"a page listed 64 times, 8 MiB of q Q", testing::page_listed_many_times(8 * kMiB, 64),
       512 * kMiB},
      {"one page, content inflating to 1 GiB", testing::pages_sharing_one_content(1024 * kMiB, 1),
       1024 * kMiB},
      {"the same stream on 8 pages", testing::pages_sharing_one_content(1024 * kMiB, 8),
       8192 * kMiB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const parser::PdfDoc doc = parse(c.pdf);
    const std::vector<Object> pages = collect_pages(doc);
    ASSERT_FALSE(pages.empty());
    const PageWorkLimits limits = page_work_limits(doc, pages);
    // The pages together may interpret a multiple of the file's size, far
    // below what they ask for.
    const uint64_t document = content::document_budget(c.pdf.size()).content_bytes;
    EXPECT_LE(total_content_bytes(limits), document);
    EXPECT_LT(document * 4, c.work_asked);
    // And so they do, on the thread pool with the decoded stream shared.
    EXPECT_TRUE(testing::extract_pdf(c.pdf, ParallelMode::On).blocks.empty());
  }
  // An object stream that inflates to 1 GiB is read only as far as its
  // three objects reach, and they make a page.
  const std::string bomb = testing::object_stream_bomb(1024 * kMiB);
  const parser::PdfDoc doc = parse(bomb);
  EXPECT_EQ(collect_pages(doc).size(), 1u);
  for (const auto& [id, object] : doc.objects) {
    const model::Stream* stream = object.as_stream();
    if (!stream || !stream->dict.find("N")) continue;
    const parser::ObjectStreamRead read = parser::read_object_stream(*stream, {}, doc.source);
    EXPECT_EQ(read.objects.size(), 3u);
    EXPECT_LT(read.decoded_bytes, kMiB);
  }
  // A hundred fonts whose one small ToUnicode stream maps 2^18 codes: each
  // holds the map as a few runs, not 2^18 entries (which took gigabytes).
  const std::string fonts = testing::fonts_sharing_one_cmap(100);
  const auto serial = testing::extract_pdf(fonts, ParallelMode::Off);
  const auto parallel = testing::extract_pdf(fonts, ParallelMode::On);
  ASSERT_FALSE(serial.blocks.empty());
  ASSERT_EQ(serial.blocks.size(), parallel.blocks.size());
  for (size_t i = 0; i < serial.blocks.size(); ++i) {
    EXPECT_EQ(serial.blocks[i].text, parallel.blocks[i].text);
  }
}

// One page whose Flate content shows "Start", holds a comment of `padding`
// bytes and then shows "End".
std::string padded_page(size_t padding) {
  PdfWriter writer;
  const std::string_view first = "BT /F1 10 Tf 72 700 Td (Start) Tj ET\n%";
  const std::string_view last = "\nBT /F1 10 Tf 72 600 Td (End) Tj ET";
  testing::PageDescription page;
  page.extra = obj::dictionary(
      {{"Contents",
        obj::ref(writer.add(obj::stream(
            testing::deflate_repeated({{first, first.size()}, {"x", padding}, {last, last.size()}}),
            obj::dictionary({{"Filter", obj::name("FlateDecode")}}))))}});
  const uint32_t catalog = testing::add_page_tree(writer, {page});
  return writer.finish(obj::dictionary({{"Root", obj::ref(catalog)}}));
}

TEST(PageWorkLimits, ContentPastTheDocumentBudgetIsNotInterpreted) {
  // The budget of a one-page file of this size: a multiple of the size plus
  // the fixed part, far below the per-page cap.
  const parser::PdfDoc doc = parse(padded_page(16 * kMiB));
  const uint64_t budget = page_work_limits(doc, collect_pages(doc)).budget(0).content_bytes;
  EXPECT_EQ(budget, content::document_budget(doc.source.file_bytes).content_bytes);
  EXPECT_LT(budget, content::kMaxContentBytesPerPage);
  // A file whose content ends 1 MiB within its budget, and one whose content
  // runs 1 MiB past it (their sizes, and so their budgets, differ by far less).
  EXPECT_EQ(joined_text(testing::extract_pdf(padded_page(budget - kMiB)).blocks), "Start End");
  EXPECT_EQ(joined_text(testing::extract_pdf(padded_page(budget + kMiB)).blocks), "Start");
}

TEST(PageWorkLimits, WeighingStopsAfterItsEntries) {
  // 300 pages, each naming the same 1,000 Forms in an XObject dictionary of
  // its own: past kMaxWeighedEntries entries, later pages are weighed
  // without their Forms, and get no more than the equal half.
  constexpr int kPages = 300;
  constexpr int kForms = 1000;
  static_assert(size_t{kPages} * kForms > kMaxWeighedEntries);
  PdfWriter writer;
  const uint32_t tree = writer.reserve();
  model::Dictionary xobjects;
  for (int i = 0; i < kForms; ++i) {
    xobjects.set("F" + std::to_string(i),
                 obj::ref(writer.add(obj::stream(
                     std::string(100, ' '), obj::dictionary({{"Subtype", obj::name("Form")}})))));
  }
  model::Array kids;
  for (int i = 0; i < kPages; ++i) {
    kids.push_back(obj::ref(
        writer.add(obj::dict({{"Type", obj::name("Page")},
                              {"Parent", obj::ref(tree)},
                              {"Resources", obj::dict({{"XObject", Object(xobjects)}})}}))));
  }
  writer.set(tree, obj::dict({{"Type", obj::name("Pages")},
                              {"Kids", Object(std::move(kids))},
                              {"Count", obj::num(kPages)}}));
  const uint32_t catalog =
      writer.add(obj::dict({{"Type", obj::name("Catalog")}, {"Pages", obj::ref(tree)}}));
  const parser::PdfDoc doc = parse(writer.finish(obj::dictionary({{"Root", obj::ref(catalog)}})));
  const PageWorkLimits limits = page_work_limits(doc, collect_pages(doc));
  const uint64_t document = content::document_budget(doc.source.file_bytes).content_bytes;
  const size_t weighed = kMaxWeighedEntries / kForms;
  EXPECT_GT(limits.budget(0).content_bytes, document / (2 * kPages));
  EXPECT_EQ(limits.budget(weighed - 1).content_bytes, limits.budget(0).content_bytes);
  EXPECT_EQ(limits.budget(weighed + 1).content_bytes, document / (2 * kPages));
  EXPECT_EQ(limits.budget(kPages - 1).content_bytes, document / (2 * kPages));
  EXPECT_LE(total_content_bytes(limits), document);
}

}  // namespace
}  // namespace tressa::extract
