// The content-stream interpreter: operators and their operand rules, paths,
// fills and clipping, colours, the graphics state stack, Form XObjects,
// inline images, and the guards against hostile streams.
#include "content/content_interpreter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/extraction_fixtures.h"
#include "testing/pdf_writer.h"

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
using testing::run_content;
namespace obj = testing::obj;
using namespace std::string_literals;

std::string repeat(std::string_view piece, size_t count) {
  std::string out;
  out.reserve(piece.size() * count);
  for (size_t i = 0; i < count; ++i) out += piece;
  return out;
}

class InterpreterTest : public ::testing::Test {
 protected:
  ContentRun run(std::string_view content, std::optional<Rect> clip = std::nullopt,
                 std::optional<Rect> page_rect = std::nullopt) {
    return run_content(doc_, &resources_, content, clip, page_rect);
  }
  // The left edge of the first character shown, or NaN when none is.
  double first_x(std::string_view content) {
    ContentRun r = run(content);
    return r.chars.empty() ? std::nan("") : r.chars[0].box.min_x;
  }
  // Whether white text shown at the origin survives after `content` (the
  // page also has one dark fill far away, so that the fill test runs).
  bool white_text_kept_after(const std::string& content) {
    ContentRun r = run("0 g 500 500 10 10 re f " + content + " 1 g BT /F1 10 Tf (A) Tj ET");
    return !r.chars.empty();
  }
  // Whether text shown at the origin after `content` survives the fill test
  // over a white page that has one dark fill far away.
  bool text_kept_with_color(const std::string& content) {
    ContentRun r = run("0 g 500 500 10 10 re f " + content + " BT /F1 10 Tf (A) Tj ET");
    return !r.chars.empty();
  }

  parser::PdfDoc doc_;
  model::Object resources_ = testing::resources_with_font();
};

TEST_F(InterpreterTest, TextPositioningOperators) {
  struct Case {
    const char* content;
    double x;  // left edge of the first shown character
  };
  const Case cases[] = {
      {"BT /F1 10 Tf 20 0 Td (A) Tj ET", 20},
      {"BT /F1 10 Tf 20 0 Td 5 0 Td (A) Tj ET", 25},
      {"BT /F1 10 Tf 1 0 0 1 7 0 Tm (A) Tj ET", 7},
      {"BT /F1 10 Tf 1 0 0 1 7 0 9 Tm (A) Tj ET", 0},           // seven operands: ignored
      {"BT /F1 10 Tf 20 Td (A) Tj ET", 0},                      // one operand: ignored
      {"BT /F1 10 Tf [500 (A)] TJ ET", -5},                     // 500/1000 of size 10
      {"BT /F1 10 Tf 50 Tz [500 (A)] TJ ET", -2.5},             // scaled by Tz
      {"BT /F1 10 Tf 5 Tc [(A) 0 (B)] TJ ET", 0},               // Tc is not applied to numbers
      {"BT /F1 10 Tf q 20 0 Td Q (A) Tj ET", 0},                // Q restores the text matrices
      {"BT /F1 10 Tf 20 0 Td BT (A) Tj ET", 0},                 // BT resets them
      {"BT /F1 10 Tf 3 0 Td /F1 20 Tf 12 10 Tf (A) Tj ET", 3},  // non-name Tf keeps the font
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    EXPECT_DOUBLE_EQ(first_x(c.content), c.x);
  }
}

TEST_F(InterpreterTest, LineOperatorsUseTheLeading) {
  // TD sets the leading to -ty; T*, ' and " move down by it.
  ContentRun r =
      run("BT /F1 10 Tf 0 100 Td (A) Tj 0 -12 TD (B) Tj T* (C) Tj (D) ' 1 2 (E) \" 1 (F) \" ET");
  ASSERT_EQ(chars_text(r.chars), "ABCDE");
  EXPECT_DOUBLE_EQ(r.chars[0].box.min_y, 98);
  EXPECT_DOUBLE_EQ(r.chars[1].box.min_y, 86);
  EXPECT_DOUBLE_EQ(r.chars[2].box.min_y, 74);
  EXPECT_DOUBLE_EQ(r.chars[3].box.min_y, 62);
  EXPECT_DOUBLE_EQ(r.chars[4].box.min_y, 50);
}

TEST_F(InterpreterTest, DoubleQuoteSetsSpacingBeforeShowing) {
  ContentRun r = run("BT /F1 10 Tf 0 -10 TD 7 2 (A B) \" ET");
  ASSERT_EQ(chars_text(r.chars), "AB");
  // A advances 5 + 2 (Tc); the space 5 + 2 + 7 (Tw).
  EXPECT_DOUBLE_EQ(r.chars[1].box.min_x, 21);
}

TEST_F(InterpreterTest, FillBoxesFollowThePath) {
  struct Case {
    const char* path;
    bool covers_text;  // the recorded fill lies under text at the origin
  };
  const Case cases[] = {
      {"0 g -5 -5 20 20 re f", true},
      {"0 g -5 -5 20 20 re 100 100 m 110 110 l f", true},        // m keeps the rectangle
      {"0 g -5 -5 20 20 re 100 100 10 10 re f", true},           // every subpath counts...
      {"0 g -30 -5 20 20 re 10 -5 20 20 re f", false},           // ...but not the gap between
      {"0 g 100 100 m 110 110 l -5 -5 m 20 20 l f", true},       // m starts another subpath
      {"0 g -5 -5 m 20 20 l f", true},                           // box of the points
      {"0 g -5 -5 m 20 0 20 20 -5 20 c f", true},                // a curve bulges past its ends
      {"0 g -5 -5 m 20 20 -5 20 v f", true},                     // v: first control = start
      {"0 g -5 -5 m 20 -5 -5 20 y f", true},                     // y: second control = end
      {"0 g 5 20 m 5 30 l h 5 40 l f", false},                   // h returns to (5, 20)
      {"0 g 20 -5 m 20 0 20 20 c f", false},                     // a straight curve has no area
      {"0 g -5 -5 20 20 re n f", false},                         // n clears the path
      {"0 g -5 -5 20 20 re S f", false},                         //
      {"0 g -5 -5 20 20 re B", true},                            // fill and stroke
      {"0 g 2 0 0 2 0 0 cm -2 -2 10 10 re f", true},             // transformed by the CTM
      {"0 g q 100 100 10 10 re W n -5 -5 20 20 re f Q", false},  // cut to the clip
      {"/Clear gs 0 g -5 -5 20 20 re f", false},                 // ca 0: not recorded
      {"/Half gs 0 g -5 -5 20 20 re f", true},                   // half black over white
      {"/Half gs 1 g -5 -5 20 20 re f", false},                  // white at any alpha
  };
  model::Dictionary states;
  states.set("Clear", obj::dict({{"ca", obj::num(0)}}));
  states.set("Half", obj::dict({{"ca", obj::real(0.5)}}));
  resources_ =
      testing::resources_with_font(obj::dictionary({{"ExtGState", model::Object(states)}}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Alpha is part of the text state: reset it before the text.
    EXPECT_EQ(white_text_kept_after(std::string("q ") + c.path + " Q"), c.covers_text);
  }
}

TEST_F(InterpreterTest, ClipsCoverTheirCurves) {
  // A circle of radius 20 around the text, as four curves: the clip is its
  // box, not the point where the path starts.
  const std::string circle =
      "20 0 m 20 11 11 20 0 20 c -11 20 -20 11 -20 0 c -20 -11 -11 -20 0 -20 c "
      "11 -20 20 -11 20 0 c h ";
  struct Case {
    std::string clip;
    bool kept;
  };
  const Case cases[] = {
      {circle + "W n", true},
      {"-5 -5 20 20 re 200 200 m W n", true},          // a lone m adds nothing
      {"200 200 m 300 300 m W n", false},              // only points: a degenerate clip
      {"-100 -5 20 20 re -5 -5 20 20 re W n", true},   // union of the subpaths
      {"-100 -5 20 20 re 200 -5 20 20 re W n", true},  // (one rectangle: gaps included)
      {"30 -5 m 40 -5 40 20 30 20 c W n", false},      // a curve beside the text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clip);
    EXPECT_EQ(!run("q " + c.clip + " BT /F1 10 Tf (A) Tj ET Q").chars.empty(), c.kept);
  }
}

TEST_F(InterpreterTest, ImagesAndShadingsAreBackgroundsOfUnknownColour) {
  struct Case {
    const char* image;
    bool kept;  // white text at the origin
  };
  const Case cases[] = {
      {"q 20 0 0 20 -5 -5 cm BI /W 1 /H 1 /BPC 8 /CS /G ID x EI Q", true},
      {"q 20 0 0 20 100 100 cm BI /W 1 /H 1 /BPC 8 /CS /G ID x EI Q", false},  // elsewhere
      // A stencil mask paints in the fill colour: white on white.
      {"q 1 g 20 0 0 20 -5 -5 cm BI /W 1 /H 1 /IM true ID x EI Q", false},
      {"q 0 g 20 0 0 20 -5 -5 cm BI /W 1 /H 1 /IM true ID x EI Q", true},
      {"q /Clear gs 20 0 0 20 -5 -5 cm BI /W 1 /H 1 /BPC 8 /CS /G ID x EI Q", false},
      {"q 20 0 0 20 -5 -5 cm /Im Do Q", true},
      {"q 1 g 20 0 0 20 -5 -5 cm /Mask Do Q", false},
      {"q 100 100 1 1 re W n 20 0 0 20 -5 -5 cm /Im Do Q", false},  // clipped away
      {"q -5 -5 20 20 re W n /Sh sh Q", true},                      // a shading fills the clip
      {"q 100 100 20 20 re W n /Sh sh Q", false},
  };
  doc_.objects[{50, 0}] = obj::stream("\x00", obj::dictionary({{"Subtype", obj::name("Image")}}));
  doc_.objects[{51, 0}] = obj::stream(
      "\x00",
      obj::dictionary({{"Subtype", obj::name("Image")}, {"ImageMask", model::Object(true)}}));
  model::Dictionary states;
  states.set("Clear", obj::dict({{"ca", obj::num(0)}}));
  resources_ = testing::resources_with_font(
      obj::dictionary({{"XObject", obj::dict({{"Im", obj::ref(50)}, {"Mask", obj::ref(51)}})},
                       {"ExtGState", model::Object(states)}}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.image);
    EXPECT_EQ(white_text_kept_after(c.image), c.kept);
  }
  // Without any fill white text lies on the paper; a shading over no clip
  // may lie under anything.
  EXPECT_EQ(chars_text(run("q 20 0 0 20 100 100 cm /Im Do Q 1 g BT /F1 10 Tf (A) Tj ET").chars),
            "");
  EXPECT_EQ(chars_text(run("/Sh sh 1 g BT /F1 10 Tf (A) Tj ET").chars), "A");
}

TEST_F(InterpreterTest, OpaquePaintAfterTextHidesIt) {
  // "A" at the origin: its glyph box is 0..5 x -2..8, its centre (2.5, 3).
  model::Dictionary states;
  states.set("Half", obj::dict({{"ca", obj::real(0.5)}}));
  states.set("Multiply", obj::dict({{"BM", obj::name("Multiply")}}));
  states.set("NormalList", obj::dict({{"BM", obj::array({obj::name("Normal")})}}));
  states.set("Masked", obj::dict({{"SMask", obj::dict({{"S", obj::name("Luminosity")}})}}));
  states.set("Unmasked", obj::dict({{"SMask", obj::name("None")}}));
  doc_.objects[{50, 0}] = obj::stream("\x00", obj::dictionary({{"Subtype", obj::name("Image")}}));
  doc_.objects[{51, 0}] = obj::stream(
      "\x00",
      obj::dictionary({{"Subtype", obj::name("Image")}, {"ImageMask", model::Object(true)}}));
  doc_.objects[{52, 0}] = obj::stream(
      "\x00", obj::dictionary({{"Subtype", obj::name("Image")}, {"SMask", obj::ref(50)}}));
  // A Form whose black square spans the text but whose box does not.
  doc_.objects[{53, 0}] = obj::stream(
      "0 g -5 -5 20 20 re f",
      obj::dictionary(
          {{"Subtype", obj::name("Form")},
           {"BBox", obj::array({obj::num(100), obj::num(100), obj::num(200), obj::num(200)})}}));
  doc_.objects[{54, 0}] = obj::stream(
      "0 g -5 -5 20 20 re f",
      obj::dictionary(
          {{"Subtype", obj::name("Form")},
           {"BBox", obj::array({obj::num(-10), obj::num(-10), obj::num(30), obj::num(30)})}}));
  doc_.objects[{55, 0}] =
      obj::stream("BT /F1 10 Tf (A) Tj ET", obj::dictionary({{"Subtype", obj::name("Form")}}));
  model::Dictionary spaces;
  spaces.set("Pat", obj::array({obj::name("Pattern")}));
  resources_ = testing::resources_with_font(
      obj::dictionary({{"ExtGState", model::Object(states)},
                       {"ColorSpace", model::Object(spaces)},
                       {"XObject", obj::dict({{"Im", obj::ref(50)},
                                              {"Mask", obj::ref(51)},
                                              {"Soft", obj::ref(52)},
                                              {"Away", obj::ref(53)},
                                              {"Over", obj::ref(54)},
                                              {"Text", obj::ref(55)}})}}));
  const std::string text = " BT /F1 10 Tf (A) Tj ET ";
  const std::string image = "q 20 0 0 20 -5 -5 cm /Im Do Q";
  struct Case {
    std::string before;  // painted before the text
    std::string after;   // painted after it
    bool kept;
  };
  const Case cases[] = {
      {"", "0 g -5 -5 20 20 re f", false},          // a black box
      {"", "1 g -5 -5 20 20 re f", false},          // a white box
      {"0 g -5 -5 20 20 re f 1 1 0 rg", "", true},  // a box under the text
      {"", "0 g -5 -5 20 20 re B", false},          // fill and stroke
      {"", "0 g -5 -5 20 20 re S", true},           // stroked only
      {"", "/Half gs 0 g -5 -5 20 20 re f", true},
      {"", "/Multiply gs 0 g -5 -5 20 20 re f", true},
      {"", "/NormalList gs 0 g -5 -5 20 20 re f", false},
      {"", "/Masked gs 0 g -5 -5 20 20 re f", true},
      {"", "/Masked gs /Unmasked gs 0 g -5 -5 20 20 re f", false},
      {"", "/Pat cs /P0 scn -5 -5 20 20 re f", true},             // a pattern may leave gaps
      {"", "q 100 100 1 1 re W n 0 g -5 -5 20 20 re f Q", true},  // clipped away
      {"", "q -5 -5 m 15 -5 l 5 15 l h W n 0 g -5 -5 20 20 re f Q", true},  // clip not a box
      // Along the line an area must span the box; across it, half is enough.
      {"", "0 g 2 -5 20 20 re f", true},      // the centre and 3/5 of the box
      {"", "0 g 0.45 -5 20 20 re f", true},   // the centre and 91%: a field beside a glyph
      {"", "0 g 0.05 -5 20 20 re f", false},  // within the tolerance
      {"", "0 g -1 0 7 6 re f", false},       // a bar spanning the line, 60% of the box high
      {"", "0 g -1 3.5 7 6 re f", true},      // spanning the line, not the centre
      {"", "0 g -1 2 7 4.5 re f", true},      // the centre, but under half the box high
      {"", "0 g 3 -5 20 20 re f", true},      // not the centre
      {"", "0 g 2 2 20 20 re f", true},       // the centre, but not half the box
      {"", "0 g -5 -5 m 15 -5 l 15 15 l -5 15 l h f", false},            // a box drawn with lines
      {"", "0 g -5 -5 m 15 -5 l 5 15 l h f", true},                      // a triangle
      {"", "0 g -5 -5 m 15 -5 l 15 15 l -5 15 l f", false},              // closed by the fill
      {"", "0 g -5 -5 m 15 -5 15 15 5 15 c h f", true},                  // a curve
      {"", "0 g -50 -50 100 100 re -20 -20 40 40 re f*", true},          // a frame with a hole
      {"", "0 g -5 -5 20 20 re 100 100 5 5 re f", false},                // boxes apart
      {"", "q 0.8 0.6 -0.6 0.8 0 0 cm 0 g -10 -10 20 20 re f Q", true},  // turned
      {"", "q 0 1 -1 0 0 0 cm 0 g -10 -10 20 20 re f Q", false},  // a quarter turn stays a box
      {"", image, false},
      {"", "q 0 g 20 0 0 20 -5 -5 cm /Mask Do Q", true},  // a stencil mask
      {"", "q 20 0 0 20 -5 -5 cm /Soft Do Q", true},      // a soft-masked image
      {"", "q 20 0 0 20 -5 -5 cm BI /W 1 /H 1 /BPC 8 /CS /G ID x EI Q", false},
      {"", "/Away Do", true},  // the Form's box keeps its fill away
      {"", "/Over Do", false},
      {"q 0 g -5 -5 20 20 re f Q /Text Do", "", true},
      {"/Text Do", "0 g -5 -5 20 20 re f", false},  // text in a Form, box in the page
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before + " | " + c.after);
    EXPECT_EQ(!run(c.before + text + c.after).chars.empty(), c.kept);
  }
  // An OCR text layer drawn under its scan stays; a box still hides it.
  ContentRun ocr = run_content(doc_, &resources_, text + image, std::nullopt, std::nullopt, true);
  EXPECT_EQ(chars_text(ocr.chars), "A");
  ocr = run_content(doc_, &resources_, text + "0 g -5 -5 20 20 re f", std::nullopt, std::nullopt,
                    true);
  EXPECT_EQ(chars_text(ocr.chars), "");
  // Text running up the page: the advance is along y, so the same tests
  // read the box the other way round. Its glyph box is -8..2 x 0..5.
  const std::string up = " BT 0 1 -1 0 0 0 Tm /F1 10 Tf (A) Tj ET ";
  const Case turned[] = {
      {"", "0 g -6 -1 6 7 re f", false},    // spans the advance, 60% across
      {"", "0 g -9 0.45 12 7 re f", true},  // all across, 91% along
      {"", "0 g -9 -1 12 7 re f", false},
  };
  for (const Case& c : turned) {
    SCOPED_TRACE("turned | " + c.after);
    EXPECT_EQ(!run(up + c.after).chars.empty(), c.kept);
  }
  // Only the covered characters go; the block is split around them.
  ContentRun r = run("BT /F1 10 Tf (ABCD) Tj ET 0 g 5 -5 10 20 re f");
  EXPECT_EQ(chars_text(r.chars), "AD");
  ASSERT_EQ(r.blocks.size(), 2u);
}

TEST_F(InterpreterTest, OpaqueAreasAreBounded) {
  // Past the cap, areas hide nothing; a text-free page keeps none.
  const std::string text = "BT /F1 10 Tf (A) Tj ET ";
  const std::string far = repeat("0 g 0 -1 1 1 re f ", kMaxOpaqueAreas);
  EXPECT_EQ(chars_text(run(text + far + "0 g -5 -5 20 20 re f").chars), "A");
  EXPECT_EQ(
      chars_text(run(text + repeat("0 g 0 -1 1 1 re f ", 100) + "0 g -5 -5 20 20 re f").chars), "");
  // Many later areas through the glyph's centre that do not hide it: the
  // test stops before it reaches the box under them.
  const std::string thin = repeat("0 g -5 2.9 20 0.2 re f ", kMaxCoverTestsPerChar);
  EXPECT_EQ(chars_text(run(text + "0 g -5 -5 20 20 re f " + thin).chars), "A");
  EXPECT_EQ(
      chars_text(run(text + "0 g -5 -5 20 20 re f " + repeat("0 g -5 2.9 20 0.2 re f ", 10)).chars),
      "");
}

TEST_F(InterpreterTest, PathsOfManySubpathsAreBounded) {
  // More subpaths than the list holds: the excess merges into the last one,
  // which still counts.
  const std::string far = repeat("500 500 1 1 re ", kMaxPaintedFills + 100);
  EXPECT_TRUE(white_text_kept_after("0 g " + far + "-5 -5 20 20 re f"));
  EXPECT_TRUE(
      white_text_kept_after("0 g " + repeat("500 500 m 501 501 l ", 100000) + "-5 -5 20 20 re f"));
  // Such paths do not crowd out the fills painted after them.
  EXPECT_TRUE(white_text_kept_after(repeat("0 g " + far + "f ", 20) + "-5 -5 20 20 re f"));
}

TEST_F(InterpreterTest, PaintedFillListIsCapped) {
  // Far-away fills fill the list; the dark fill under the text comes too late.
  const std::string far = repeat("0 g 500 500 1 1 re f ", kMaxPaintedFills);
  EXPECT_FALSE(white_text_kept_after(far + "-5 -5 20 20 re f"));
  EXPECT_TRUE(white_text_kept_after(repeat("0 g 500 500 1 1 re f ", 300) + "-5 -5 20 20 re f"));
}

TEST_F(InterpreterTest, FillColourOperators) {
  model::Dictionary spaces;
  doc_.objects[{20, 0}] = obj::stream("", obj::dictionary({{"N", obj::num(4)}}));
  doc_.objects[{21, 0}] = obj::stream("", obj::dictionary({{"N", obj::num(1)}}));
  spaces.set("Cmyk", obj::array({obj::name("ICCBased"), obj::ref(20)}));
  spaces.set("Gray", obj::array({obj::name("ICCBased"), obj::ref(21)}));
  spaces.set("Rgb", obj::array({obj::name("CalRGB"), obj::dict({})}));
  spaces.set("Alias", obj::name("DeviceRGB"));
  spaces.set("Pat", obj::array({obj::name("Pattern")}));
  resources_ =
      testing::resources_with_font(obj::dictionary({{"ColorSpace", model::Object(spaces)}}));
  struct Case {
    const char* ops;
    bool kept;  // the text colour is known and not near white, or unknown
  };
  const Case cases[] = {
      {"1 g", false},
      {"0 g", true},
      {"1 1 1 rg", false},
      {"0 0 0 0 k", false},  // CMYK white
      {"0 0 0 1 k", true},
      {"0 0 0 2 k", true},    // clamped to 1
      {"1 g 0 0 sc", false},  // Gray takes one operand: unchanged
      {"1 g 0 sc", true},
      {"0 g 1 1 1 1 sc", true},  // four operands for Gray: unchanged
      {"0 g /DeviceRGB cs 1 1 1 sc", false},
      {"0 g /DeviceRGB cs 1 1 scn", true},
      {"0 g /Rgb cs 1 1 1 scn", false},
      {"0 g /Alias cs 1 1 1 scn", false},
      {"0 g /Cmyk cs 0 0 0 0 scn", false},
      {"0 g /Gray cs 1 scn", false},
      {"1 g /Pat cs /P0 scn", false},    // a pattern leaves the colour as it was
      {"1 g /Pat cs 0 scn", false},      // Other never matches
      {"1 g /Pat cs 0 g", true},         // g switches back to Gray
      {"1 g /Missing cs 0 scn", false},  // unresolvable: Other
      {"1 g /G0 g", false},              // non-numeric: unchanged
      {"1 g 2 0 g", false},              // two operands: unchanged
      {"1 g 0.5 rg 0 sc", false},        // rg with one operand sets the kind to Rgb...
      {"1 g 0.5 rg 0 0 0 sc", true},     // ...so sc then takes three
      {"1 g 0.5 rg 0 sc 1 1 1 sc", false},
      {"1 g q 0 g Q", false},  // the colour is part of the saved state
      {"0 g /CS0 cs", true},   // cs alone does not change the colour
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ops);
    EXPECT_EQ(text_kept_with_color(c.ops), c.kept);
  }
}

TEST_F(InterpreterTest, GraphicsStateStackIsCappedButBalanced) {
  // More q than the stack holds, a change, as many Q: everything is restored.
  const size_t depth = kMaxGraphicsStateDepth + 500;
  const std::string content = "BT /F1 10 Tf " + repeat("q ", depth) + "1 0 0 1 50 0 cm " +
                              repeat("Q ", depth) + "(A) Tj Q Q Q ET";
  EXPECT_DOUBLE_EQ(first_x(content), 0);
}

TEST_F(InterpreterTest, MarkedContentStackIsCappedButBalanced) {
  const size_t depth = kMaxMarkedContentDepth + 500;
  const std::string content =
      "BT /F1 10 Tf /P BDC " + repeat("/X BMC ", depth) + repeat("EMC ", depth) + "3 Tr (A) Tj ET";
  EXPECT_EQ(chars_text(run(content).chars), "A");  // still inside /P: tagged
}

TEST_F(InterpreterTest, HostileOperandsTerminate) {
  const std::string cases[] = {
      "BT /F1 10 Tf [(A) Tj (B) Tj",  // an array that never closes
      repeat("[", 200000) + "(A)" + repeat("]", 200000) + " TJ",
      "BT /F1 10 Tf " + repeat("1 ", 300000) + "(A) Tj ET",
      "BT /F1 10 Tf <</A <</B [1 2 >> (A) Tj ET",  // dictionaries are never built
      "BI /W 1 /H 1 ID \x01\x02\x03",              // inline image without EI
      "BT /F1 10 Tf (unterminated",
  };
  for (const std::string& c : cases) {
    SCOPED_TRACE(c.substr(0, 40));
    run(c);
  }
  // The operand count stays exact past the stored operands.
  EXPECT_TRUE(run("BT /F1 10 Tf " + repeat("1 ", 100) + "1 0 0 1 0 0 Tm ET").chars.empty());
  EXPECT_EQ(chars_text(run("BT /F1 10 Tf <</A 1>> (A) Tj ET").chars),
            "");  // first operand is not a string
}

TEST_F(InterpreterTest, InlineImagesAreSkippedAndRecorded) {
  const Rect page{0, 0, 200, 200};
  ContentRun r = run(
      "q 100 0 0 50 10 20 cm BI /W 2 /H 1 /BPC 8 /CS /G ID \xff(\x00 EI Q BT /F1 10 Tf (A) Tj ET"s,
      std::nullopt, page);
  EXPECT_EQ(chars_text(r.chars), "A");
  ASSERT_EQ(r.images.draws.size(), 1u);
  ASSERT_EQ(r.images.draws[0].size(), 1u);
  EXPECT_EQ(r.images.draws[0][0], (Rect{10, 20, 110, 70}));
}

class FormTest : public InterpreterTest {
 protected:
  // Adds Form XObject `name` with `content` (object `number`) to the
  // resources; `extra` entries go into its dictionary.
  void add_form(const std::string& name, uint32_t number, const std::string& content,
                model::Dictionary extra = {}) {
    extra.set("Subtype", obj::name("Form"));
    doc_.objects[{number, 0}] = obj::stream(content, extra);
    xobjects_.set(name, obj::ref(number));
    resources_ =
        testing::resources_with_font(obj::dictionary({{"XObject", model::Object(xobjects_)}}));
  }
  model::Dictionary xobjects_;
};

TEST_F(FormTest, FormIsDrawnWithItsMatrixAndLeavesTheStateAlone) {
  add_form("X", 30, "BT /F1 10 Tf (A) Tj ET 1 0 0 1 300 0 cm",
           obj::dictionary({{"Matrix", obj::array({obj::num(1), obj::num(0), obj::num(0),
                                                   obj::num(1), obj::num(100), obj::num(0)})}}));
  add_form("Y", 31, "BT /F1 10 Tf (B) Tj ET",
           obj::dictionary({{"Matrix", obj::array({obj::num(2), obj::num(0), obj::num(0),
                                                   obj::num(2), obj::num(50)})}}));
  ContentRun r = run("/X Do /Y Do BT /F1 10 Tf (C) Tj ET");
  ASSERT_EQ(chars_text(r.chars), "ABC");
  EXPECT_DOUBLE_EQ(r.chars[0].box.min_x, 100);
  EXPECT_DOUBLE_EQ(r.chars[1].box.min_x, 0);  // five-element matrix: identity
  EXPECT_DOUBLE_EQ(r.chars[2].box.min_x, 0);  // the form's cm stayed inside it
}

TEST_F(FormTest, TextStateFlowsIntoTheFormButNotBack) {
  add_form("X", 30, "(A) Tj 50 0 Td");
  ContentRun r = run("BT /F1 10 Tf 20 0 Td /X Do (B) Tj ET");
  ASSERT_EQ(chars_text(r.chars), "AB");
  EXPECT_DOUBLE_EQ(r.chars[0].box.min_x, 20);
  EXPECT_DOUBLE_EQ(r.chars[1].box.min_x, 20);
}

TEST_F(FormTest, InheritedFontIsTheFontSelectedOutside) {
  // The form's resources have a wider font under the same name; text shown
  // without Tf still uses the page's font.
  model::Dictionary form_fonts;
  form_fonts.set("W", testing::fixed_width_font(1000));
  add_form("X", 30, "q /W 10 Tf Q (A) Tj",
           obj::dictionary({{"Resources", obj::dict({{"Font", model::Object(form_fonts)}})}}));
  ContentRun r = run("BT /F1 10 Tf /X Do ET");
  ASSERT_EQ(r.chars.size(), 1u);
  EXPECT_DOUBLE_EQ(r.chars[0].box.max_x, 5);
}

TEST_F(FormTest, FormsThatInvokeThemselvesRunOnce) {
  add_form("X", 30, "BT /F1 10 Tf (A) Tj ET /X Do /Y Do");
  add_form("Y", 31, "BT /F1 10 Tf (B) Tj ET /X Do");
  EXPECT_EQ(chars_text(run("/X Do").chars), "AB");
}

TEST_F(FormTest, ExponentialFanOutIsBounded) {
  // Each form draws the next twice: 2^40 draws without a work bound.
  for (uint32_t i = 0; i < 40; ++i) {
    const std::string next = "/F" + std::to_string(i + 1);
    add_form("F" + std::to_string(i), 40 + i, next + " Do " + next + " Do");
  }
  add_form("F40", 80, "BT /F1 10 Tf (A) Tj ET");
  ContentRun r = run("/F0 Do");
  EXPECT_LE(r.chars.size(), 1u);
}

TEST_F(FormTest, FormNestingIsLimited) {
  for (uint32_t i = 0; i < 100; ++i) {
    add_form("F" + std::to_string(i), 100 + i, "/F" + std::to_string(i + 1) + " Do");
  }
  add_form("F100", 200, "BT /F1 10 Tf (A) Tj ET");
  EXPECT_TRUE(run("/F0 Do").chars.empty());
  EXPECT_EQ(chars_text(run("/F90 Do").chars), "A");
}

TEST_F(FormTest, ImageXObjectsAreRecordedAndOthersIgnored) {
  doc_.objects[{50, 0}] = obj::stream("\x00", obj::dictionary({{"Subtype", obj::name("Image")}}));
  doc_.objects[{51, 0}] = obj::stream("(B) Tj", obj::dictionary({{"Subtype", obj::name("PS")}}));
  xobjects_.set("Im", obj::ref(50));
  xobjects_.set("Ps", obj::ref(51));
  add_form("X", 30, "q 50 0 0 50 0 0 cm /Im Do Q");
  ContentRun r =
      run("BT /F1 10 Tf /Ps Do ET /X Do 2 0 0 2 0 0 cm /Im Do", std::nullopt, Rect{0, 0, 100, 100});
  EXPECT_TRUE(r.chars.empty());
  ASSERT_EQ(r.images.draws.size(), 1u);
  ASSERT_EQ(r.images.draws[0].size(), 2u);
  EXPECT_EQ(r.images.draws[0][0], (Rect{0, 0, 50, 50}));
  EXPECT_EQ(r.images.draws[0][1], (Rect{0, 0, 2, 2}));
}

}  // namespace
}  // namespace tressa::content
