#include "fonts/font_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "fonts/cid_font.h"
#include "fonts/resolved_font.h"
#include "fonts/standard_fonts.h"
#include "fonts/truetype_metrics.h"
#include "model/object.h"
#include "parser/pdf_doc.h"
#include "testing/corpus.h"
#include "testing/truetype_writer.h"

namespace tressa::fonts {
using namespace tressa::document;

namespace {

using model::Array;
using model::Dictionary;
using model::Name;
using model::Object;
using model::Reference;
using model::Stream;

Object I(int64_t v) { return Object(v); }
Object R(double v) { return Object(v); }
Object N(std::string text) { return Object(Name{std::move(text)}); }
Object Ref(uint32_t number) { return Object(Reference{number, 0}); }

Dictionary D(std::initializer_list<std::pair<std::string, Object>> entries) {
  Dictionary dict;
  for (const auto& [key, value] : entries) dict.set(key, value);
  return dict;
}

Object NumberArray(std::initializer_list<double> values) {
  Array array;
  for (double v : values) array.push_back(R(v));
  return Object(std::move(array));
}

Object CMapStream(std::string text) { return Object(Stream{std::move(text), Dictionary{}}); }

// A document and stream cache to build fonts in; tests put indirect
// objects straight into `doc`.
struct Fixture {
  parser::PdfDoc doc;
  DecodedStreamCache cache;

  ResolvedFont build(const Dictionary& font) { return resolve_font(doc, font, cache); }
};

// The text of a code as read from a string: one byte up to 255, two above.
std::u32string TextOf(const ResolvedFont& font, uint32_t code) {
  std::u32string out;
  code_text(font, CharCode{code, code > 0xFF ? 2u : 1u}, out);
  return out;
}

TEST(ResolvedFont, EmptyFontDictionaryHasEveryDefault) {
  Fixture f;
  const ResolvedFont font = f.build(Dictionary{});
  EXPECT_TRUE(font.widths.empty());
  EXPECT_EQ(font.first_char, 0);
  EXPECT_TRUE(font.cid_widths.empty());
  EXPECT_FALSE(font.sorted_cid_widths);
  EXPECT_EQ(font.default_width, 1000);
  EXPECT_FALSE(font.to_unicode);
  EXPECT_FALSE(font.encoding);
  EXPECT_FALSE(font.predefined_cmap);
  EXPECT_TRUE(font.simple_text.empty());
  EXPECT_TRUE(font.fallback_widths.empty());
  EXPECT_FALSE(font.vertical);
  EXPECT_EQ(font.ascent, 800);
  EXPECT_EQ(font.descent, -200);
  EXPECT_EQ(font.glyph_scale, 0.001);
  EXPECT_EQ(TextOf(font, 0x92), U"\u2019");  // WinAnsi
}

TEST(ResolvedFont, SimpleWidthsFromFirstChar) {
  Fixture f;
  f.doc.objects[{7, 0}] = I(999);
  ResolvedFont font = f.build(D({{"FirstChar", I(32)},
                                 {"Widths", Object(Array{I(250), I(0), R(500.5), Ref(7), N("x")})},
                                 {"BaseFont", N("Gill")}}));
  EXPECT_EQ(font.widths, (std::vector<double>{250, 0, 500.5, 0, 0}));
  const std::vector<std::pair<uint32_t, double>> cases = {
      {31, 0}, {32, 250}, {33, 0},  {34, 500.5},
      {35, 0}, {37, 0},   {255, 0}, {256, 1000},  // beyond the simple range: the default width
  };
  for (const auto& [code, width] : cases) EXPECT_EQ(glyph_width(font, code), width) << code;
  EXPECT_EQ(font.glyph_scale, 0.001);
}

TEST(ResolvedFont, FirstCharOutsideTheCodeRangeStaysSafe) {
  ResolvedFont font;
  font.widths = {1, 2, 3};
  for (int64_t first :
       {std::numeric_limits<int64_t>::min(), int64_t{-1}, std::numeric_limits<int64_t>::max()}) {
    font.first_char = first;
    for (uint32_t code : {0u, 1u, 255u}) {
      const double expected = (first == -1 && code <= 1) ? code + 2.0 : 0.0;
      EXPECT_EQ(glyph_width(font, code), expected) << first << " " << code;
    }
  }
}

TEST(ResolvedFont, FontMatrixScalesSimpleFontsOnly) {
  Fixture f;
  const Object matrix = NumberArray({0.01, 0, 0, 0.01, 0, 0});
  ResolvedFont simple = f.build(D({{"Widths", NumberArray({500})}, {"FontMatrix", matrix}}));
  EXPECT_EQ(simple.glyph_scale, 0.01);

  ResolvedFont composite = f.build(D(
      {{"Subtype", N("Type0")},
       {"FontMatrix", matrix},
       {"DescendantFonts", Object(Array{Object(D({{"W", Object(Array{I(1), I(2), I(600)})}}))})}}));
  EXPECT_EQ(composite.glyph_scale, 0.001);

  // Matrix forms: a non-number first element counts 0.001; d alone is not
  // read for the scale of a simple font (only a is).
  const std::vector<std::pair<Object, double>> cases = {
      {NumberArray({0.002}), 0.002},
      {Object(Array{N("x"), I(0), I(0), R(0.5)}), 0.001},
      {Object(Array{}), 0.001},
      {N("Identity"), 0.001},
  };
  for (const auto& [m, scale] : cases) {
    EXPECT_EQ(f.build(D({{"Widths", NumberArray({1})}, {"FontMatrix", m}})).glyph_scale, scale);
  }
}

Dictionary Type0(Object encoding, Dictionary descendant) {
  return D({{"Subtype", N("Type0")},
            {"BaseFont", N("ABCDEF+MSGothic")},
            {"Encoding", std::move(encoding)},
            {"DescendantFonts", Object(Array{Object(std::move(descendant))})}});
}

TEST(ResolvedFont, IdentityType0WithWidthRanges) {
  Fixture f;
  Object w = Object(Array{I(1), NumberArray({500, 600}), I(10), I(20), I(300)});
  ResolvedFont font = f.build(Type0(N("Identity-H"), D({{"W", w}})));

  const std::vector<WidthRange> expected = {{500, 1, 1}, {600, 2, 2}, {300, 10, 20}};
  EXPECT_EQ(font.cid_widths, expected);
  ASSERT_TRUE(font.sorted_cid_widths);
  EXPECT_EQ(*font.sorted_cid_widths, expected);
  EXPECT_EQ(font.default_width, 1000);
  EXPECT_EQ(font.glyph_scale, 0.001);
  ASSERT_TRUE(font.encoding);
  EXPECT_EQ(font.encoding->codespace, (std::vector<CodespaceRange>{{2, 0x0000, 0xFFFF}}));

  const std::string shown("\x00\x02\x00\x15\x07", 5);
  CharCode code = read_char_code(font, shown);
  EXPECT_EQ(code.code, 2u);
  EXPECT_EQ(code.length, 2u);
  EXPECT_EQ(glyph_width(font, width_code(font, code)), 600);
  EXPECT_EQ(glyph_width(font, 0x15), 1000);
  EXPECT_EQ(glyph_width(font, 15), 300);
  // A lone trailing byte is still one code.
  code = read_char_code(font, std::string_view(shown).substr(4));
  EXPECT_EQ(code.code, 7u);
  EXPECT_EQ(code.length, 1u);

  // Without ToUnicode, codes decode through WinAnsi up to 255 only.
  EXPECT_EQ(TextOf(font, 0x41), U"A");
  EXPECT_EQ(TextOf(font, 0x141), U"");
}

TEST(ResolvedFont, IdentityNamesAndOtherEncodings) {
  Fixture f;
  for (const char* name : {"Identity-H", "Identity-V", "Identity#2DH", "Identity#2DV"}) {
    EXPECT_TRUE(f.build(Type0(N(name), Dictionary{})).encoding) << name;
  }
  // A predefined CJK CMap name cuts two-byte codes.
  ResolvedFont cjk = f.build(Type0(N("UniJIS-UCS2-H"), Dictionary{}));
  EXPECT_FALSE(cjk.encoding);
  ASSERT_TRUE(cjk.predefined_cmap);
  EXPECT_EQ(read_char_code(cjk, std::string("\x30\x42", 2)).length, 2u);

  // An embedded encoding CMap maps codes to CIDs for the width lookup.
  f.doc.objects[{5, 0}] = CMapStream(
      "begincodespacerange <00> <7F> <8000> <FFFF> endcodespacerange\n"
      "1 begincidrange <8140> <8142> 3 endcidrange");
  ResolvedFont embedded = f.build(
      Type0(Ref(5), D({{"W", Object(Array{I(3), NumberArray({250, 0, 750})})}, {"DW", I(400)}})));
  ASSERT_TRUE(embedded.encoding);
  const std::string shown("\x41\x81\x42", 3);
  CharCode first = read_char_code(embedded, shown);
  EXPECT_EQ(first.code, 0x41u);
  EXPECT_EQ(first.length, 1u);
  CharCode second = read_char_code(embedded, std::string_view(shown).substr(1));
  EXPECT_EQ(second.code, 0x8142u);
  EXPECT_EQ(second.length, 2u);
  EXPECT_EQ(width_code(embedded, second), 5u);
  EXPECT_EQ(width_code(embedded, first), 0x41u);  // no entry: the code itself
  EXPECT_EQ(glyph_width(embedded, 5), 750);
  EXPECT_EQ(glyph_width(embedded, 4), 0);  // a listed width of 0 is a width
  EXPECT_EQ(glyph_width(embedded, 0x41), 400);

  // An encoding stream that cannot be found gives no encoding.
  EXPECT_FALSE(f.build(Type0(Ref(77), Dictionary{})).encoding);
}

TEST(ResolvedFont, WidthArrayWalk) {
  Fixture f;
  f.doc.objects[{9, 0}] = I(40);
  f.doc.objects[{10, 0}] = NumberArray({700});
  struct Case {
    const char* what;
    Object w;
    std::vector<WidthRange> ranges;
  };
  const std::vector<Case> cases = {
      {"overlapping ranges",
       Object(Array{I(1), I(5), I(500), I(3), I(4), I(600)}),
       {{500, 1, 5}, {600, 3, 4}}},
      {"lone start", Object(Array{I(1)}), {}},
      {"range without width", Object(Array{I(1), I(2)}), {}},
      {"non-number width counts 0", Object(Array{I(1), I(2), N("x")}), {{0, 1, 2}}},
      {"junk is stepped over",
       Object(Array{N("x"), I(1), N("y"), I(2), NumberArray({7})}),
       {{7, 2, 2}}},
      {"bad list entries use up their code",
       Object(Array{I(1), Object(Array{R(500.4), N("x"), Ref(9), R(-2.5)})}),
       {{500, 1, 1}, {-3, 4, 4}}},
      {"top-level references are followed", Object(Array{Ref(9), Ref(10)}), {{700, 40, 40}}},
      {"codes are the low 32 bits",
       Object(Array{I(-1), NumberArray({1, 2})}),
       {{1, 0xFFFFFFFF, 0xFFFFFFFF}, {2, 0, 0}}},
      {"inverted range kept as read", Object(Array{I(9), I(3), I(100)}), {{100, 9, 3}}},
      {"huge widths saturate",
       Object(Array{I(1), NumberArray({1e300, -1e300, NAN})}),
       {{std::numeric_limits<int64_t>::max(), 1, 1},
        {std::numeric_limits<int64_t>::min(), 2, 2},
        {0, 3, 3}}},
  };
  for (const Case& c : cases) {
    ResolvedFont font = f.build(Type0(N("Identity-H"), D({{"W", c.w}})));
    EXPECT_EQ(font.cid_widths, c.ranges) << c.what;
  }

  ResolvedFont overlap = f.build(Type0(N("Identity-H"), D({{"W", cases[0].w}})));
  EXPECT_FALSE(overlap.sorted_cid_widths);
  EXPECT_EQ(glyph_width(overlap, 3), 500);  // first match in stored order
}

TEST(ResolvedFont, DefaultWidthRounding) {
  Fixture f;
  f.doc.objects[{3, 0}] = R(20.5);
  const std::vector<std::pair<Object, int64_t>> cases = {
      {R(99.5), 100}, {R(-0.5), -1}, {I(7), 7}, {N("x"), 1000}, {Ref(3), 21}, {Ref(4), 1000},
  };
  for (const auto& [dw, expected] : cases) {
    EXPECT_EQ(f.build(Type0(N("Identity-H"), D({{"DW", dw}}))).default_width, expected);
  }
  // Without a descendant, DW is not read.
  Dictionary no_descendant = D({{"Subtype", N("Type0")}, {"DW", I(5)}});
  EXPECT_EQ(f.build(no_descendant).default_width, 1000);
}

TEST(ResolvedFont, SortedSearchAgreesWithScan) {
  // Non-overlapping ranges given out of order, with gaps and the top code.
  ResolvedFont font;
  font.encoding = EncodingMap{};
  font.cid_widths = {{30, 300, 399}, {10, 0, 9}, {20, 20, 20}, {40, 0xFFFFFF00, 0xFFFFFFFF}};
  font.default_width = 5;
  ResolvedFont scanned = font;
  Fixture f;
  // Build the sorted copy the way the font builder does, through a W array.
  Array w;
  for (const WidthRange& r : font.cid_widths) {
    w.push_back(I(r.first));
    w.push_back(I(r.last));
    w.push_back(I(r.width));
  }
  ResolvedFont built = f.build(Type0(N("Identity-H"), D({{"W", Object(w)}, {"DW", I(5)}})));
  ASSERT_TRUE(built.sorted_cid_widths);
  EXPECT_FALSE(scanned.sorted_cid_widths);
  for (uint32_t code : {0u, 9u, 10u, 19u, 20u, 21u, 299u, 300u, 350u, 399u, 400u, 0xFFFFFEFFu,
                        0xFFFFFF00u, 0xFFFFFFFFu}) {
    EXPECT_EQ(cid_width(built, code), cid_width(scanned, code)) << code;
  }
}

TEST(ResolvedFont, ManyOverlappingRangesKeepFirstMatchWidths) {
  // Overlapping, nested, inverted and edge-of-range entries; the segment
  // table must answer exactly what a scan in stored order answers.
  std::mt19937 rng(7);
  std::vector<WidthRange> ranges = {
      {1, 0xFFFFFFF0, 0xFFFFFFFF}, {2, 0, 0}, {3, 50, 40}, {4, 0, 100}, {5, 10, 20}};
  for (int i = 0; i < 300; ++i) {
    const uint32_t first = rng() % 1000;
    ranges.push_back(WidthRange{i + 10, first, static_cast<uint32_t>(first + rng() % 60)});
  }
  ResolvedFont scanned;
  scanned.encoding = EncodingMap{};
  scanned.default_width = -7;
  scanned.cid_widths = ranges;
  ResolvedFont indexed = scanned;
  indexed.cid_width_segments = first_match_width_segments(ranges);
  std::vector<uint32_t> codes = {0xFFFFFFEF, 0xFFFFFFF0, 0xFFFFFFFF, 0x7FFFFFFF};
  for (uint32_t code = 0; code < 1100; ++code) codes.push_back(code);
  for (uint32_t code : codes) {
    ASSERT_EQ(cid_width(indexed, code), cid_width(scanned, code)) << code;
  }
  for (size_t i = 1; i < indexed.cid_width_segments->size(); ++i) {
    EXPECT_GT((*indexed.cid_width_segments)[i].first, (*indexed.cid_width_segments)[i - 1].last);
  }

  // The font builder builds the table for a large overlapping "W" array only.
  Fixture f;
  Array w;
  for (int i = 0; i < 100000; ++i) {
    w.push_back(I(i % 50));
    w.push_back(I(i % 50 + 100));
    w.push_back(I(i));
  }
  ResolvedFont hostile = f.build(Type0(N("Identity-H"), D({{"W", Object(std::move(w))}})));
  EXPECT_FALSE(hostile.sorted_cid_widths);
  ASSERT_TRUE(hostile.cid_width_segments);
  EXPECT_EQ(hostile.cid_width_segments->size(), 50u);
  EXPECT_EQ(glyph_width(hostile, 120), 20);  // first range reaching 120: the 21st
  EXPECT_EQ(glyph_width(hostile, 3), 0);
  EXPECT_EQ(glyph_width(hostile, 150), 1000);
  ResolvedFont few = f.build(
      Type0(N("Identity-H"), D({{"W", Object(Array{I(1), I(5), I(500), I(3), I(4), I(600)})}})));
  EXPECT_FALSE(few.cid_width_segments);
}

TEST(ResolvedFont, VerticalMetricsComeOnlyFromTheFontsOwnDescriptor) {
  Fixture f;
  Dictionary descendant =
      D({{"W", Object(Array{I(1), I(2), I(500)})},
         {"FontDescriptor", Object(D({{"Ascent", I(1000)}, {"Descent", I(-300)}}))}});
  ResolvedFont font = f.build(Type0(N("Identity-H"), descendant));
  EXPECT_EQ(font.ascent, 800);
  EXPECT_EQ(font.descent, -200);

  ResolvedFont own =
      f.build(D({{"Widths", NumberArray({1})},
                 {"FontDescriptor", Object(D({{"Ascent", R(900.5)}, {"Descent", N("x")}}))}}));
  EXPECT_EQ(own.ascent, 900.5);
  EXPECT_EQ(own.descent, -200);
}

TEST(ResolvedFont, Type3BoundingBox) {
  Fixture f;
  struct Case {
    const char* what;
    Object matrix;
    Object bbox;
    double ascent, descent;
  };
  const std::vector<Case> cases = {
      {"plausible box", NumberArray({0.001, 0, 0, 0.001, 0, 0}), NumberArray({0, -200, 1000, 800}),
       800, -200},
      {"box upside down", NumberArray({0.001, 0, 0, 0.001, 0, 0}),
       NumberArray({0, 800, 1000, -200}), 800, -200},
      {"too tall: one unit around the middle", NumberArray({1, 0, 0, 1, 0, 0}),
       NumberArray({0, -20, 100, 80}), 30.5, 29.5},
      {"too flat", NumberArray({0.001, 0, 0, 0.001, 0, 0}), NumberArray({0, 0, 10, 10}), 505, -495},
      {"d of 0 falls back to a", NumberArray({0.01, 0, 0, 0, 0, 0}), NumberArray({0, 0, 0, 100}),
       100, 0},
      {"not a box", NumberArray({0.001, 0, 0, 0.001, 0, 0}), NumberArray({0, 1, 2}), 800, -200},
  };
  for (const Case& c : cases) {
    ResolvedFont font = f.build(D({{"Subtype", N("Type3")},
                                   {"FontMatrix", c.matrix},
                                   {"FontBBox", c.bbox},
                                   {"Widths", NumberArray({500})}}));
    EXPECT_DOUBLE_EQ(font.ascent, c.ascent) << c.what;
    EXPECT_DOUBLE_EQ(font.descent, c.descent) << c.what;
  }

  // A descriptor wins over the box; a Type 3 font still reads its encoding.
  ResolvedFont described = f.build(D({{"Subtype", N("Type3")},
                                      {"FontBBox", NumberArray({0, -200, 1000, 800})},
                                      {"FontDescriptor", Object(D({{"Ascent", I(600)}}))},
                                      {"Encoding", N("MacRomanEncoding")}}));
  EXPECT_EQ(described.ascent, 600);
  EXPECT_EQ(described.descent, -200);
  EXPECT_EQ(TextOf(described, 0x80), U"\u00C4");
}

TEST(ResolvedFont, NonEmbeddedStandardFontsTakeBuiltInMetrics) {
  Fixture f;
  const Base14Metrics times = *base14_metrics("Times-Bold");
  ResolvedFont bold = f.build(D({{"BaseFont", N("Times-Bold")},
                                 {"FirstChar", I(32)},
                                 {"Widths", NumberArray({0, 0, 0})},
                                 {"FontDescriptor", Object(D({{"Ascent", I(900)}}))}}));
  ASSERT_EQ(bold.widths.size(), times.widths.size());
  for (uint32_t code = 32; code < 127; ++code) EXPECT_EQ(bold.widths[code], times.widths[code]);
  EXPECT_EQ(bold.widths[0xE9], 444);  // beyond ASCII, by the glyph's character
  EXPECT_EQ(bold.first_char, 0);
  EXPECT_EQ(glyph_width(bold, 'A'), 722);
  EXPECT_EQ(bold.ascent, 683);
  EXPECT_EQ(bold.descent, -217);
  EXPECT_EQ(bold.glyph_scale, 0.001);
  EXPECT_EQ(bold.default_width, 1000);

  // Widths the font gives are kept, while the vertical metrics and scale
  // still come from the table.
  ResolvedFont courier = f.build(D({{"BaseFont", N("Courier")},
                                    {"Widths", NumberArray({0, 610})},
                                    {"FontMatrix", NumberArray({0.002})}}));
  EXPECT_EQ(courier.widths, (std::vector<double>{0, 610}));
  EXPECT_EQ(courier.ascent, 629);
  EXPECT_EQ(courier.glyph_scale, 0.001);

  // Helvetica only gets its widths as a last resort, the codes of its
  // encoding beyond ASCII from the widths of their glyphs.
  ResolvedFont helvetica = f.build(D({{"BaseFont", N("Helvetica")}}));
  const std::vector<double> builtin_helvetica = base14_metrics("Helvetica")->widths;
  ASSERT_EQ(helvetica.widths.size(), builtin_helvetica.size());
  for (uint32_t code = 32; code < 127; ++code) {
    EXPECT_EQ(helvetica.widths[code], builtin_helvetica[code]) << code;
  }
  EXPECT_EQ(helvetica.widths[0xE9], 556);  // eacute
  EXPECT_EQ(helvetica.widths[0x81], 0);    // no character
  EXPECT_EQ(helvetica.first_char, 0);
  EXPECT_EQ(helvetica.ascent, 800);
  EXPECT_EQ(helvetica.descent, -200);
  EXPECT_EQ(helvetica.glyph_scale, 0.001);

  // An embedded program (any of the three kinds) keeps the font's own metrics.
  for (const char* key : {"FontFile", "FontFile2", "FontFile3"}) {
    ResolvedFont embedded =
        f.build(D({{"BaseFont", N("Times-Roman")},
                   {"Widths", NumberArray({0})},
                   {"FontDescriptor", Object(D({{key, Object(Stream{"junk", Dictionary{}})}}))}}));
    EXPECT_EQ(embedded.widths, (std::vector<double>{0})) << key;
    EXPECT_EQ(embedded.ascent, 800) << key;
  }

  // A composite standard font keeps its CID widths; a default width below 1
  // takes the table's.
  ResolvedFont symbol = f.build(
      D({{"Subtype", N("Type0")},
         {"BaseFont", N("Symbol")},
         {"Encoding", N("Identity-H")},
         {"DescendantFonts",
          Object(Array{Object(D({{"DW", I(0)}, {"W", Object(Array{I(1), I(1), I(9)})}}))})}}));
  EXPECT_TRUE(symbol.widths.empty());
  EXPECT_EQ(symbol.cid_widths.size(), 1u);
  EXPECT_EQ(symbol.default_width, 500);
  EXPECT_EQ(symbol.ascent, 700);
}

TEST(ResolvedFont, ImplausibleStandardFontHeightTakesBuiltInValues) {
  Fixture f;
  const Object tall = Object(D({{"Ascent", I(2000)}, {"Descent", I(-1000)}}));
  ResolvedFont helvetica = f.build(D({{"BaseFont", N("Helvetica-Bold")},
                                      {"Widths", NumberArray({500})},
                                      {"FontDescriptor", tall}}));
  EXPECT_EQ(helvetica.ascent, 718);
  EXPECT_EQ(helvetica.descent, -207);
  EXPECT_EQ(helvetica.widths, (std::vector<double>{500}));

  // Scaled into the font's own glyph units.
  ResolvedFont scaled =
      f.build(D({{"BaseFont", N("Helvetica")},
                 {"Widths", NumberArray({500})},
                 {"FontMatrix", NumberArray({0.0005})},
                 {"FontDescriptor", Object(D({{"Ascent", I(4000)}, {"Descent", I(-2000)}}))}}));
  EXPECT_DOUBLE_EQ(scaled.ascent, 1436);
  EXPECT_DOUBLE_EQ(scaled.descent, -414);

  // An embedded Times with a descriptor 3 units tall: the program cannot be
  // read, so the built-in Times values apply.
  ResolvedFont times = f.build(
      D({{"BaseFont", N("ABCDEF+Times-Italic")},
         {"Widths", NumberArray({500})},
         {"FontDescriptor", Object(D({{"Ascent", I(2000)},
                                      {"Descent", I(-1000)},
                                      {"FontFile3", Object(Stream{"junk", Dictionary{}})}}))}}));
  EXPECT_EQ(times.ascent, 683);
  EXPECT_EQ(times.descent, -217);

  // Not a standard font, or a plausible height: the descriptor stands.
  ResolvedFont other = f.build(
      D({{"BaseFont", N("Arial")}, {"Widths", NumberArray({500})}, {"FontDescriptor", tall}}));
  EXPECT_EQ(other.ascent, 2000);
  ResolvedFont plausible =
      f.build(D({{"BaseFont", N("Helvetica")},
                 {"Widths", NumberArray({500})},
                 {"FontDescriptor", Object(D({{"Ascent", I(1000)}, {"Descent", I(-300)}}))}}));
  EXPECT_EQ(plausible.ascent, 1000);
}

std::optional<std::string> ReadDejaVuSans() {
  return testing::read_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
}

TEST(ResolvedFont, EmbeddedTrueTypeSuppliesMissingWidths) {
  std::optional<std::string> program = ReadDejaVuSans();
  if (!program) GTEST_SKIP() << "DejaVuSans.ttf not installed";
  Fixture f;
  f.doc.objects[{5, 0}] = Object(Stream{*program, Dictionary{}});
  const Object descriptor = Object(D({{"FontFile2", Ref(5)}}));
  const Dictionary simple = D({{"Subtype", N("TrueType")},
                               {"BaseFont", N("ABCDEF+DejaVuSans")},
                               {"FirstChar", I(32)},
                               {"FontDescriptor", descriptor}});
  const std::optional<TtfMetrics> ttf = extract_ttf_metrics(f.doc, simple, f.cache);
  ASSERT_TRUE(ttf);
  ASSERT_GT(ttf->widths.at('A'), 0);

  ResolvedFont font = f.build(simple);
  EXPECT_EQ(font.widths, ttf->widths);
  EXPECT_EQ(font.first_char, 0);  // the program's table is indexed by code
  EXPECT_EQ(glyph_width(font, 'A'), ttf->widths['A']);
  EXPECT_EQ(font.glyph_scale, ttf->glyph_scale);
  EXPECT_EQ(font.ascent, ttf->ascent);
  EXPECT_EQ(font.descent, ttf->descent);

  // A composite font reads the program of its descendant.
  ResolvedFont composite = f.build(Type0(N("Identity-H"), D({{"FontDescriptor", descriptor}})));
  EXPECT_EQ(composite.widths, ttf->widths);
  EXPECT_EQ(composite.glyph_scale, ttf->glyph_scale);

  // A standard font with an implausible descriptor takes the program's
  // vertical metrics, in its own glyph units.
  ResolvedFont helvetica = f.build(
      D({{"BaseFont", N("Helvetica")},
         {"Widths", NumberArray({500})},
         {"FontDescriptor",
          Object(D({{"Ascent", I(2000)}, {"Descent", I(-1000)}, {"FontFile2", Ref(5)}}))}}));
  EXPECT_DOUBLE_EQ(helvetica.ascent, ttf->ascent * ttf->glyph_scale / 0.001);
  EXPECT_DOUBLE_EQ(helvetica.descent, ttf->descent * ttf->glyph_scale / 0.001);
  EXPECT_EQ(helvetica.glyph_scale, 0.001);
}

TEST(ResolvedFont, SimpleFontsReadOneBytePerCode) {
  // A ToUnicode map declaring a two-byte codespace with two-byte sources:
  // the font is simple, so every byte is a code and the map is looked up by
  // the code's value. (Read two bytes at a time, an odd-length string lost
  // its last byte and every pair became one unmapped code.)
  Fixture f;
  f.doc.objects[{4, 0}] = CMapStream(
      "begincodespacerange <0000> <FFFF> endcodespacerange\n"
      "8 beginbfchar <0003> <0020> <0004> <FFFD> <0005> <0066FFFD0069> <0041> <0042>\n"
      "<0006> <0000> <0007> <0009> <0008> <001F0043> <0009> <007F> endbfchar");
  ResolvedFont font = f.build(D({{"ToUnicode", Ref(4)}, {"Widths", NumberArray({1})}}));
  ASSERT_TRUE(font.to_unicode);
  std::u32string shown;
  std::string_view bytes("\x00\x03\x41", 3);
  while (!bytes.empty()) {
    const CharCode code = read_char_code(font, bytes);
    ASSERT_EQ(code.length, 1u);
    std::u32string text;
    code_text(font, code, text);
    shown += text;
    bytes.remove_prefix(1);
  }
  EXPECT_EQ(shown, U" B");  // code 0 has no text; 0x41 is mapped to B
  const std::vector<std::pair<uint32_t, std::u32string>> texts = {
      {4, U""},      // only a replacement character
      {5, U"fi"},    // replacement characters removed
      {6, U""},      // U+0000 is no character
      {7, U""},      // nor is any other C0 control
      {8, U"C"},     // a control inside a mapping is dropped alone
      {9, U"\x7F"},  // DEL is not a C0 control
      {0x61, U"a"},  // not in the map: the encoding
  };
  for (const auto& [code, text] : texts) EXPECT_EQ(TextOf(font, code), text) << code;

  // A ToUnicode that cannot be decoded is absent.
  EXPECT_FALSE(f.build(D({{"ToUnicode", Ref(50)}})).to_unicode);
  EXPECT_FALSE(f.build(D({{"ToUnicode", N("Identity-H")}})).to_unicode);
  // A Type0 font without an encoding CMap cuts codes by its ToUnicode
  // codespace.
  ResolvedFont composite = f.build(D({{"Subtype", N("Type0")}, {"ToUnicode", Ref(4)}}));
  EXPECT_EQ(read_char_code(composite, std::string("\x00\x41", 2)).length, 2u);
  EXPECT_EQ(TextOf(composite, 0x41), U"B");
}

TEST(ResolvedFont, GlyphNamesMeanCharacters) {
  Fixture f;
  auto encoding = [](Object base, Array differences) {
    Dictionary d = D({{"Differences", Object(std::move(differences))}});
    if (!base.is_null()) d.set("BaseEncoding", std::move(base));
    return Object(std::move(d));
  };
  struct Case {
    const char* what;
    Dictionary font;
    uint32_t code;
    std::u32string text;
  };
  const Object ligatures = encoding(Object(), Array{I(2), N("fi"), N("f_f_i"), N("uni0041"),
                                                    N("u1D400"), N("g18"), N(".notdef")});
  const Object mac = encoding(N("MacRomanEncoding"), Array{I(65), N("space")});
  const std::vector<Case> cases = {
      {"ligature name: its letters", D({{"Encoding", ligatures}}), 2, U"fi"},
      {"ligature of components", D({{"Encoding", ligatures}}), 3, U"ffi"},
      {"uniXXXX", D({{"Encoding", ligatures}}), 4, U"A"},
      {"uXXXXX", D({{"Encoding", ligatures}}), 5, U"\U0001D400"},
      {"unknown name keeps the base", D({{"Encoding", ligatures}}), 6, U""},
      {"unknown name keeps the base (WinAnsi)",
       D({{"Encoding", encoding(Object(), Array{I(0x41), N("g18")})}}), 0x41, U"A"},
      {"differences over MacRoman", D({{"Encoding", mac}}), 65, U" "},
      {"MacRoman base", D({{"Encoding", mac}}), 0x80, U"\u00C4"},
      {"a table's ligature: its letters", D({{"Encoding", mac}}), 0xDE, U"fi"},
      {"StandardEncoding", D({{"Encoding", N("StandardEncoding")}}), 0x27, U"\u2019"},
      {"StandardEncoding leaves codes empty", D({{"Encoding", N("StandardEncoding")}}), 0xE9,
       U"\u00D8"},
      {"no encoding: WinAnsi", D({}), 0x27, U"'"},
      {"Symbol's own encoding", D({{"BaseFont", N("Symbol")}}), 0x61, U"\u03B1"},
      {"Symbol with differences",
       D({{"BaseFont", N("Symbol")}, {"Encoding", encoding(Object(), Array{I(0x62), N("a")})}}),
       0x61, U"\u03B1"},
      {"ZapfDingbats' own encoding", D({{"BaseFont", N("ZapfDingbats")}}), 0x34, U"\u2714"},
      {"ZapfDingbats names",
       D({{"BaseFont", N("ZapfDingbats")},
          {"Encoding", encoding(Object(), Array{I(1), N("a20")})}}),
       1, U"\u2714"},
      {"a named table overrides the standard font's",
       D({{"BaseFont", N("Symbol")}, {"Encoding", N("WinAnsiEncoding")}}), 0x61, U"a"},
      {"Type 3 glyph names",
       D({{"Subtype", N("Type3")}, {"Encoding", encoding(Object(), Array{I(1), N("Aring")})}}), 1,
       U"\u00C5"},
  };
  for (const Case& c : cases) EXPECT_EQ(TextOf(f.build(c.font), c.code), c.text) << c.what;
}

std::optional<std::string> ReadUrwType1(const char* name) {
  return testing::read_file(std::string("/usr/share/fonts/type1/urw-base35/") + name + ".t1");
}

TEST(ResolvedFont, Type1ProgramEncodingIsTheBase) {
  // NimbusSans-Regular, a Type 1 program in StandardEncoding.
  std::optional<std::string> program = ReadUrwType1("NimbusSans-Regular");
  if (!program) GTEST_SKIP() << "fonts-urw-base35 not installed";
  Fixture f;
  f.doc.objects[{5, 0}] = Object(Stream{*program, Dictionary{}});
  const Object descriptor = Object(D({{"FontFile", Ref(5)}, {"Flags", I(32)}}));
  ResolvedFont own = f.build(D({{"Subtype", N("Type1")},
                                {"BaseFont", N("ABCDEF+NimbusSans-Regular")},
                                {"FirstChar", I(32)},
                                {"Widths", NumberArray({278})},
                                {"FontDescriptor", descriptor}}));
  EXPECT_EQ(TextOf(own, 0x27), U"\u2019");  // quoteright, not WinAnsi's quotesingle
  EXPECT_EQ(TextOf(own, 0xAE), U"fi");
  EXPECT_EQ(TextOf(own, 0x41), U"A");
  EXPECT_EQ(TextOf(own, 0xE9), U"\u00D8");
  // Codes outside "Widths" take the program's advances, in glyph units.
  EXPECT_EQ(glyph_width(own, 'A'), 667);

  ResolvedFont named = f.build(D({{"Subtype", N("Type1")},
                                  {"Encoding", N("WinAnsiEncoding")},
                                  {"FontDescriptor", descriptor}}));
  EXPECT_EQ(TextOf(named, 0x27), U"'");
  // A symbolic font's program encoding goes over the named table where it
  // places a glyph.
  ResolvedFont symbolic =
      f.build(D({{"Subtype", N("Type1")},
                 {"Encoding", N("WinAnsiEncoding")},
                 {"FontDescriptor", Object(D({{"FontFile", Ref(5)}, {"Flags", I(4)}}))}}));
  EXPECT_EQ(TextOf(symbolic, 0x27), U"\u2019");
  EXPECT_EQ(TextOf(symbolic, 0xE9), U"\u00D8");
  EXPECT_EQ(TextOf(symbolic, 0x80), U"\u20AC");  // no glyph there: the table's
  // No widths at all: the program's, by the glyph each code shows.
  EXPECT_EQ(glyph_width(named, 0xE9), 556);  // eacute
  EXPECT_EQ(named.glyph_scale, 0.001);
  EXPECT_EQ(named.ascent, 800);  // the descriptor's (its default here)
}

// A TrueType program whose glyphs 1..n carry `names` with advances of 100,
// 200, ... and the given cmap subtables.
std::string TrueTypeProgram(std::vector<std::string> names,
                            std::vector<testing::TrueTypeContents::Subtable> cmaps) {
  testing::TrueTypeContents contents;
  contents.units_per_em = 2000;
  contents.glyph_names = {".notdef"};
  for (size_t i = 0; i < names.size(); ++i) {
    contents.advances.push_back(static_cast<uint16_t>(200 * (i + 1)));
    contents.glyph_names.push_back(names[i]);
  }
  contents.cmaps = std::move(cmaps);
  return testing::build_truetype(contents);
}

TEST(ResolvedFont, TrueTypeCodesGoThroughTheProgramsCmap) {
  Fixture f;
  // Symbolic: (3,0) at 0xF000 + code, glyph names in the post table.
  f.doc.objects[{5, 0}] = Object(Stream{
      TrueTypeProgram({"alpha", "g7", "Euro"}, {{3, 0, {{0xF061, 1}, {0xF062, 2}, {0x63, 3}}}}),
      Dictionary{}});
  const Dictionary symbolic =
      D({{"Subtype", N("TrueType")},
         {"BaseFont", N("ABCDEF+Wingish")},
         {"FontDescriptor", Object(D({{"Flags", I(4)}, {"FontFile2", Ref(5)}}))}});
  ResolvedFont font = f.build(symbolic);
  EXPECT_EQ(TextOf(font, 0x61), U"\u03B1");  // its glyph's name
  EXPECT_EQ(TextOf(font, 0x62), U"b");       // a name that means nothing: the code's
  EXPECT_EQ(TextOf(font, 0x63), U"\u20AC");  // (3,0) at the code itself
  // No widths in the dictionary: the advances of those glyphs, in 1/2000.
  EXPECT_EQ(font.glyph_scale, 1.0 / 2000);
  EXPECT_EQ(glyph_width(font, 0x61), 200);
  EXPECT_EQ(glyph_width(font, 0x63), 600);
  EXPECT_EQ(glyph_width(font, 0x64), 0);

  // A symbolic Mac Roman subset: the (3,1) subtable lacks the encoding's
  // character, the (1,0) subtable maps the code to the glyph really drawn.
  f.doc.objects[{6, 0}] = Object(
      Stream{TrueTypeProgram({"C", "o"}, {{1, 0, {{0x24, 1}, {0x50, 2}}}, {3, 1, {{0x6F, 2}}}}),
             Dictionary{}});
  Dictionary mac_font =
      D({{"Subtype", N("TrueType")},
         {"Encoding", N("MacRomanEncoding")},
         {"FirstChar", I(0x24)},
         {"Widths", NumberArray({722})},
         {"FontDescriptor", Object(D({{"Flags", I(4)}, {"FontFile2", Ref(6)}}))}});
  ResolvedFont mac = f.build(mac_font);
  EXPECT_EQ(TextOf(mac, 0x24), U"C");
  EXPECT_EQ(TextOf(mac, 0x6F), U"o");  // found through (3,1): the encoding's
  EXPECT_EQ(TextOf(mac, 0x50), U"o");  // (1,0): the glyph's name
  EXPECT_EQ(glyph_width(mac, 0x24), 722);
  EXPECT_EQ(glyph_width(mac, 0x6F), 200);  // outside Widths: the program's, in 1/1000
  // Not symbolic: the encoding's characters are what the font shows.
  mac_font.set("FontDescriptor", Object(D({{"Flags", I(32)}, {"FontFile2", Ref(6)}})));
  EXPECT_EQ(TextOf(f.build(mac_font), 0x24), U"$");
}

TEST(ResolvedFont, CompositeFontsFindTheirCharacters) {
  Fixture f;
  const Object japan1 = Object(D({{"Registry", Object(model::String{"Adobe"})},
                                  {"Ordering", Object(model::String{"Japan1"})},
                                  {"Supplement", I(2)}}));
  // Identity-H, no program: the CIDs are the collection's.
  ResolvedFont identity = f.build(Type0(N("Identity-H"), D({{"CIDSystemInfo", japan1}})));
  EXPECT_EQ(identity.collection, CharacterCollection::kJapan1);
  EXPECT_EQ(TextOf(identity, 36), U"C");  // Adobe-Japan1 CID 36, not WinAnsi "$"
  EXPECT_EQ(TextOf(identity, 843), U"\u3042");

  // A predefined CMap cuts the codes and names the collection.
  ResolvedFont rksj = f.build(Type0(N("90ms-RKSJ-H"), Dictionary{}));
  ASSERT_TRUE(rksj.predefined_cmap);
  EXPECT_FALSE(rksj.vertical);
  const std::string shown("\x82\xa0\x41", 3);  // Shift-JIS "あ", then "A"
  CharCode first = read_char_code(rksj, shown);
  EXPECT_EQ(first.length, 2u);
  std::u32string text;
  code_text(rksj, first, text);
  EXPECT_EQ(text, U"\u3042");
  CharCode second = read_char_code(rksj, std::string_view(shown).substr(2));
  EXPECT_EQ(second.length, 1u);
  code_text(rksj, second, text);
  EXPECT_EQ(text, U"A");
  EXPECT_EQ(glyph_width(rksj, width_code(rksj, first)), 1000);  // no W: DW
  EXPECT_TRUE(f.build(Type0(N("UniJIS-UCS2-V"), Dictionary{})).vertical);
  // An unknown CMap name gives single-byte codes, as before.
  ResolvedFont unknown = f.build(Type0(N("NoSuch-H"), Dictionary{}));
  EXPECT_FALSE(is_composite(unknown));

  // Identity-H with a TrueType program and no ToUnicode: CID -> glyph
  // through CIDToGIDMap, glyph -> character through the program's cmap.
  f.doc.objects[{5, 0}] =
      Object(Stream{TrueTypeProgram({"g1", "g2", "uni6F22"}, {{3, 1, {{0x65E5, 1}, {0x672C, 2}}}}),
                    Dictionary{}});
  f.doc.objects[{6, 0}] =
      Object(Stream{std::string("\x00\x00\x00\x02\x00\x01\x00\x03", 8), Dictionary{}});
  Dictionary descendant = D({{"Subtype", N("CIDFontType2")},
                             {"CIDSystemInfo", japan1},
                             {"CIDToGIDMap", Ref(6)},
                             {"FontDescriptor", Object(D({{"FontFile2", Ref(5)}}))}});
  ResolvedFont program = f.build(Type0(N("Identity-H"), descendant));
  EXPECT_EQ(TextOf(program, 1), U"\u672C");
  EXPECT_EQ(TextOf(program, 2), U"\u65E5");
  EXPECT_EQ(TextOf(program, 3), U"\u6F22");  // by the glyph's name
  EXPECT_EQ(TextOf(program, 4), U"");        // beyond the map
  descendant.set("CIDToGIDMap", N("Identity"));
  EXPECT_EQ(TextOf(f.build(Type0(N("Identity-H"), descendant)), 1), U"\u65E5");
}

TEST(ResolvedFont, HostileCidToGidMapIsCutAtTheCidRange) {
  Fixture f;
  f.doc.objects[{5, 0}] =
      Object(Stream{TrueTypeProgram({"A"}, {{3, 1, {{0x41, 1}}}}), Dictionary{}});
  std::string map;
  for (int cid = 0; cid < 100000; ++cid) map += std::string("\x00\x01", 2);
  f.doc.objects[{6, 0}] = Object(Stream{map, Dictionary{}});
  ResolvedFont font =
      f.build(Type0(N("Identity-H"), D({{"Subtype", N("CIDFontType2")},
                                        {"CIDToGIDMap", Ref(6)},
                                        {"FontDescriptor", Object(D({{"FontFile2", Ref(5)}}))}})));
  EXPECT_EQ(font.cid_text.size(), kMaxCids);
  EXPECT_EQ(TextOf(font, 0xFFFF), U"A");
}

TEST(ResolvedFont, VerticalFontsReadW2AndDW2) {
  Fixture f;
  ResolvedFont plain =
      f.build(Type0(N("Identity-V"), D({{"W", Object(Array{I(1), NumberArray({600})})}})));
  ASSERT_TRUE(plain.vertical);
  EXPECT_EQ(vertical_metrics(plain, 1, 600), (VerticalMetrics{-1000, 300, 880}));

  ResolvedFont font = f.build(
      Type0(N("Identity-V"),
            D({{"DW2", NumberArray({900, -1100})},
               {"W2", Object(Array{I(5), NumberArray({-500, 250, 800, -600, 260, 810}), I(10),
                                   I(20), R(-700), I(300), I(850), I(30), N("x")})}})));
  const std::vector<std::pair<uint32_t, VerticalMetrics>> cases = {
      {5, {-500, 250, 800}},  {6, {-600, 260, 810}},   {10, {-700, 300, 850}},
      {20, {-700, 300, 850}}, {21, {-1100, 500, 900}}, {4, {-1100, 500, 900}},
  };
  for (const auto& [cid, metrics] : cases)
    EXPECT_EQ(vertical_metrics(font, cid, 1000), metrics) << cid;
  EXPECT_FALSE(f.build(Type0(N("Identity-H"), Dictionary{})).vertical);
}

TEST(ResolvedFont, MissingWidthsComeFromOtherSources) {
  Fixture f;
  f.doc.objects[{8, 0}] = N("Times-Roman");
  struct Case {
    const char* what;
    Dictionary font;
    uint32_t code;
    double width;
  };
  const std::vector<Case> cases = {
      {"standard font without Widths: code 127-255 by its glyph",
       D({{"BaseFont", N("Times-Roman")}, {"Encoding", N("WinAnsiEncoding")}}), 0xE9, 444},
      {"the ASCII table below", D({{"BaseFont", N("Times-Roman")}}), 'A', 722},
      {"indirect BaseFont", D({{"BaseFont", Ref(8)}}), 0xE9, 444},
      {"MacRoman code of a standard font",
       D({{"BaseFont", N("Helvetica")}, {"Encoding", N("MacRomanEncoding")}}), 0x8E, 556},
      {"Arial as Helvetica", D({{"BaseFont", N("Arial,Bold")}}), 'A', 667},
      {"ArialMT bold as Helvetica-Bold", D({{"BaseFont", N("Arial-BoldMT")}}), 0xE9, 556},
      {"TimesNewRoman as Times", D({{"BaseFont", N("TimesNewRoman,Italic")}}), 'A', 611},
      {"CourierNew as Courier", D({{"BaseFont", N("CourierNew")}}), 0xE9, 600},
      {"no match for other faces", D({{"BaseFont", N("ArialNarrow")}}), 'A', 0},
      {"outside Widths: MissingWidth",
       D({{"BaseFont", N("Helvetica")},
          {"FirstChar", I(65)},
          {"Widths", NumberArray({600})},
          {"FontDescriptor", Object(D({{"MissingWidth", I(250)}}))}}),
       'B', 250},
      {"outside Widths: a compatible standard font",
       D({{"BaseFont", N("ArialMT")}, {"FirstChar", I(65)}, {"Widths", NumberArray({600})}}), 'B',
       667},
      {"inside Widths the dictionary stands",
       D({{"BaseFont", N("ArialMT")}, {"FirstChar", I(65)}, {"Widths", NumberArray({0})}}), 'A', 0},
      {"no source at all",
       D({{"BaseFont", N("Gill")}, {"FirstChar", I(65)}, {"Widths", NumberArray({600})}}), 'B', 0},
  };
  for (const Case& c : cases) EXPECT_EQ(glyph_width(f.build(c.font), c.code), c.width) << c.what;

  // Without any widths the font's scale still applies to the borrowed ones.
  ResolvedFont scaled =
      f.build(D({{"BaseFont", N("Arial,Bold")}, {"FontMatrix", NumberArray({0.002})}}));
  EXPECT_EQ(scaled.glyph_scale, 0.002);
  EXPECT_EQ(glyph_width(scaled, 'A') * scaled.glyph_scale, 0.667);
}

TEST(ResolvedFont, GlyphsWithoutHeightGetOne) {
  Fixture f;
  const Object flat = Object(D({{"Ascent", I(0)}, {"Descent", I(0)}}));
  ResolvedFont nominal = f.build(D({{"Widths", NumberArray({500})}, {"FontDescriptor", flat}}));
  EXPECT_EQ(nominal.ascent, 800);
  EXPECT_EQ(nominal.descent, -200);
  ResolvedFont scaled = f.build(D({{"Widths", NumberArray({500})},
                                   {"FontMatrix", NumberArray({0.002})},
                                   {"FontDescriptor", flat}}));
  EXPECT_EQ(scaled.ascent, 400);

  // With a program, its ascender and descender.
  f.doc.objects[{5, 0}] =
      Object(Stream{TrueTypeProgram({"A"}, {{3, 1, {{0x41, 1}}}}), Dictionary{}});
  ResolvedFont program =
      f.build(D({{"Subtype", N("TrueType")},
                 {"Widths", NumberArray({500})},
                 {"FontDescriptor",
                  Object(D({{"Ascent", I(0)}, {"Descent", I(0)}, {"FontFile2", Ref(5)}}))}}));
  EXPECT_DOUBLE_EQ(program.ascent, 400);  // 800 of 2000 units, in 1/1000
  EXPECT_DOUBLE_EQ(program.descent, -100);
}

TEST(ReadCharCode, CodespaceRanges) {
  const std::vector<CodespaceRange> ranges = {
      {1, 0x00, 0x80}, {2, 0x8140, 0x9FFC}, {4, 0x10, 0x20}};
  struct Case {
    std::string bytes;
    uint32_t code;
    size_t length;
  };
  const std::vector<Case> cases = {
      {"\x41", 0x41, 1},
      {"\x81\x40", 0x8140, 2},
      {"\x81", 0x81, 1},                           // too short for two bytes
      {"\xA0\x40", 0xA0, 1},                       // in no range: one byte
      {std::string("\x00\x00\x00\x15", 4), 0, 1},  // one-byte range wins first
      {std::string("", 0), 0, 0},
  };
  for (const Case& c : cases) {
    CharCode code = read_char_code(ranges, c.bytes);
    EXPECT_EQ(code.code, c.code);
    EXPECT_EQ(code.length, c.length);
  }
  std::vector<CodespaceRange> four = {{4, 0x10, 0x20}};
  CharCode code = read_char_code(four, std::string("\x00\x00\x00\x15\x99", 5));
  EXPECT_EQ(code.code, 0x15u);
  EXPECT_EQ(code.length, 4u);
  CharCode none = read_char_code(std::span<const CodespaceRange>{}, "\xFF\x01");
  EXPECT_EQ(none.code, 0xFFu);
  EXPECT_EQ(none.length, 1u);
}

}  // namespace
}  // namespace tressa::fonts
