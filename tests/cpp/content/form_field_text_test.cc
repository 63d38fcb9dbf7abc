// Form-field values laid out as viewers draw them: the default appearance
// string, the value a widget shows (inherited entries, choice labels, the
// fields that show nothing), the layout in the widget rectangle and the
// bounds on hostile forms.
#include "content/form_field_text.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/extraction_fixtures.h"
#include "testing/pdf_writer.h"

namespace tressa::content {
namespace {

namespace obj = testing::obj;
using geometry::Rect;
using namespace std::string_literals;
using model::Object;

std::u32string u32(std::string_view ascii) { return std::u32string(ascii.begin(), ascii.end()); }

std::string text_of(const FieldLayout& layout) {
  std::string out;
  for (const PlacedChar& c : layout.chars) out.push_back(static_cast<char>(c.ch));
  return out;
}

TEST(DefaultAppearanceTest, FontSizeAndColour) {
  struct Case {
    const char* da;
    std::optional<std::string> font;
    double size;
    std::optional<Rgb> color;
  };
  const Case cases[] = {
      {"0.5 0.5 0.5 rg /F3 11 Tf", "F3", 11, Rgb{0.5, 0.5, 0.5}},
      {"/Helv 0 Tf 0 g", "Helv", 0, Rgb{0, 0, 0}},
      {"/A 9 Tf /B 7.5 Tf 0 0 0 1 k", "B", 7.5, Rgb{0, 0, 0}},  // the last Tf wins
      {"1 g 0 0 0 0 k", std::nullopt, 0, Rgb{1, 1, 1}},
      {"/F1 Tf 12 Tf 1 rg g", std::nullopt, 0, std::nullopt},    // operands missing
      {"0 0 /x rg (F1) 12 Tf", std::nullopt, 12, std::nullopt},  // not numbers, not a name
      {"", std::nullopt, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.da);
    const DefaultAppearance da = parse_default_appearance(c.da);
    EXPECT_EQ(da.font_name, c.font);
    EXPECT_EQ(da.font_size, c.size);
    EXPECT_EQ(da.color, c.color);
  }
}

class FieldValueTest : public ::testing::Test {
 protected:
  // A widget whose field is object 10, with `widget_entries` of its own.
  model::Dictionary widget(std::initializer_list<std::pair<std::string, Object>> widget_entries) {
    model::Dictionary d = obj::dictionary(widget_entries);
    d.set("Subtype", obj::name("Widget"));
    if (!d.find("Parent")) d.set("Parent", obj::ref(10));
    return d;
  }
  std::optional<FieldValue> read(const model::Dictionary& w,
                                 const model::Dictionary* form = nullptr) {
    return read_field_value(doc_, w, form);
  }
  parser::PdfDoc doc_;
};

TEST_F(FieldValueTest, TextFieldsInheritFromTheirFieldAndTheForm) {
  doc_.objects[{10, 0}] = obj::dict({{"FT", obj::name("Tx")},
                                     {"V", obj::str("\xFE\xFF\x00H\x00i"s)},
                                     {"Ff", obj::num(4096)},
                                     {"Parent", obj::ref(11)}});
  doc_.objects[{11, 0}] = obj::dict({{"Q", obj::num(2)}});
  const model::Dictionary form =
      obj::dictionary({{"DA", obj::str("/Helv 9 Tf")}, {"Q", obj::num(1)}, {"DR", obj::dict({})}});
  std::optional<FieldValue> value = read(widget({}), &form);
  ASSERT_TRUE(value);
  EXPECT_EQ(value->text, U"Hi");
  EXPECT_TRUE(value->multiline);
  EXPECT_EQ(value->quadding, 2);  // the nearest field's Q beats the form's
  EXPECT_EQ(value->appearance.font_name, "Helv");
  EXPECT_EQ(value->appearance.font_size, 9);
  EXPECT_NE(value->form_resources, nullptr);
  EXPECT_EQ(value->field_resources, nullptr);

  // The widget's own entries come first; line breaks become '\n'.
  value = read(widget({{"V", obj::str("a\r\nb\rc")}, {"Q", obj::num(7)}}), &form);
  ASSERT_TRUE(value);
  EXPECT_EQ(value->text, U"a\nb\nc");
  EXPECT_EQ(value->quadding, 2);  // clamped
}

TEST_F(FieldValueTest, ChoiceFieldsShowTheLabelsOfTheirValues) {
  Object options = obj::array({obj::array({obj::str("de"), obj::str("German")}), obj::str("French"),
                               obj::array({obj::str("it")})});
  doc_.objects[{10, 0}] = obj::dict({{"FT", obj::name("Ch")}, {"Opt", options}});
  struct Case {
    Object value;
    int64_t flags;
    std::u32string text;
    bool multiline;
  };
  const Case cases[] = {
      {obj::str("de"), 1 << 17, U"German", false},  // combo box: one line
      {obj::str("French"), 1 << 17, U"French", false},
      {obj::str("it"), 1 << 17, U"it", false},  // a one-element pair has no label
      {obj::str("xx"), 1 << 17, U"xx", false},  // not an option: the value itself
      {obj::array({obj::str("de"), obj::num(3), obj::str("French")}), 0, U"German\nFrench",
       true},  // list box: one per line
  };
  for (const Case& c : cases) {
    std::optional<FieldValue> value = read(widget({{"V", c.value}, {"Ff", obj::num(c.flags)}}));
    ASSERT_TRUE(value);
    EXPECT_EQ(value->text, c.text);
    EXPECT_EQ(value->multiline, c.multiline);
  }
}

TEST_F(FieldValueTest, FieldsThatShowNothing) {
  doc_.objects[{10, 0}] = obj::dict({{"FT", obj::name("Tx")}, {"V", obj::str("secret")}});
  doc_.objects[{12, 0}] = obj::dict({{"FT", obj::name("Btn")}, {"V", obj::name("Yes")}});
  const model::Dictionary cases[] = {
      widget({{"Ff", obj::num(1 << 13)}}),   // password
      widget({{"F", obj::num(2)}}),          // hidden
      widget({{"F", obj::num(32)}}),         // not for the screen
      widget({{"V", obj::str("  \r\n ")}}),  // blank
      widget({{"V", obj::name("Yes")}}),     // a text field's V is a string
      widget({{"Parent", obj::ref(12)}}),    // check box
      widget({{"Parent", obj::ref(99)}}),    // no field type anywhere
      widget({{"FT", obj::name("Sig")}, {"Parent", obj::num(1)}}),
  };
  for (const model::Dictionary& w : cases) EXPECT_FALSE(read(w));
  EXPECT_TRUE(read(widget({})));
}

TEST_F(FieldValueTest, HostileFieldsAreBounded) {
  // A Parent chain longer than followed, its type at the far end, and one
  // that loops: neither is read to the end.
  for (uint32_t i = 0; i < 100; ++i) {
    doc_.objects[{100 + i, 0}] = obj::dict({{"Parent", obj::ref(101 + i)}});
  }
  doc_.objects[{200, 0}] = obj::dict({{"FT", obj::name("Tx")}, {"V", obj::str("far")}});
  doc_.objects[{300, 0}] = obj::dict({{"Parent", obj::ref(301)}});
  doc_.objects[{301, 0}] = obj::dict({{"Parent", obj::ref(300)}});
  EXPECT_FALSE(read(widget({{"Parent", obj::ref(100)}})));
  EXPECT_FALSE(read(widget({{"Parent", obj::ref(300)}})));
  EXPECT_TRUE(read(widget({{"Parent", obj::ref(180)}})));

  // A huge value is cut; so are the options searched.
  doc_.objects[{10, 0}] = obj::dict({{"FT", obj::name("Tx")}});
  std::optional<FieldValue> value = read(widget({{"V", obj::str(std::string(1 << 20, 'x'))}}));
  ASSERT_TRUE(value);
  EXPECT_EQ(value->text.size(), kMaxFieldValueChars);
  model::Array options(kMaxFieldOptions, obj::str("a"));
  options.push_back(obj::array({obj::str("b"), obj::str("Label")}));
  doc_.objects[{10, 0}] = obj::dict({{"FT", obj::name("Ch")}, {"Opt", Object(options)}});
  value = read(widget({{"V", obj::str("b")}}));
  ASSERT_TRUE(value);
  EXPECT_EQ(value->text, U"b");
}

// A font whose characters are all half an em wide, 0.8 up and 0.2 down.
FieldFontMetrics half_em_font() { return FieldFontMetrics{}; }

FieldValue value_of(std::string_view text, double size, int quadding = 0, bool multiline = false) {
  FieldValue value;
  value.text = u32(text);
  value.appearance.font_size = size;
  value.quadding = quadding;
  value.multiline = multiline;
  return value;
}

TEST(FieldLayoutTest, SingleLineAlignmentAndVerticalCentre) {
  const Rect field{100, 700, 300, 720};  // 200 x 20
  struct Case {
    int quadding;
    double first_left;
  };
  // "ab c" at size 10 is 4 x 5 = 20 wide.
  const Case cases[] = {{0, 102}, {1, 190}, {2, 278}};
  for (const Case& c : cases) {
    const FieldLayout layout =
        lay_out_field_value(value_of("ab c", 10, c.quadding), field, half_em_font());
    ASSERT_EQ(text_of(layout), "ab c");
    EXPECT_DOUBLE_EQ(layout.chars[0].box.min_x, c.first_left);
    // The glyph box (size 10: -2 to 8 around the baseline) is centred.
    EXPECT_DOUBLE_EQ(layout.chars[0].box.min_y, 705);
    EXPECT_DOUBLE_EQ(layout.chars[0].box.max_y, 715);
    EXPECT_DOUBLE_EQ(layout.chars[3].box.max_x, c.first_left + 20);
  }
}

TEST(FieldLayoutTest, AutomaticSizes) {
  // Single line: the height (20 - 4 padding) fits a size of 16...
  FieldLayout layout = lay_out_field_value(value_of("ab", 0), Rect{0, 0, 200, 20}, half_em_font());
  EXPECT_DOUBLE_EQ(layout.font_size, 16);
  // ...unless the text is wider than the field: 20 characters in 196.
  layout =
      lay_out_field_value(value_of(std::string(40, 'x'), 0), Rect{0, 0, 200, 20}, half_em_font());
  EXPECT_NEAR(layout.font_size, 196.0 / 20, 1e-12);
  EXPECT_NEAR(layout.chars.back().box.max_x, 198, 1e-9);
  // Multi-line fields use 12 at most.
  layout = lay_out_field_value(value_of("ab", 0, 0, true), Rect{0, 0, 200, 200}, half_em_font());
  EXPECT_DOUBLE_EQ(layout.font_size, 12);
  // A field without area lays out nothing.
  EXPECT_TRUE(
      lay_out_field_value(value_of("ab", 10), Rect{0, 0, 0, 20}, half_em_font()).chars.empty());
}

TEST(FieldLayoutTest, MultiLineWrapsAtSpacesFromTheTop) {
  // 54 wide: 50 inside the padding, ten characters of size 10 a line.
  const Rect field{0, 0, 54, 100};
  const FieldLayout layout = lay_out_field_value(
      value_of("one two three\nabcdefghijklmn", 10, 0, true), field, half_em_font());
  struct Line {
    std::string text;
    double top;
  };
  // Baselines from 100 - 2 - 8 = 90 downwards by 11.5 (1.15 sizes).
  const Line lines[] = {{"one two", 98}, {"three", 86.5}, {"abcdefghij", 75}, {"klmn", 63.5}};
  size_t i = 0;
  for (const Line& line : lines) {
    SCOPED_TRACE(line.text);
    std::string text;
    for (size_t k = 0; k < line.text.size(); ++k, ++i) {
      ASSERT_LT(i, layout.chars.size());
      text.push_back(static_cast<char>(layout.chars[i].ch));
      EXPECT_DOUBLE_EQ(layout.chars[i].box.max_y, line.top);
    }
    EXPECT_EQ(text, line.text);
  }
  EXPECT_EQ(i, layout.chars.size());
}

TEST(FieldLayoutTest, LinesBelowTheFieldAreNotLaidOut) {
  // Ten thousand one-character lines in a field of two lines.
  std::string text;
  for (int i = 0; i < 10000; ++i) text += "x\n";
  const FieldLayout layout =
      lay_out_field_value(value_of(text, 10, 0, true), Rect{0, 0, 50, 25}, half_em_font());
  EXPECT_LE(layout.chars.size(), 3u);
  // Nor are characters past the right edge of a single line.
  const FieldLayout wide = lay_out_field_value(value_of(std::string(100000, 'x'), 10),
                                               Rect{0, 0, 54, 25}, half_em_font());
  EXPECT_LE(wide.chars.size(), 12u);
}

TEST(FieldFontMetricsTest, WidthsComeFromTheFontOrTheStandardFonts) {
  // A simple font: code 65 'A' is 600 units, everything else 0 or unmapped.
  fonts::ResolvedFont font;
  font.first_char = 65;
  font.widths = {600, 0};
  font.ascent = 700;
  font.descent = -300;
  const FieldFontMetrics metrics = field_font_metrics(font);
  EXPECT_DOUBLE_EQ(metrics.width(U'A'), 0.6);
  EXPECT_DOUBLE_EQ(metrics.width(U'B'), 0.5);       // zero width: the fallback
  EXPECT_DOUBLE_EQ(metrics.width(U'\u4E2D'), 1.0);  // wide
  EXPECT_DOUBLE_EQ(metrics.ascent, 0.7);
  EXPECT_DOUBLE_EQ(metrics.descent, -0.3);

  // A composite font: a character takes the width of the lowest code whose
  // text is that character alone, however many codes the map covers.
  fonts::ResolvedFont composite;
  composite.encoding = fonts::EncodingMap{};
  composite.first_char = 3;
  composite.widths = {300, 0, 500};
  composite.default_width = 800;
  composite.to_unicode = fonts::parse_to_unicode_cmap(
      "beginbfchar <0005> <0041> <0003> <0041> <0004> <00420043> endbfchar "
      "beginbfrange <0100> <FFFF> <0100> endbfrange");
  const FieldFontMetrics cid = field_font_metrics(composite);
  EXPECT_DOUBLE_EQ(cid.width(U'A'), 0.3);
  EXPECT_DOUBLE_EQ(cid.width(U'B'), 0.8);       // only in a longer text: the fallback
  EXPECT_DOUBLE_EQ(cid.width(U'\u4E2D'), 0.8);  // mapped: the font's width, not "wide"
  EXPECT_DOUBLE_EQ(cid.width(U'\U00020000'), 1.0);
  // The 65,000 codes of the range are held as a few runs, not one by one.
  EXPECT_EQ(cid.lowest_codes.size(), 3u);

  const FieldFontMetrics courier = standard_field_font_metrics("Courier");
  EXPECT_DOUBLE_EQ(courier.width(U'i'), 0.6);
  const FieldFontMetrics other = standard_field_font_metrics("NoSuchFont");
  EXPECT_DOUBLE_EQ(other.width(U'i'), 0.222);  // Helvetica
}

}  // namespace
}  // namespace tressa::content
