/*
 * Builds a fixed set of page resources inside a small in-memory document. Streams are stored
 * directly in doc.objects under the numbers 10, 11 and 20 to 23, and the resource dictionary
 * refers to them by indirect reference. The fonts, XObjects, graphics states and colour spaces are
 * each built once with obj:: helpers and gathered into fixture.resources. These references resolve
 * only against the doc in the same fixture.
 */
#include "testing/resource_fixture.h"

#include <optional>
#include <string>
#include <utility>

#include "testing/extraction_fixtures.h"
#include "testing/pdf_writer.h"

namespace tressa::testing {
namespace {

using model::Object;

// Stores the stream as object (number, 0), replacing any earlier object with that number, and
// returns a reference to it; callers choose numbers that don't collide.
Object add_stream(parser::PdfDoc& doc, uint32_t number, std::string data,
                  model::Dictionary dict = {}) {
  doc.objects[{number, 0}] = obj::stream(std::move(data), std::move(dict));
  return obj::ref(number);
}

// A scale-and-translate matrix [a 0 0 d e f]; for example, matrix(1, 1, 30, 0) shifts by 30 in x
// only.
Object matrix(double a, double d, double e, double f) {
  return obj::array(
      {obj::real(a), obj::num(0), obj::num(0), obj::real(d), obj::real(e), obj::real(f)});
}

// A Type0 font with one CIDFontType2 descendant whose default width DW is 700; any CID that no W
// entry covers gets that width.
Object composite_font(Object encoding, std::optional<Object> to_unicode) {
  // Overlapping ranges: 1 [500 600], 1 1 400, then more than the fonts layer
  // scans per glyph.
  model::Array widths = {obj::num(1), obj::array({obj::num(500), obj::num(600)}), obj::num(1),
                         obj::num(1), obj::num(400)};
  // Each range c_first c_last w runs from 3i to 3i+5 and overlaps the next by three CIDs: i = 0
  // covers 0 to 5 at 300, and i = 1 covers 3 to 8 at 301.
  for (int i = 0; i < 20; ++i) {
    widths.insert(widths.end(), {obj::num(i * 3), obj::num(i * 3 + 5), obj::num(300 + i)});
  }
  model::Dictionary font = obj::dictionary(
      {{"Type", obj::name("Font")},
       {"Subtype", obj::name("Type0")},
       {"BaseFont", obj::name("TestCid")},
       {"Encoding", std::move(encoding)},
       {"DescendantFonts", obj::array({obj::dict({{"Subtype", obj::name("CIDFontType2")},
                                                  {"DW", obj::num(700)},
                                                  {"W", Object(std::move(widths))}})})}});
  // Only callers that pass a ToUnicode stream get the entry; F3 has none.
  if (to_unicode) font.set("ToUnicode", std::move(*to_unicode));
  return Object(std::move(font));
}

}  // namespace

ResourceFixture make_resource_fixture() {
  ResourceFixture fixture;
  parser::PdfDoc& doc = fixture.doc;
  // Two-byte codes; the bfrange maps 0x20 - 0x10 + 1 = 17 codes to consecutive values starting at
  // U+0061.
  const Object to_unicode = add_stream(doc, 10,
                                       "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
                                       "2 beginbfchar <0001> <0041> <0002> <D835DC00> endbfchar\n"
                                       "1 beginbfrange <0010> <0020> <0061> endbfrange");
  // The cidrange maps <20> to CID 1 and <7E> to CID 95. The two-byte <8140> maps to CID 633,
  // beyond the last W range (which ends at 3*19+5 = 62), so it takes DW 700.
  const Object cmap = add_stream(doc, 11,
                                 "2 begincodespacerange <00> <7F> <8000> <FFFF> endcodespacerange\n"
                                 "1 begincidrange <20> <7E> 1 endcidrange\n"
                                 "1 begincidchar <8140> 633 endcidchar");

  model::Dictionary fonts;
  // F1 comes from extraction_fixtures.h.
  fonts.set("F1", fixed_width_font());
  fonts.set("F2", composite_font(obj::name("Identity-H"), to_unicode));
  fonts.set("F3", composite_font(cmap, std::nullopt));
  fonts.set(
      "F4",
      obj::dict({{"Type", obj::name("Font")},
                 {"Subtype", obj::name("Type1")},
                 {"BaseFont", obj::name("Helvetica-Bold")},
                 {"Encoding", obj::dict({{"BaseEncoding", obj::name("MacRomanEncoding")},
                                         {"Differences", obj::array({obj::num(65), obj::name("ff"),
                                                                     obj::name("Euro")})}})}}));
  // Type 3 widths are in glyph space, so with FontMatrix 0.01 the width of 'A' (code 65,
  // FirstChar) becomes 50 * 0.01 = 0.5 text units and that of 'B' becomes 0.7.
  fonts.set(
      "F5",
      obj::dict({{"Type", obj::name("Font")},
                 {"Subtype", obj::name("Type3")},
                 {"FontMatrix", matrix(0.01, 0.01, 0, 0)},
                 {"FirstChar", obj::num(65)},
                 {"Widths", obj::array({obj::num(50), obj::num(70)})},
                 {"Encoding", obj::dict({{"Differences", obj::array({obj::num(65), obj::name("A"),
                                                                     obj::name("B")})}})}}));

  model::Dictionary xobjects;
  // X1 draws X2 and X2 draws X1, so following Do without a depth or cycle guard would never end.
  xobjects.set("X1", add_stream(doc, 20, "BT /F1 10 Tf (form) Tj ET /X2 Do",
                                obj::dictionary({{"Subtype", obj::name("Form")}})));
  xobjects.set("X2", add_stream(doc, 21, "q 2 0 0 2 5 5 cm /X1 Do BT /F2 8 Tf <0001> Tj ET Q",
                                obj::dictionary({{"Subtype", obj::name("Form")},
                                                 {"Matrix", matrix(1, 1, 30, 0)}})));
  // The image stream holds only four 0x7F bytes and has no keys other than /Subtype.
  xobjects.set("Im", add_stream(doc, 22, std::string(4, '\x7f'),
                                obj::dictionary({{"Subtype", obj::name("Image")}})));
  // An empty ICC profile stream whose /N 4 gives the component count; /C1 refers to it.
  const Object icc = add_stream(doc, 23, "", obj::dictionary({{"N", obj::num(4)}}));

  // PDF keys are case-sensitive, so Tr and TR, and ca and CA, are separate graphics-state entries.
  fixture.resources = obj::dict(
      {{"Font", Object(std::move(fonts))},
       {"XObject", Object(std::move(xobjects))},
       {"ExtGState", obj::dict({{"G1", obj::dict({{"Tr", obj::num(3)}, {"ca", obj::real(0.5)}})},
                                {"G2", obj::dict({{"TR", obj::num(7)}, {"CA", obj::num(0)}})}})},
       {"ColorSpace", obj::dict({{"C1", obj::array({obj::name("ICCBased"), icc})},
                                 {"C2", obj::name("DeviceRGB")}})}});
  return fixture;
}

}  // namespace tressa::testing
