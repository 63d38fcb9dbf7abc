// Glyph placement, the render-mode and alpha gate, clipping, multi-character
// codes and composite fonts, and the style characters carry, observed
// through the characters a content stream emits.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "content/actual_text.h"
#include "content/text_show.h"
#include "testing/extraction_fixtures.h"
#include "testing/pdf_writer.h"
#include "text/text_block.h"

namespace tressa::content {
using namespace tressa::base;
using namespace tressa::geometry;
using namespace tressa::document;
using namespace tressa::fonts;
using namespace tressa::text;
using namespace tressa::extract;

namespace {

using testing::chars_text;
using testing::ContentRun;
using testing::resources_with_font;
using testing::run_content;
namespace obj = testing::obj;

void expect_box(const PageChar& c, double min_x, double min_y, double max_x, double max_y) {
  EXPECT_NEAR(c.box.min_x, min_x, 1e-9);
  EXPECT_NEAR(c.box.min_y, min_y, 1e-9);
  EXPECT_NEAR(c.box.max_x, max_x, 1e-9);
  EXPECT_NEAR(c.box.max_y, max_y, 1e-9);
}

class TextShowTest : public ::testing::Test {
 protected:
  ContentRun run(std::string_view content, std::optional<Rect> clip = std::nullopt) {
    return run_content(doc_, &resources_, content, clip);
  }
  parser::PdfDoc doc_;
  model::Object resources_ = resources_with_font();
};

TEST_F(TextShowTest, GlyphBoxesAndAdvance) {
  ContentRun r = run("BT /F1 10 Tf (AB) Tj ET");
  ASSERT_EQ(r.chars.size(), 2u);
  expect_box(r.chars[0], 0, -2, 5, 8);
  expect_box(r.chars[1], 5, -2, 10, 8);
  EXPECT_EQ(r.chars[0].ch, U'A');
  EXPECT_EQ(r.chars[0].page_index, 0u);
}

TEST_F(TextShowTest, ScalingRiseSpacingAndMatrices) {
  struct Case {
    const char* content;
    double min_x, min_y, max_x, max_y;  // of the second glyph
  };
  const Case cases[] = {
      // Horizontal scaling 50 halves width and advance; a rise of 5 lifts the box.
      {"BT /F1 10 Tf 50 Tz 5 Ts (AB) Tj ET", 2.5, 3, 5, 13},
      // Character spacing is added to the advance.
      {"BT /F1 10 Tf 2 Tc (AB) Tj ET", 7, -2, 12, 8},
      // Word spacing applies after a space only.
      {"BT /F1 10 Tf 3 Tw (A B) Tj ET", 13, -2, 18, 8},
      // CTM scale and text matrix translation.
      {"2 0 0 2 10 20 cm BT /F1 10 Tf 1 0 0 1 5 0 Tm (AB) Tj ET", 30, 16, 40, 36},
      // Text rotated a quarter turn: the advance runs up the page.
      {"BT /F1 10 Tf 0 1 -1 0 100 100 Tm (AB) Tj ET", 92, 105, 102, 110},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    ContentRun r = run(c.content);
    ASSERT_EQ(r.chars.size(), 2u);
    expect_box(r.chars[1], c.min_x, c.min_y, c.max_x, c.max_y);
  }
}

TEST_F(TextShowTest, RenderModesAndAlphas) {
  model::Dictionary states;
  states.set("Stroke0", obj::dict({{"CA", obj::num(0)}}));
  states.set("Fill0", obj::dict({{"ca", obj::real(0.0)}}));
  resources_ = resources_with_font(obj::dictionary({{"ExtGState", model::Object(states)}}));
  struct Case {
    const char* setup;
    const char* shown;  // text of the string (A) shown after setup
  };
  const Case cases[] = {
      {"", "A"},
      {"3 Tr", ""},
      {"7 Tr", ""},
      {"1 Tr", "A"},                      // stroke only
      {"1 Tr /Stroke0 gs", ""},           // stroke with CA 0
      {"/Fill0 gs", ""},                  // fill with ca 0
      {"2 Tr /Fill0 gs", "A"},            // still stroked
      {"1.5 Tr", "A"},                    // a Real render mode counts as 0
      {"/P <</MCID 3>> BDC 3 Tr", "A"},   // tagged invisible text is kept
      {"/Span BMC 7 Tr", "A"},            //
      {"/Artifact BMC /P BDC 3 Tr", ""},  // inside an artefact it is not
      {"BMC 3 Tr", ""},                   // no tag name
      {"/P BDC EMC 3 Tr", ""},            // the tagged sequence has ended
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setup);
    ContentRun r = run(std::string("BT /F1 10 Tf ") + c.setup + " (A) Tj ET");
    EXPECT_EQ(chars_text(r.chars), c.shown);
  }
}

TEST_F(TextShowTest, OcrLayerKeepsRenderMode3UnderTheOtherRules) {
  model::Dictionary states;
  states.set("Fill0", obj::dict({{"ca", obj::real(0.0)}}));
  resources_ = resources_with_font(obj::dictionary({{"ExtGState", model::Object(states)}}));
  // A black square away from the text makes near-white text count as hidden.
  const std::string square = "0 g 50 50 10 10 re f ";
  struct Case {
    std::string content;
    std::optional<Rect> clip;
    const char* plain;  // what is shown without the option
    const char* ocr;    // and with it
  };
  const Case cases[] = {
      {"BT /F1 10 Tf 3 Tr (A) Tj ET", {}, "", "A"},
      {"BT /F1 10 Tf 7 Tr (A) Tj ET", {}, "", ""},
      {"BT /F1 10 Tf 11 Tr (A) Tj ET", {}, "", ""},  // out of range, not mode 3
      {"BT /F1 10 Tf 3 Tr /Fill0 gs (A) Tj ET", {}, "", ""},
      {square + "BT /F1 10 Tf 3 Tr 1 1 1 rg (A) Tj ET", {}, "", ""},
      {square + "BT /F1 10 Tf 3 Tr 0.2 g (A) Tj ET", {}, "", "A"},
      {"BT /F1 10 Tf 3 Tr (A) Tj ET", Rect{4.0, -100, 100, 100}, "", ""},
      {"BT /F1 10 Tf 3 Tr (A) Tj ET", Rect{3.5, -100, 100, 100}, "", "A"},
      {"BT /F1 10 Tf 3 Tr (AB) Tj 0 Tr (C) Tj ET", {}, "C", "ABC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    EXPECT_EQ(chars_text(run_content(doc_, &resources_, c.content, c.clip).chars), c.plain);
    const ContentRun kept =
        run_content(doc_, &resources_, c.content, c.clip, std::nullopt, /*keep_ocr_layer=*/true);
    EXPECT_EQ(chars_text(kept.chars), c.ocr);
  }
  // The kept layer advances like shown text: C follows A and B.
  const ContentRun kept = run_content(doc_, &resources_, "BT /F1 10 Tf 3 Tr (AB) Tj 0 Tr (C) Tj ET",
                                      std::nullopt, std::nullopt, true);
  ASSERT_EQ(kept.chars.size(), 3u);
  expect_box(kept.chars[2], 10, -2, 15, 8);
}

TEST_F(TextShowTest, DroppedStringDoesNotMoveTheTextMatrix) {
  ContentRun r = run("BT /F1 10 Tf 3 Tr (AAA) Tj 0 Tr (B) Tj ET");
  ASSERT_EQ(r.chars.size(), 1u);
  expect_box(r.chars[0], 0, -2, 5, 8);
}

TEST_F(TextShowTest, MissingFontShowsNothingAndDoesNotMove) {
  ContentRun r = run("BT (A) Tj /F9 10 Tf (B) Tj /F1 10 Tf (C) Tj ET");
  ASSERT_EQ(r.chars.size(), 1u);
  EXPECT_EQ(r.chars[0].ch, U'C');
  expect_box(r.chars[0], 0, -2, 5, 8);
}

TEST_F(TextShowTest, ClipKeepsGlyphsWithAQuarterInside) {
  // The glyph spans x 0..5 (area 50).
  struct Case {
    const char* prefix;
    double clip_min_x;
    bool kept;
  };
  const Case cases[] = {
      {"", 4.0, false},             // 80 % outside
      {"", 3.5, true},              // 70 % outside: kept, cut at the clip
      {"", 6.0, false},             // wholly outside
      {"/P BDC 3 Tr ", 4.0, true},  // tagged invisible text is only cut
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clip_min_x);
    ContentRun r = run(std::string("BT /F1 10 Tf ") + c.prefix + "(A) Tj ET",
                       Rect{c.clip_min_x, -100, 100, 100});
    ASSERT_EQ(r.chars.size(), c.kept ? 1u : 0u);
    if (c.kept) expect_box(r.chars[0], c.clip_min_x, -2, 5, 8);
  }
}

TEST_F(TextShowTest, EmptyClipHidesEverything) {
  ContentRun r = run("0 0 10 10 re W n 20 20 10 10 re W n BT /F1 10 Tf 1 0 0 1 0 0 Tm (A) Tj ET");
  EXPECT_TRUE(r.chars.empty());
}

class CodeMappingTest : public TextShowTest {
 protected:
  void SetUp() override {
    // Code 1 maps to "fi", code 2 to U+FFFD, code 3 to U+FFFD followed by x.
    doc_.objects[{10, 0}] = obj::stream(
        "1 begincodespacerange <00> <FF> endcodespacerange\n"
        "3 beginbfchar <01> <00660069> <02> <FFFD> <03> <FFFD0078> endbfchar\n");
    model::Object font = testing::fixed_width_font();
    font.get_if<model::Dictionary>()->set("ToUnicode", obj::ref(10));
    model::Dictionary fonts;
    fonts.set("F1", font);
    // A composite font: Identity-H, CID widths, a ToUnicode map in which
    // code 4 is a space.
    doc_.objects[{11, 0}] = obj::stream(
        "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
        "3 beginbfchar <0003> <0041> <0004> <0020> <0005> <0042> endbfchar\n");
    model::Object cid_font =
        obj::dict({{"Type", obj::name("Font")},
                   {"Subtype", obj::name("CIDFontType2")},
                   {"BaseFont", obj::name("TestCid")},
                   {"W", obj::array({obj::num(3), obj::array({obj::num(600)})})}});
    fonts.set("F2", obj::dict({{"Type", obj::name("Font")},
                               {"Subtype", obj::name("Type0")},
                               {"BaseFont", obj::name("TestCid")},
                               {"Encoding", obj::name("Identity-H")},
                               {"DescendantFonts", obj::array({cid_font})},
                               {"ToUnicode", obj::ref(11)}}));
    resources_ = model::Object(obj::dictionary({{"Font", model::Object(fonts)}}));
  }
};

TEST_F(CodeMappingTest, LigatureIsSplitIntoEqualParts) {
  ContentRun r = run("BT /F1 10 Tf (\\001B) Tj ET");
  ASSERT_EQ(chars_text(r.chars), "fiB");
  expect_box(r.chars[0], 0, -2, 2.5, 8);
  expect_box(r.chars[1], 2.5, -2, 5, 8);
  expect_box(r.chars[2], 5, -2, 10, 8);
  ASSERT_EQ(r.blocks.size(), 1u);
  EXPECT_EQ(r.blocks[0].text, "fiB");
}

TEST_F(CodeMappingTest, ReplacementCharactersAreRemovedButTheGlyphAdvances) {
  ContentRun r = run("BT /F1 10 Tf (\\002\\003B) Tj ET");
  ASSERT_EQ(chars_text(r.chars), "xB");
  expect_box(r.chars[0], 5, -2, 10, 8);
  expect_box(r.chars[1], 10, -2, 15, 8);
}

TEST_F(CodeMappingTest, CompositeFontTwoByteCodesWidthsAndWordSpacing) {
  // A (CID 3, width 600), a two-byte space (default width 1000, plus Tw),
  // B (CID 5, default width).
  ContentRun r = run("BT /F2 10 Tf 10 Tw <000300040005> Tj ET");
  ASSERT_EQ(chars_text(r.chars), "AB");
  expect_box(r.chars[0], 0, -2, 6, 8);
  expect_box(r.chars[1], 26, -2, 36, 8);
  EXPECT_EQ(testing::joined_text(r.blocks), "A B");
}

TEST_F(CodeMappingTest, OddTrailingByteOfATwoByteFontIsOneCode) {
  ContentRun r = run("BT /F2 10 Tf <000341> Tj ET");
  EXPECT_EQ(chars_text(r.chars), "AA");  // 0x41 falls back to WinAnsi
}

class VerticalTextTest : public TextShowTest {
 protected:
  void SetUp() override {
    // Identity-V; codes 1, 2, 3 read A, B, C. CID 1 is 500 wide with the
    // default vertical metrics (advance -1000, origin 880 above, half the
    // width across); CID 2 has its own (advance -800, origin 250 across).
    doc_.objects[{11, 0}] = obj::stream(
        "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
        "3 beginbfchar <0001> <0041> <0002> <0042> <0003> <0043> endbfchar\n");
    model::Object cid_font = obj::dict(
        {{"Subtype", obj::name("CIDFontType0")},
         {"W", obj::array({obj::num(1), obj::array({obj::num(500)})})},
         {"W2",
          obj::array({obj::num(2), obj::array({obj::num(-800), obj::num(250), obj::num(900)})})}});
    model::Dictionary fonts;
    fonts.set("V", obj::dict({{"Subtype", obj::name("Type0")},
                              {"Encoding", obj::name("Identity-V")},
                              {"DescendantFonts", obj::array({cid_font})},
                              {"ToUnicode", obj::ref(11)}}));
    resources_ = model::Object(obj::dictionary({{"Font", model::Object(fonts)}}));
  }
};

TEST_F(VerticalTextTest, GlyphsAdvanceDownTheColumn) {
  ContentRun r = run("BT /V 10 Tf 100 200 Td <000100020003> Tj ET");
  ASSERT_EQ(chars_text(r.chars), "ABC");
  expect_box(r.chars[0], 97.5, 190, 102.5, 200);  // the text position is the top centre
  expect_box(r.chars[1], 97.5, 182, 107.5, 190);  // 1000 wide, origin 250 in, 800 tall
  expect_box(r.chars[2], 95, 172, 105, 182);
  // The glyphs continue a word down the column; the half-width "A" is set
  // apart from the full-width ones as a change of size is across a line.
  ASSERT_EQ(r.blocks.size(), 2u);
  EXPECT_EQ(r.blocks[0].text, "A");
  EXPECT_EQ(r.blocks[1].text, "BC");
  EXPECT_EQ(r.blocks[1].direction, text::TextDirection::kTopToBottom);
}

TEST_F(VerticalTextTest, AdjustmentsSpacingAndScaling) {
  struct Case {
    const char* content;
    double min_x, min_y, max_x, max_y;  // of the second glyph
  };
  const Case cases[] = {
      // A TJ number moves down the column, whatever Tz says.
      {"BT /V 10 Tf 50 Tz [<0001> 500 <0001>] TJ ET", -1.25, -25, 1.25, -15},
      // Horizontal scaling narrows the glyphs only.
      {"BT /V 10 Tf 50 Tz <00010001> Tj ET", -1.25, -20, 1.25, -10},
      // Word spacing follows a space's text, along the column.
      {"BT /V 10 Tf -3 Tw <00010001> Tj ET", -2.5, -20, 2.5, -10},
      // Rotated a quarter turn, the column runs to the right.
      {"BT /V 10 Tf 0 1 -1 0 0 0 Tm <00010001> Tj ET", 10, -2.5, 20, 2.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    ContentRun r = run(c.content);
    ASSERT_EQ(r.chars.size(), 2u);
    expect_box(r.chars[1], c.min_x, c.min_y, c.max_x, c.max_y);
  }
}

class ActualTextTest : public TextShowTest {
 protected:
  void SetUp() override {
    model::Dictionary properties;
    properties.set("MC0", obj::dict({{"ActualText", obj::str("Z")}}));
    properties.set("MC1", obj::dict({{"MCID", obj::num(1)}}));
    doc_.objects[{20, 0}] = obj::stream("BT /F1 10 Tf 1 0 0 1 20 0 Tm (CD) Tj ET",
                                        obj::dictionary({{"Subtype", obj::name("Form")}}));
    model::Dictionary xobjects;
    xobjects.set("Fm", obj::ref(20));
    resources_ = resources_with_font(obj::dictionary(
        {{"Properties", model::Object(properties)}, {"XObject", model::Object(xobjects)}}));
  }
};

TEST_F(ActualTextTest, ReplacesTheGlyphsItSpans) {
  struct Case {
    const char* content;
    const char* blocks;       // the words, joined by spaces
    std::vector<Rect> boxes;  // of the stored characters, in order
  };
  const std::vector<Case> cases = {
      {"/Span <</ActualText (xy)>> BDC (AB) Tj EMC (C) Tj",
       "xyC",
       {{0, -2, 5, 8}, {5, -2, 10, 8}, {10, -2, 15, 8}}},
      // More glyphs than characters: each takes a run of them.
      {"/Span <</ActualText (x)>> BDC (ABC) Tj EMC", "x", {{0, -2, 15, 8}}},
      // Fewer: a glyph is shared in equal parts.
      {"/Span <</ActualText (xyz)>> BDC (A) Tj EMC",
       "xyz",
       {{0, -2, 5.0 / 3, 8}, {5.0 / 3, -2, 10.0 / 3, 8}, {10.0 / 3, -2, 5, 8}}},
      // Glyphs without text of their own count as much as the others.
      {"/Span <</ActualText (xy)>> BDC (\\001A) Tj EMC", "xy", {{0, -2, 5, 8}, {5, -2, 10, 8}}},
      // White space ends the word but takes no glyph.
      {"/Span <</ActualText (x y)>> BDC (AB) Tj EMC", "x y", {{0, -2, 5, 8}, {5, -2, 10, 8}}},
      // UTF-16 text, a named properties dictionary, the sequence left open.
      {"/Span <</ActualText <FEFF00E9>>> BDC (A) Tj EMC", "\xC3\xA9", {{0, -2, 5, 8}}},
      {"/Span /MC0 BDC (A) Tj EMC", "Z", {{0, -2, 5, 8}}},
      {"/Span /MC1 BDC (A) Tj EMC", "A", {{0, -2, 5, 8}}},
      {"/Span <</ActualText (x)>> BDC (A) Tj", "x", {{0, -2, 5, 8}}},
      // An empty replacement hides the glyphs: the overprint of fake bold.
      {"(A) Tj /Span <</ActualText ()>> BDC 0 0 Td (A) Tj EMC", "A", {{0, -2, 5, 8}}},
      // Nested sequences belong to the outer one; a Form's glyphs too.
      {"/Span <</ActualText (x)>> BDC /Span <</ActualText (y)>> BDC (A) Tj EMC (B) Tj EMC",
       "x",
       {{0, -2, 10, 8}}},
      {"/Span <</ActualText (x)>> BDC /Fm Do EMC", "x", {{20, -2, 30, 8}}},
      // Glyphs nobody sees give the text no place to go.
      {"/Artifact <</ActualText (x)>> BDC 3 Tr (A) Tj EMC", "", {}},
      {"/Span <</ActualText (x)>> BDC EMC (A) Tj", "A", {{0, -2, 5, 8}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    ContentRun r = run(std::string("BT /F1 10 Tf ") + c.content + " ET");
    EXPECT_EQ(testing::joined_text(r.blocks), c.blocks);
    ASSERT_EQ(r.chars.size(), c.boxes.size());
    for (size_t i = 0; i < c.boxes.size(); ++i) {
      expect_box(r.chars[i], c.boxes[i].min_x, c.boxes[i].min_y, c.boxes[i].max_x,
                 c.boxes[i].max_y);
    }
  }
}

TEST_F(ActualTextTest, ALongSequenceKeepsABoundedNumberOfGlyphs) {
  const std::string glyphs(kMaxSpannedGlyphs + 1000, 'A');
  ContentRun r =
      run("BT /F1 10 Tf /Span <</ActualText (x)>> BDC (" + glyphs + ") Tj EMC (B) Tj ET");
  ASSERT_EQ(chars_text(r.chars), "xB");
  // The text covers the glyphs kept; the text matrix moved past all of them.
  expect_box(r.chars[0], 0, -2, 5.0 * kMaxSpannedGlyphs, 8);
  expect_box(r.chars[1], 5.0 * (kMaxSpannedGlyphs + 1000), -2, 5.0 * (kMaxSpannedGlyphs + 1001), 8);
}

TEST_F(TextShowTest, NearWhiteTextNeedsAContrastingFillUnderIt) {
  struct Case {
    const char* before;  // painted before the text
    const char* color;   // text colour
    bool kept;
  };
  const Case cases[] = {
      {"", "1 1 1 rg", false},                                     // on the white paper
      {"0 g 200 200 10 10 re f", "1 1 1 rg", false},               // a fill elsewhere
      {"0 g -5 -5 20 20 re f", "1 1 1 rg", true},                  // over black
      {"1 g -5 -5 20 20 re f", "1 1 1 rg", false},                 // over white
      {"/Pattern cs /P0 scn -5 -5 20 20 re f", "1 1 1 rg", true},  // unknown colour: kept
      {"0 g 5 -5 10 10 re f", "1 1 1 rg", true},                   // touching the edge
      {"0 g 200 200 10 10 re f", "0.98 g", false},                 // luminance 0.955
      {"0 g 200 200 10 10 re f", "0.98 0.98 0.98 rg", false},      //
      {"0 g 200 200 10 10 re f", "0.97 g", true},                  // luminance 0.933
      {"0 g 200 200 10 10 re f", "0 g", true},                     // dark text is never tested
      {"0 g 200 200 10 10 re f", "", true},                        // colour never set: unknown
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before) + " | " + c.color);
    ContentRun r = run(std::string(c.before) + " " + c.color + " BT /F1 10 Tf (A) Tj ET");
    EXPECT_EQ(r.chars.size(), c.kept ? 1u : 0u);
  }
}

TEST_F(TextShowTest, FillPaintedAfterTheTextDoesNotReviveIt) {
  ContentRun r = run("0 g 200 200 10 10 re f 1 g BT /F1 10 Tf (A) Tj ET 0 g -5 -5 20 20 re f");
  EXPECT_TRUE(r.chars.empty());
}

// Fonts named and described in the ways that make text bold or italic, a
// composite font, a Type 3 font in glyph units of 1/100, and colour spaces.
class StyleTest : public TextShowTest {
 protected:
  void SetUp() override {
    auto font = [](const char* base_font, std::optional<model::Object> descriptor = {}) {
      model::Object f = testing::fixed_width_font();
      model::Dictionary& d = *f.get_if<model::Dictionary>();
      if (*base_font != 0) {
        d.set("BaseFont", obj::name(base_font));
      } else {
        d.entries.erase("BaseFont");
      }
      if (descriptor) d.set("FontDescriptor", *descriptor);
      return f;
    };
    model::Dictionary fonts;
    fonts.set("F1", testing::fixed_width_font());
    fonts.set("Name", font("ABCDEF+Minion-BoldIt"));
    fonts.set("Flags", font("Plain", obj::dict({{"Flags", obj::num((1 << 18) | (1 << 6))}})));
    fonts.set(
        "Weight",
        font("Plain", obj::dict({{"FontWeight", obj::num(700)}, {"ItalicAngle", obj::real(-12)}})));
    fonts.set("Light", font("Plain", obj::dict({{"FontWeight", obj::num(300)},
                                                {"Flags", obj::str("not a number")}})));
    fonts.set("Nameless", font("", obj::dict({{"FontName", obj::name("XYZABC+Described")}})));
    fonts.set("Cid",
              obj::dict({{"Type", obj::name("Font")},
                         {"Subtype", obj::name("Type0")},
                         {"BaseFont", obj::name("QWERTY+Gothic-Bold-Identity-H")},
                         {"Encoding", obj::name("Identity-H")},
                         {"DescendantFonts",
                          obj::array({obj::dict({{"Type", obj::name("Font")},
                                                 {"Subtype", obj::name("CIDFontType2")},
                                                 {"BaseFont", obj::name("QWERTY+Gothic")}})})}}));
    model::Object type3 = testing::fixed_width_font(50);
    type3.get_if<model::Dictionary>()->set("Subtype", obj::name("Type3"));
    type3.get_if<model::Dictionary>()->set(
        "FontMatrix", obj::array({obj::real(0.01), obj::num(0), obj::num(0), obj::real(0.01),
                                  obj::num(0), obj::num(0)}));
    fonts.set("T3", type3);
    model::Dictionary spaces;
    spaces.set("Cal", obj::array({obj::name("CalRGB"), obj::dict({})}));
    spaces.set("Spot", obj::array({obj::name("Separation"), obj::name("Gold"),
                                   obj::name("DeviceCMYK"), obj::dict({})}));
    resources_ = model::Object(
        obj::dictionary({{"Font", model::Object(fonts)}, {"ColorSpace", model::Object(spaces)}}));
  }

  // The style of the first character `content` shows.
  CharStyle first_style(const std::string& content) {
    ContentRun r = run(content);
    if (r.chars.empty()) {
      ADD_FAILURE() << "nothing shown";
      return {};
    }
    const CharStyle* style = r.styles.find(r.chars[0].style);
    if (style == nullptr) {
      ADD_FAILURE() << "no style";
      return {};
    }
    return *style;
  }
};

TEST_F(StyleTest, FontNameWeightAndSlant) {
  struct Case {
    const char* font;
    const char* name;
    bool bold, italic;
  };
  const Case cases[] = {
      {"F1", "TestSans", false, false},
      {"Name", "Minion-BoldIt", true, true},    // subset tag dropped, style from the name
      {"Flags", "Plain", true, true},           // ForceBold and Italic flags
      {"Weight", "Plain", true, true},          // FontWeight 700, ItalicAngle -12
      {"Light", "Plain", false, false},         // a damaged Flags entry counts as none
      {"Nameless", "Described", false, false},  // the descriptor's FontName
      {"Cid", "Gothic", false, false},          // the descendant's name, not the CMap-suffixed one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font);
    const CharStyle style = first_style(std::string("BT /") + c.font + " 10 Tf <41> Tj ET");
    EXPECT_EQ(style.font_name, c.name);
    EXPECT_EQ(style.bold, c.bold);
    EXPECT_EQ(style.italic, c.italic);
  }
}

TEST_F(StyleTest, SizeIsTheEffectiveSizeOnThePage) {
  struct Case {
    const char* content;
    double size;
  };
  const Case cases[] = {
      {"BT /F1 10 Tf (A) Tj ET", 10},
      {"2 0 0 2 0 0 cm BT /F1 10 Tf 1.5 0 0 1.5 0 0 Tm (A) Tj ET", 30},  // CTM and Tm
      {"BT /F1 10 Tf 0 3 -3 0 100 100 Tm (A) Tj ET", 30},                // turned
      {"BT /F1 10 Tf 50 Tz 1 0 0 2 0 0 Tm (A) Tj ET", 20},  // horizontal scaling is not size
      {"BT /F1 -10 Tf (A) Tj ET", 10},                      // mirrored
      {"BT /F1 10 Tf 1 0 0 1.00001 0 0 Tm (A) Tj ET", 10},  // rounded to 1/100
      {"BT /T3 2 Tf (A) Tj ET", 2},  // a Type 3 font's matrix scales its glyphs, not the em
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    EXPECT_EQ(first_style(c.content).font_size, c.size);
  }
}

TEST_F(StyleTest, ColourIsTheFillConvertedToRgb) {
  struct Case {
    const char* before;
    std::optional<StyleColor> color;
  };
  const Case cases[] = {
      {"", StyleColor{0, 0, 0}},  // the initial black
      {"1 0 0 rg", StyleColor{1, 0, 0}},
      {"0.5 g", StyleColor{0.5, 0.5, 0.5}},
      {"0 1 0 0 k", StyleColor{1, 0, 1}},
      {"/Cal cs 0.25 0.5 0.75 sc", StyleColor{0.25, 0.5, 0.75}},
      {"1 0 0 rg /DeviceRGB cs", StyleColor{0, 0, 0}},  // a new space starts at black
      {"0 0 1 rg q 1 0 0 rg Q", StyleColor{0, 0, 1}},   // restored with the state
      {"1 0 0 RG", StyleColor{0, 0, 0}},                // stroking colour is not the fill
      {"/Pattern cs /P0 scn", std::nullopt},
      {"/Spot cs 1 scn", std::nullopt},
      {"/Pattern cs /P0 scn 0 1 0 rg", StyleColor{0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    EXPECT_EQ(first_style(std::string(c.before) + " BT /F1 10 Tf (A) Tj ET").color, c.color);
  }
}

TEST_F(StyleTest, StylesAreSharedAndBlocksTakeTheirFirstCharacters) {
  ContentRun r = run("BT /F1 10 Tf (A) Tj 1 0 0 rg (B) Tj 0 g (C) Tj /Name 10 Tf ( D) Tj ET");
  ASSERT_EQ(chars_text(r.chars), "ABCD");
  // A change of colour does not end the word; equal styles are one entry.
  ASSERT_EQ(r.blocks.size(), 2u);
  EXPECT_EQ(r.styles.size(), 3u);
  EXPECT_EQ(r.chars[0].style, r.chars[2].style);
  EXPECT_NE(r.chars[0].style, r.chars[1].style);
  EXPECT_EQ(r.blocks[0].style, r.chars[0].style);
  EXPECT_EQ(r.blocks[1].style, r.chars[3].style);
  EXPECT_TRUE(r.styles.find(r.blocks[1].style)->bold);
}

TEST_F(StyleTest, ReplacementTextTakesTheStyleOfItsGlyphs) {
  ContentRun r =
      run("BT /Span <</ActualText (xyz)>> BDC /Name 10 Tf (A) Tj /F1 20 Tf (BC) Tj EMC ET");
  ASSERT_EQ(chars_text(r.chars), "xyz");
  EXPECT_EQ(r.styles.find(r.chars[0].style)->font_name, "Minion-BoldIt");
  EXPECT_EQ(r.styles.find(r.chars[1].style)->font_size, 20);
  EXPECT_EQ(r.chars[1].style, r.chars[2].style);
}

}  // namespace
}  // namespace tressa::content
