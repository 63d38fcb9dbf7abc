// The extraction driver end to end on generated files: catalog and pages,
// page geometry and document coordinates, content joining, clipping by the
// CropBox, duplicates, the parallel decision and serial/parallel equality.
#include "extract/extract_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/catalog.h"
#include "extract/page_interpretation.h"
#include "parser/parser.h"
#include "testing/extraction_fixtures.h"
#include "testing/pdf_writer.h"

namespace tressa::extract {
using namespace tressa::base;
using namespace tressa::geometry;
using namespace tressa::document;
using namespace tressa::fonts;
using namespace tressa::text;
using namespace tressa::content;

namespace {

namespace obj = testing::obj;
using testing::extract_pdf;
using testing::joined_text;
using testing::PageDescription;
using testing::PdfWriter;

// Builds a whole PDF from page descriptions. add_page_tree writes the pages and returns the
// catalog's object number, which becomes the trailer's /Root. Tests that need extra objects or
// resources use the same three steps directly.
std::string document(std::vector<PageDescription> pages) {
  PdfWriter writer;
  const uint32_t catalog = testing::add_page_tree(writer, pages);
  return writer.finish(obj::dictionary({{"Root", obj::ref(catalog)}}));
}

// Wraps one content string as the page's only stream. `extra` holds further page dictionary
// entries, used below for /Rotate, /CropBox and /Annots.
PageDescription page_with(std::string content, model::Dictionary extra = {}) {
  PageDescription page;
  page.contents = {std::move(content)};
  page.extra = std::move(extra);
  return page;
}

// Compares all four edges exactly, with no tolerance. Expected rectangles below are written top,
// left, bottom, right, e.g. {792, 0, 1584, 612} for a 612 by 792 page stacked under another.
bool same_rect(const Rectangle& a, const Rectangle& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// Checks that two runs agree block by block, char box by char box, and on the style table and the
// document-level flags. For page_rects only the presence is compared, not the contents. A failed
// ASSERT returns from this helper only, so the calling test still continues.
void expect_same_result(const ExtractTextResult& a, const ExtractTextResult& b) {
  ASSERT_EQ(a.blocks.size(), b.blocks.size());
  for (size_t i = 0; i < a.blocks.size(); ++i) {
    EXPECT_EQ(a.blocks[i].text, b.blocks[i].text);
    EXPECT_EQ(a.blocks[i].page_index, b.blocks[i].page_index);
    EXPECT_EQ(a.blocks[i].direction, b.blocks[i].direction);
    EXPECT_TRUE(same_rect(a.blocks[i].rect, b.blocks[i].rect));
  }
  ASSERT_EQ(a.chars.has_value(), b.chars.has_value());
  if (a.chars) {
    ASSERT_EQ(a.chars->size(), b.chars->size());
    for (size_t i = 0; i < a.chars->size(); ++i) {
      // block(i) is taken into local vectors so both sides are indexed the same way.
      const std::vector<CharBBox> xs = a.chars->block(i), ys = b.chars->block(i);
      ASSERT_EQ(xs.size(), ys.size());
      for (size_t k = 0; k < xs.size(); ++k) {
        const CharBBox& x = xs[k];
        const CharBBox& y = ys[k];
        EXPECT_TRUE(x.ch == y.ch && x.page_index == y.page_index && x.top == y.top &&
                    x.left == y.left && x.bottom == y.bottom && x.right == y.right &&
                    x.style == y.style);
      }
    }
  }
  // Block styles are style-table indices, so equal indices plus the equal tables checked next mean
  // equal styles.
  for (size_t i = 0; i < a.blocks.size() && i < b.blocks.size(); ++i) {
    EXPECT_EQ(a.blocks[i].style, b.blocks[i].style);
  }
  EXPECT_TRUE(std::ranges::equal(a.styles.styles(), b.styles.styles()));
  EXPECT_EQ(a.page_rects.has_value(), b.page_rects.has_value());
  EXPECT_EQ(a.large_image_pages, b.large_image_pages);
  EXPECT_EQ(a.obfuscated_text_present, b.obfuscated_text_present);
}

// "Hello" and " world" come from separate Tj calls but the space splits them, giving blocks Hello,
// world, Two. The top is worked out at size 10 with ascent 0.8, which puts the glyph top at 700 +
// 8 = 708. Flipping by the page height 792 gives 84.
TEST(ExtractTextTest, BlocksInDocumentCoordinates) {
  const std::string pdf = document({page_with("BT /F1 10 Tf 72 700 Td (Hello) Tj ( world) Tj ET"),
                                    page_with("BT /F1 20 Tf 100 100 Td (Two) Tj ET")});
  ExtractTextResult r = extract_pdf(pdf);
  ASSERT_EQ(joined_text(r.blocks), "Hello world Two");
  const Rectangle& hello = r.blocks[0].rect;
  EXPECT_DOUBLE_EQ(hello.left, 72);
  EXPECT_DOUBLE_EQ(hello.top, 792 - 708);  // ascent 800 without a descriptor, y downwards
  EXPECT_LT(hello.top, hello.bottom);
  EXPECT_EQ(r.blocks[2].page_index, 1u);
  // Page 1 starts at the sum of the heights above it, 792, so every y on it exceeds 792.
  EXPECT_GT(r.blocks[2].rect.top, 792);  // the second page is stacked below the first
  ASSERT_TRUE(r.chars);
  ASSERT_EQ(r.chars->block(0).size(), 5u);
  EXPECT_EQ(r.chars->block(0)[0].ch, U'H');
  EXPECT_DOUBLE_EQ(r.chars->block(0)[0].left, 72);
  ASSERT_TRUE(r.page_rects);
  ASSERT_EQ(r.page_rects->size(), 2u);
  EXPECT_TRUE(same_rect((*r.page_rects)[1], Rectangle{792, 0, 1584, 612}));
  // These optional lists exist here because extract_pdf asks for them; OptionsSelectTheOutputs
  // shows they are absent under default options.
  ASSERT_TRUE(r.large_image_pages);
  EXPECT_TRUE(r.large_image_pages->empty());
}

// Page rectangles use the displayed size. /Rotate 90, -90 and 450 all swap 612 and 792, so the
// pages after the first are 612 tall and 792 wide. That gives tops 792, 1404 (792 + 612) and 2016.
TEST(ExtractTextTest, RotatedPagesAreStackedByDisplayedHeight) {
  const std::string pdf = document(
      {page_with("BT /F1 10 Tf 72 700 Td (A) Tj ET"),
       page_with("BT /F1 10 Tf 72 700 Td (BBBB) Tj ET",
                 obj::dictionary({{"Rotate", obj::num(90)}})),
       page_with("BT /F1 10 Tf 72 700 Td (C) Tj ET", obj::dictionary({{"Rotate", obj::num(-90)}})),
       page_with("BT /F1 10 Tf 72 700 Td (D) Tj ET",
                 obj::dictionary({{"Rotate", obj::num(450)}}))});
  ExtractTextResult r = extract_pdf(pdf);
  ASSERT_TRUE(r.page_rects);
  const std::vector<Rectangle> expected = {
      {0, 0, 792, 612}, {792, 0, 1404, 792}, {1404, 0, 2016, 792}, {2016, 0, 2628, 792}};
  ASSERT_EQ(r.page_rects->size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_TRUE(same_rect((*r.page_rects)[i], expected[i])) << i;
  }
  ASSERT_EQ(joined_text(r.blocks), "A BBBB C D");
  for (const TextBlock& block : r.blocks) {
    const Rectangle& page = (*r.page_rects)[block.page_index];
    // Every block must lie inside its own page's stacked rectangle.
    EXPECT_GE(block.rect.top, page.top);
    EXPECT_LE(block.rect.bottom, page.bottom);
    EXPECT_LE(block.rect.right, page.right);
  }
  // On the page turned clockwise the text runs downwards, 72 from the top,
  // and its baseline side (y 698 to 708) is measured from the left.
  const Rectangle& b = r.blocks[1].rect;
  // Worked example for the block on the page rotated 90: text x 72 becomes the distance down, so
  // top is 792 + 72 = 864. The glyph's vertical extent becomes the horizontal one: 2 below the
  // baseline gives left 698, and 8 above gives right 708.
  EXPECT_GT(b.bottom - b.top, b.right - b.left);
  EXPECT_DOUBLE_EQ(b.top, 792 + 72);
  EXPECT_DOUBLE_EQ(b.left, 698);
  EXPECT_DOUBLE_EQ(b.right, 708);
  // The page turned clockwise makes the text run downwards. The page turned by -90 makes it run
  // upwards.
  EXPECT_EQ(r.blocks[1].direction, TextDirection::kTopToBottom);
  EXPECT_EQ(r.blocks[2].direction, TextDirection::kBottomToTop);
}

// The text matrix that turns text by `degrees` anticlockwise and starts it
// at (x, y).
std::string turned_text_matrix(int degrees, double x, double y) {
  // Holds the linear part a b c d of the text matrix for each quarter turn, in PDF's y-up space.
  // For 90, "0 1 -1 0" sends the advance direction straight up. Any other angle finds no entry and
  // returns an empty string.
  const struct {
    int degrees;
    const char* linear;
  } turns[] = {{0, "1 0 0 1"}, {90, "0 1 -1 0"}, {180, "-1 0 0 -1"}, {270, "0 -1 1 0"}};
  for (const auto& t : turns) {
    if (t.degrees == degrees) {
      // std::to_string prints six decimals, e.g. "306.000000", which the content parser reads as
      // an ordinary number.
      return std::string(t.linear) + " " + std::to_string(x) + " " + std::to_string(y) + " Tm";
    }
  }
  return "";
}

// A page turned by /Rotate whose text is turned the other way reads
// horizontally on screen: its words are words, left to right, with
// axis-aligned boxes in document coordinates.
TEST(ExtractTextTest, HorizontalTextOnRotatedPagesFormsWords) {
  // The text matrix turns the text anticlockwise by the same angle that /Rotate turns the page
  // clockwise, so the two cancel on screen. Starting at 306, 396, the page centre, keeps both
  // lines on the page in every case.
  for (int rotate : {0, 90, 180, 270}) {
    // Start inside the page whichever way the text runs.
    const std::string content = "BT /F1 10 Tf " + turned_text_matrix(rotate, 306, 396) +
                                " (Hello world) Tj 0 -12 Td (again) Tj ET";
    ExtractTextResult r = extract_pdf(
        document({page_with(content, obj::dictionary({{"Rotate", obj::num(rotate)}}))}));
    ASSERT_EQ(joined_text(r.blocks), "Hello world again") << rotate;
    ASSERT_TRUE(r.chars);
    for (size_t i = 0; i < r.blocks.size(); ++i) {
      const TextBlock& block = r.blocks[i];
      EXPECT_EQ(block.direction, TextDirection::kLeftToRight) << rotate;
      EXPECT_GT(block.rect.right - block.rect.left, block.rect.bottom - block.rect.top) << rotate;
      const std::vector<CharBBox>& chars = r.chars->block(i);
      // Left edges must strictly increase within a word, which shows the char boxes are ordered
      // along the on-screen reading direction.
      for (size_t k = 1; k < chars.size(); ++k) EXPECT_GT(chars[k].left, chars[k - 1].left);
    }
    // "world" follows "Hello" on its line; "again" lies on the next line down.
    EXPECT_GT(r.blocks[1].rect.left, r.blocks[0].rect.right) << rotate;
    EXPECT_GT(r.blocks[2].rect.top, r.blocks[0].rect.bottom) << rotate;
  }
}

// Turned text on an unrotated page forms words along its own advance, and
// keeps its direction as the page shows it.
TEST(ExtractTextTest, TurnedTextFormsWordsAlongItsAdvance) {
  // Pairs each anticlockwise turn on an unrotated page with the direction it shows. The advance
  // points up at 90, left at 180 and down at 270.
  const struct {
    int degrees;
    TextDirection direction;
  } cases[] = {
      {90, TextDirection::kBottomToTop},
      {180, TextDirection::kRightToLeft},
      {270, TextDirection::kTopToBottom},
  };
  for (const auto& c : cases) {
    const std::string content =
        "BT /F1 10 Tf " + turned_text_matrix(c.degrees, 306, 396) + " (Turned words) Tj ET";
    ExtractTextResult r = extract_pdf(document({page_with(content)}));
    ASSERT_EQ(joined_text(r.blocks), "Turned words") << c.degrees;
    for (const TextBlock& block : r.blocks) EXPECT_EQ(block.direction, c.direction) << c.degrees;
  }
}

// A column advancing downwards (as vertical writing does) forms blocks from
// top to bottom, and a space in it ends the word.
TEST(ExtractTextTest, DownwardColumnFormsBlocksTopToBottom) {
  // At 270 the advance runs down the page from y 700, so "Top" is above "down" and the space
  // between them splits the column into two blocks.
  const std::string content =
      "BT /F1 10 Tf " + turned_text_matrix(270, 300, 700) + " (Top down) Tj ET";
  ExtractTextResult r = extract_pdf(document({page_with(content)}));
  ASSERT_EQ(joined_text(r.blocks), "Top down");
  EXPECT_LT(r.blocks[0].rect.bottom, r.blocks[1].rect.top);
  ASSERT_TRUE(r.chars);
  const std::vector<CharBBox>& top = r.chars->block(0);
  ASSERT_EQ(top.size(), 3u);
  // In y-down document coordinates, each later character of "Top" has a larger top.
  EXPECT_LT(top[0].top, top[1].top);
  EXPECT_LT(top[1].top, top[2].top);
}

TEST(ExtractTextTest, ContentStreamsAreJoinedWithANewline) {
  PageDescription split;
  // The operator Tj is split across the first two streams. Because a newline joins the streams,
  // "T" and "j" stay separate tokens and "(A)" is never shown. The last two streams join into
  // "(B)" and "Tj", so only B comes out.
  split.contents = {"BT /F1 10 Tf 72 700 Td (A) T", "j (B)", "Tj ET"};
  const std::string pdf = document({split});
  EXPECT_EQ(joined_text(extract_pdf(pdf).blocks), "B");
}

// Page 0 is cropped to x 200..612. "Left" at x 50 falls outside it. "Right" at 50 + 300 = 350
// stays inside. "Beyond" at x 700 is past the 612-wide media box on both pages.
TEST(ExtractTextTest, CropBoxClipsAndTheMediaBoxLimits) {
  const std::string content =
      "BT /F1 10 Tf 50 700 Td (Left) Tj 300 0 Td (Right) Tj ET "
      "BT /F1 10 Tf 700 100 Td (Beyond) Tj ET";
  const std::string pdf = document(
      {page_with(content,
                 obj::dictionary({{"CropBox", obj::array({obj::num(200), obj::num(0), obj::num(612),
                                                          obj::num(792)})}})),
       page_with(content)});
  ExtractTextResult r = extract_pdf(pdf);
  // Page 0: Left lies outside the crop box. Page 1: Beyond lies outside the
  // media box and clamps to nothing.
  EXPECT_EQ(joined_text(r.blocks), "Right Left Right");
  // Coordinates are measured from the crop box's left edge, so 350 becomes 150.
  EXPECT_DOUBLE_EQ(r.blocks[0].rect.left, 350 - 200);  // measured from the crop box
}

TEST(ExtractTextTest, ExactDuplicatesAreDropped) {
  // Twice the same block at the same place, once elsewhere; the same page
  // again. Blocks of different pages are never duplicates.
  const std::string content =
      "BT /F1 10 Tf 72 700 Td (Same) Tj ET BT /F1 10 Tf 72 700 Td (Same) Tj ET "
      "BT /F1 10 Tf 72 600 Td (Same) Tj ET";
  // Each page keeps one of the two coincident blocks plus the one at y 600. Two pages give four
  // blocks, in both serial and parallel runs.
  const std::string pdf = document({page_with(content), page_with(content)});
  for (ParallelMode mode : {ParallelMode::Off, ParallelMode::On}) {
    ExtractTextResult r = extract_pdf(pdf, mode);
    EXPECT_EQ(joined_text(r.blocks), "Same Same Same Same");
    ASSERT_TRUE(r.chars);
    // One char list per surviving block, so dropped duplicates leave no char boxes behind.
    EXPECT_EQ(r.chars->size(), 4u);
  }
}

TEST(ExtractTextTest, DocumentWithoutPagesGivesEmptyLists) {
  // Builds the document by hand. The catalog exists as object 2, but /Root names object 9, which
  // is absent, so no page is reached.
  parser::PdfDoc doc;
  doc.objects[{1, 0}] =
      obj::dict({{"Type", obj::name("Pages")}, {"Kids", obj::array({obj::ref(3)})}});
  doc.objects[{2, 0}] = obj::dict({{"Type", obj::name("Catalog")}, {"Pages", obj::ref(1)}});
  doc.objects[{3, 0}] = obj::dict({{"Type", obj::name("Page")}, {"Parent", obj::ref(1)}});
  doc.trailer = obj::dict({{"Root", obj::ref(9)}});  // a missing object: no fallback
  ExtractTextOptions options;
  options.page_rects = true;
  options.diagnostics = true;
  ExtractTextResult r = extract_text(doc, options);
  EXPECT_TRUE(r.blocks.empty());
  // The lists that were asked for come back present and empty, not absent.
  EXPECT_TRUE(r.page_rects && r.page_rects->empty());
  EXPECT_TRUE(r.large_image_pages && r.large_image_pages->empty());
  EXPECT_FALSE(r.chars);
}

TEST(ExtractTextTest, SerialAndParallelRunsAgree) {
  std::vector<PageDescription> pages;
  // Seven text pages. Pages 1 and 4 (i % 3 == 1) are rotated, with text turned to read across
  // them. The gray level cycles 0.25, 0, 0.5 from i = 0, and the second run's size alternates 8
  // and 9.
  for (int i = 0; i < 7; ++i) {
    // Every page ends inside a word, so that a block could run on across pages.
    // Every third page is turned, with its text turned to read across it.
    const bool turned = i % 3 == 1;
    // Colours and sizes come in another order on every page.
    const std::string gray = std::to_string((7 - i) % 3 * 0.25);
    // Each page yields four blocks, "Page", the number, "text" and "ab". "ab" has no trailing
    // space, so a block could run on into the next page.
    pages.push_back(
        page_with(gray + " g BT /F1 10 Tf " +
                      (turned ? turned_text_matrix(90, 300, 100) : "1 0 0 1 72 700 Tm") +
                      " (Page " + std::to_string(i) + " text) Tj 0 -20 Td 0 g /F1 " +
                      std::to_string(8 + i % 2) + " Tf (ab) Tj ET",
                  turned ? obj::dictionary({{"Rotate", obj::num(90)}}) : model::Dictionary{}));
  }
  // Draws a white square, then white text on it at the origin. This page adds no block, but its
  // style (gray 1, size 10) is still numbered.
  pages.push_back(page_with("1 g 0 0 10 10 re f 1 g BT /F1 10 Tf 0 0 Td (hidden) Tj ET"));
  const std::string pdf = document(pages);
  const ExtractTextResult serial = extract_pdf(pdf, ParallelMode::Off);
  // 28 blocks: four from each of the seven text pages and none from the hidden page.
  EXPECT_EQ(serial.blocks.size(), 7u * 4);
  // Every style shown in, numbered by first showing: the hidden text's too.
  EXPECT_EQ(serial.styles.size(), 6u);
  EXPECT_EQ(serial.blocks.front().style, 0u);
  for (ParallelMode mode : {ParallelMode::On, ParallelMode::Auto}) {
    SCOPED_TRACE(static_cast<int>(mode));
    expect_same_result(serial, extract_pdf(pdf, mode));
  }
  // Direct use of the parallel run: one result per page, in page order.
  parser::ParseResult parsed = parser::Parser(pdf).parse_with_password(std::nullopt);
  const parser::PdfDoc& doc = std::get<parser::PdfDoc>(parsed);
  // Calls the parallel path directly, with the page list and geometries it takes as input and
  // default options.
  const std::vector<model::Object> page_list = collect_pages(doc);
  ExtractTextOptions options;
  std::vector<PageExtraction> raw =
      extract_pages_in_parallel(doc, page_list, options, page_geometries(doc, page_list));
  // Eight results, one per page including the hidden one. On page 3 the second block is its
  // number, and the optional outputs are off under default options.
  ASSERT_EQ(raw.size(), 8u);
  EXPECT_EQ(raw[3].blocks.at(1).text, "3");
  EXPECT_FALSE(raw[3].chars);
  EXPECT_FALSE(raw[3].large_images);
}

TEST(ExtractTextTest, PageChangeEndsTheBlockInASerialRun) {
  // The second page's glyph starts exactly where the first page's ends.
  const std::string pdf = document({page_with("BT /F1 10 Tf 66.44 700 Td (b) Tj ET"),
                                    page_with("BT /F1 10 Tf 72 700 Td (c) Tj ET")});
  const ExtractTextResult r = extract_pdf(pdf, ParallelMode::Off);
  ASSERT_EQ(joined_text(r.blocks), "b c");
  EXPECT_EQ(r.blocks[1].page_index, 1u);
}

TEST(ExtractTextTest, OptionsSelectTheOutputs) {
  const std::string pdf = document({page_with("BT /F1 10 Tf 72 700 Td (A) Tj ET")});
  parser::ParseResult parsed = parser::Parser(pdf).parse_with_password(std::nullopt);
  // Default options give blocks only; every optional output stays absent.
  ExtractTextResult r = extract_text(std::get<parser::PdfDoc>(parsed), ExtractTextOptions{});
  EXPECT_EQ(joined_text(r.blocks), "A");
  EXPECT_FALSE(r.chars);
  EXPECT_FALSE(r.page_rects);
  EXPECT_FALSE(r.large_image_pages);
  EXPECT_FALSE(r.large_image_presence);
}

TEST(ExtractTextTest, OcrLayerOptionKeepsRenderMode3OnEveryPath) {
  // Two pages of invisible text over a visible word, as OCR tools write them.
  const std::string layer =
      "BT /F1 10 Tf 72 700 Td (seen) Tj 3 Tr 0 -20 Td (ocr) Tj 7 Tr (clip) Tj ET";
  const std::string pdf = document({page_with(layer), page_with(layer)});
  parser::ParseResult parsed = parser::Parser(pdf).parse_with_password(std::nullopt);
  const parser::PdfDoc& doc = std::get<parser::PdfDoc>(parsed);
  for (ParallelMode mode : {ParallelMode::Off, ParallelMode::On}) {
    SCOPED_TRACE(static_cast<int>(mode));
    ExtractTextOptions options;
    options.parallel_mode = mode;
    // By default both invisible modes are dropped. With ocr_layer, mode 3 text is kept while mode
    // 7 stays dropped, in serial and parallel runs alike.
    EXPECT_EQ(joined_text(extract_text(doc, options).blocks), "seen seen");
    options.ocr_layer = true;
    EXPECT_EQ(joined_text(extract_text(doc, options).blocks), "seen ocr seen ocr");
  }
}

TEST(ExtractTextTest, HiddenTextProbeGivesOnlyTheVisibleLines) {
  // One line every 20 points: each kind of hidden line between visible ones.
  const std::vector<std::string> lines = {
      "(seen1) Tj", "3 Tr (mode3) Tj 0 Tr",
      "(seen2) Tj", "7 Tr (mode7) Tj 0 Tr",
      "(seen3) Tj", "ET q 0 0 1 1 re W n BT /F1 10 Tf 72 {y} Td (clipped) Tj ET Q BT",
      "(seen4) Tj", "ET q /Clear gs BT /F1 10 Tf 72 {y} Td (alpha0) Tj ET Q BT",
      "(seen5) Tj", "1 g (whiteonwhite) Tj 0 g",
      "(seen6) Tj", "(blackbox) Tj ET 0 g 70 {b} 80 14 re f BT",
      "(seen7) Tj", "(whitebox) Tj ET 1 g 70 {b} 80 14 re f 0 g BT",
      "(seen8) Tj",
  };
  std::string content;
  double y = 700;
  for (std::string line : lines) {
    for (const auto& [key, value] : {std::pair{"{y}", y}, std::pair{"{b}", y - 4}}) {
      // Each placeholder is three characters long and is replaced once, at its first occurrence.
      // For y = 600, "{b}" becomes "596".
      if (const size_t at = line.find(key); at != std::string::npos) {
        line.replace(at, 3, std::to_string(static_cast<int>(value)));
      }
    }
    content += "BT /F1 10 Tf 72 " + std::to_string(static_cast<int>(y)) + " Td " + line + " ET\n";
    // Fifteen lines step down from 700 to 420, all inside the page.
    y -= 20;
  }
  PdfWriter writer;
  PageDescription page = page_with(content);
  model::Dictionary resources = testing::default_resources(writer);
  // "Clear" sets the non-stroking alpha ca to 0, so text filled under it is invisible.
  resources.set("ExtGState", obj::dict({{"Clear", obj::dict({{"ca", obj::num(0)}})}}));
  page.resources = std::move(resources);
  const uint32_t catalog = testing::add_page_tree(writer, {page});
  const std::string pdf = writer.finish(obj::dictionary({{"Root", obj::ref(catalog)}}));
  for (ParallelMode mode : {ParallelMode::Off, ParallelMode::On}) {
    EXPECT_EQ(joined_text(extract_pdf(pdf, mode).blocks),
              "seen1 seen2 seen3 seen4 seen5 seen6 seen7 seen8");
  }
}

TEST(ExtractTextTest, FullPageImageMakesALargeImagePage) {
  PdfWriter writer;
  // A 1 by 1 image with one sample. The "cm" below scales it to 612 by 792 at the origin, covering
  // the whole page.
  const uint32_t image = writer.add_stream("\xff", obj::dictionary({{"Subtype", obj::name("Image")},
                                                                    {"Width", obj::num(1)},
                                                                    {"Height", obj::num(1)}}));
  PageDescription page =
      page_with("q 612 0 0 792 0 0 cm /Im Do Q BT /F1 10 Tf 72 700 Td (A) Tj ET");
  model::Dictionary resources = testing::default_resources(writer);
  resources.set("XObject", obj::dict({{"Im", obj::ref(image)}}));
  page.resources = resources;
  // An empty page comes first, so the image page is reported by its zero-based index, 1.
  const uint32_t catalog = testing::add_page_tree(writer, {page_with(""), page});
  ExtractTextResult r = extract_pdf(writer.finish(obj::dictionary({{"Root", obj::ref(catalog)}})));
  ASSERT_TRUE(r.large_image_pages);
  EXPECT_EQ(*r.large_image_pages, std::vector<uint64_t>{1});
  EXPECT_TRUE(r.large_image_presence);
}

TEST(ExtractTextTest, Type3FontWithMadeUpGlyphNamesIsReportedWithDiagnostics) {
  PdfWriter writer;
  // Used by no page: the document's objects decide.
  writer.add(obj::dict(
      {{"Type", obj::name("Font")},
       {"Subtype", obj::name("Type3")},
       {"CharProcs", obj::dict({})},
       {"Encoding", obj::dict({{"Differences", obj::array({obj::num(65), obj::name("g17")})}})}}));
  const uint32_t catalog =
      testing::add_page_tree(writer, {page_with("BT /F1 10 Tf 72 700 Td (A) Tj ET")});
  const std::string pdf = writer.finish(obj::dictionary({{"Root", obj::ref(catalog)}}));
  EXPECT_TRUE(extract_pdf(pdf).obfuscated_text_present);
  parser::ParseResult parsed = parser::Parser(pdf).parse_with_password(std::nullopt);
  // With default options the flag stays false. Only the options that extract_pdf's call passes
  // turn this check on.
  EXPECT_FALSE(
      extract_text(std::get<parser::PdfDoc>(parsed), ExtractTextOptions{}).obfuscated_text_present);
}

TEST(ExtractTextTest, FormFieldValuesUseTheCatalogsInteractiveForm) {
  // A form that asks for new appearances: the stale appearance text of the
  // field gives way to its value on every page, serial or parallel; a field
  // of the second page inherits its value and DA from its parent.
  PdfWriter writer;
  const model::Dictionary resources = testing::default_resources(writer);
  // The widget's old appearance stream shows "Stale". Because /NeedAppearances is set, the field
  // value is laid out instead.
  const uint32_t stale = writer.add_stream(
      "BT /F1 10 Tf 2 5 Td (Stale) Tj ET",
      obj::dictionary(
          {{"BBox", obj::array({obj::num(0), obj::num(0), obj::num(200), obj::num(20)})}}));
  // The parent field holds the value and DA that the second page's widget inherits. Its DA gives
  // size 0.
  const uint32_t parent = writer.add(obj::dict({{"FT", obj::name("Tx")},
                                                {"V", obj::str("Inherited value")},
                                                {"DA", obj::str("/F1 0 Tf 0 g")}}));
  // Adds the Widget subtype and a fixed rectangle to the given entries, stores the annotation, and
  // returns a reference to it.
  auto widget = [&](model::Dictionary entries) {
    entries.set("Subtype", obj::name("Widget"));
    entries.set("Rect", obj::array({obj::num(100), obj::num(700), obj::num(300), obj::num(720)}));
    return obj::ref(writer.add(model::Object(std::move(entries))));
  };
  PageDescription first = page_with("BT /F1 10 Tf 72 750 Td (Page) Tj ET");
  first.extra.set(
      "Annots",
      obj::array({widget(obj::dictionary({{"FT", obj::name("Tx")},
                                          {"V", obj::str("Typed")},
                                          {"DA", obj::str("/F1 12 Tf 1 0 0 rg")},
                                          {"AP", obj::dict({{"N", obj::ref(stale)}})}}))}));
  PageDescription second = page_with("");
  second.extra.set("Annots", obj::array({widget(obj::dictionary({{"Parent", obj::ref(parent)}}))}));
  const uint32_t catalog = testing::add_page_tree(writer, {first, second});
  // Rewrites the catalog to add /AcroForm with /NeedAppearances and /DR. /DR is the
  // default-resources dictionary whose /F1 the DA strings name.
  writer.set(catalog, obj::dict({{"Type", obj::name("Catalog")},
                                 {"Pages", obj::ref(catalog + 1)},  // reserved after it
                                 {"AcroForm", obj::dict({{"NeedAppearances", model::Object(true)},
                                                         {"DR", model::Object(resources)}})}}));
  const std::string pdf = writer.finish(obj::dictionary({{"Root", obj::ref(catalog)}}));
  const ExtractTextResult serial = extract_pdf(pdf, ParallelMode::Off);
  // The order is page text, then the first page's field, then the second page's inherited field.
  // "Stale" never appears.
  EXPECT_EQ(joined_text(serial.blocks), "Page Typed Inherited value");
  expect_same_result(serial, extract_pdf(pdf, ParallelMode::On));
  // Values carry the style of the font, size and colour they are laid out in.
  const CharStyle* typed = serial.styles.find(serial.blocks[1].style);
  ASSERT_NE(typed, nullptr);
  // blocks[1] is "Typed", laid out with DA "/F1 12 Tf 1 0 0 rg": the /DR font, size 12, red.
  EXPECT_EQ(typed->font_name, "Helvetica");
  EXPECT_EQ(typed->font_size, 12);
  EXPECT_EQ(typed->color, (StyleColor{1, 0, 0}));
}

}  // namespace
}  // namespace tressa::extract

namespace tressa::extract {
namespace {

// Interprets one page straight through interpret_page with the given limits, skipping the driver.
// The content becomes object 1 of doc_, and run_page returns the page's joined text.
class PageBudgetTest : public ::testing::Test {
 protected:
  std::string run_page(const std::string& content, PageWorkLimits limits) {
    // Overwrites object 1 on each call, so one test can run several contents against the same
    // doc_.
    doc_.objects[{1, 0}] = obj::stream(content);
    const model::Dictionary page =
        obj::dictionary({{"Resources", testing::resources_with_font()}, {"Contents", obj::ref(1)}});
    BlockAccumulator accumulator(false);
    FontCache fonts;
    DecodedStreamCache streams;
    interpret_page(doc_, 0, page, accumulator, nullptr, fonts, streams, limits);
    return joined_text(accumulator.finish().blocks);
  }
  parser::PdfDoc doc_;
};

TEST_F(PageBudgetTest, CharactersPastThePageBudgetAreDropped) {
  PageWorkLimits limits;
  // A budget of 5 characters with the default byte limit. Interpretation stops after "ABC D".
  limits.budgets = {content::PageBudget{content::kMaxContentBytesPerPage, 5}};
  // The space counts as well.
  EXPECT_EQ(run_page("BT /F1 10 Tf (ABC DEF GHI) Tj ET", limits), "ABC D");
}

TEST_F(PageBudgetTest, ContentPastThePageBudgetIsNotInterpreted) {
  const std::string first = "BT /F1 10 Tf (AB) Tj ET ";
  PageWorkLimits limits;
  // The byte budget equals the length of the first BT..ET group, so the second group, at 0 -20, is
  // never reached.
  limits.budgets = {content::PageBudget{first.size(), content::kMaxCharsPerPage}};
  EXPECT_EQ(run_page(first + "BT /F1 10 Tf 0 -20 Td (CD) Tj ET", limits), "AB");
}

TEST_F(PageBudgetTest, StreamsAreInflatedNoFurtherThanTheBudgetLeft) {
  // A shared content stream and a Form, each inflating to far more than the
  // page may interpret; the cache keeps what was decoded.
  std::string filler;
  while (filler.size() < (size_t{1} << 20)) filler += "0 0 m 1 1 l S\n";
  const model::Dictionary flate = obj::dictionary({{"Filter", obj::name("FlateDecode")}});
  model::Dictionary form_dict = flate;
  form_dict.set("Subtype", obj::name("Form"));
  // Object 2 is page content listed as shared. Object 3 is a Form that shows "F" before the
  // filler. Object 4 shows "AB" and then runs the Form.
  doc_.objects[{2, 0}] = obj::stream(testing::deflate(filler), flate);
  doc_.objects[{3, 0}] =
      obj::stream(testing::deflate("BT /F1 10 Tf (F) Tj ET\n" + filler), form_dict);
  doc_.objects[{4, 0}] = obj::stream("BT /F1 10 Tf (AB) Tj ET /X Do");
  const model::Object resources =
      testing::resources_with_font(obj::dictionary({{"XObject", obj::dict({{"X", obj::ref(3)}})}}));
  const model::Dictionary with_form =
      obj::dictionary({{"Resources", resources}, {"Contents", obj::ref(4)}});
  const model::Dictionary with_shared =
      obj::dictionary({{"Resources", resources}, {"Contents", obj::array({obj::ref(2)})}});
  PageWorkLimits limits;
  // 64 << 10 = 65536 bytes per page. There is one budget per page index, for pages 0 and 1.
  const uint64_t room = 64 << 10;
  limits.budgets.assign(2, content::PageBudget{room, content::kMaxCharsPerPage});
  limits.shared_contents = {{2, 0}};
  BlockAccumulator accumulator(false);
  FontCache fonts;
  DecodedStreamCache streams;
  interpret_page(doc_, 0, with_form, accumulator, nullptr, fonts, streams, limits);
  interpret_page(doc_, 1, with_shared, accumulator, nullptr, fonts, streams, limits);
  // The Form is longer than the budget left: it does not run.
  EXPECT_EQ(joined_text(accumulator.finish().blocks), "AB");
  // Both streams stay cached after decoding, but each holds at most 65536 bytes, since inflating
  // stops at the budget left.
  ASSERT_TRUE(streams.find({2, 0}));
  ASSERT_TRUE(streams.find({3, 0}));
  EXPECT_LE(streams.find({2, 0})->size(), room);
  EXPECT_LE(streams.find({3, 0})->size(), room);
}

TEST(ExtractTextTest, ContentSharedByPagesIsDecodedThroughTheCache) {
  PdfWriter writer;
  // One content stream is listed by all three pages. "Own" is listed only by page 1, after the
  // shared one.
  const uint32_t content = writer.add_stream("BT /F1 10 Tf 72 700 Td (Shared) Tj ET", {}, true);
  const uint32_t own = writer.add_stream("BT /F1 10 Tf 72 600 Td (Own) Tj ET", {}, true);
  // The Pages node is reserved first so each page's /Parent can point to it before it is written.
  const uint32_t pages_node = writer.reserve();
  model::Array kids;
  for (int i = 0; i < 3; ++i) {
    model::Array contents = {obj::ref(content)};
    if (i == 1) contents.push_back(obj::ref(own));
    kids.push_back(obj::ref(writer.add(obj::dict(
        {{"Type", obj::name("Page")},
         {"Parent", obj::ref(pages_node)},
         {"MediaBox", obj::array({obj::num(0), obj::num(0), obj::num(612), obj::num(792)})},
         {"Resources", testing::resources_with_font()},
         {"Contents", model::Object(contents)}}))));
  }
  writer.set(pages_node, obj::dict({{"Type", obj::name("Pages")},
                                    {"Kids", model::Object(kids)},
                                    {"Count", obj::num(3)}}));
  const uint32_t catalog =
      writer.add(obj::dict({{"Type", obj::name("Catalog")}, {"Pages", obj::ref(pages_node)}}));
  const std::string pdf = writer.finish(obj::dictionary({{"Root", obj::ref(catalog)}}));
  parser::ParseResult parsed = parser::Parser(pdf).parse_with_password(std::nullopt);
  const parser::PdfDoc& doc = std::get<parser::PdfDoc>(parsed);
  // Only the stream listed by more than one page is reported as shared; "Own" is not.
  const PageWorkLimits limits = page_work_limits(doc, collect_pages(doc));
  EXPECT_EQ(
      limits.shared_contents,
      (std::unordered_set<model::ObjectId, model::ObjectIdHash>{model::ObjectId{content, 0}}));
  // Page 1 shows "Shared" at y 700 and then "Own" at 600, so the shared stream's text appears on
  // all three pages.
  EXPECT_EQ(joined_text(extract_pdf(pdf).blocks), "Shared Shared Own Shared");
}

}  // namespace
}  // namespace tressa::extract
