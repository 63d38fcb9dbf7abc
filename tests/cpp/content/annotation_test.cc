// Annotation appearance streams: placement of the appearance on the page,
// the choice among appearance states, and damaged or looping appearance
// entries.
#include "content/annotation_appearance.h"

#include <gtest/gtest.h>

#include <string>

#include "document/annotations.h"
#include "extract/page_interpretation.h"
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

namespace obj = testing::obj;
using model::Object;

Object rect_array(double a, double b, double c, double d) {
  return obj::array({obj::real(a), obj::real(b), obj::real(c), obj::real(d)});
}

TEST(AppearanceCtmTest, FitsTheBoxIntoTheAnnotationRectangle) {
  const Rect field{100, 700, 300, 720};
  struct Case {
    Matrix matrix;
    std::optional<Rect> box;
    Matrix expected;
  };
  const Case cases[] = {
      {Matrix{}, Rect{0, 0, 200, 20}, Matrix{1, 0, 0, 1, 100, 700}},
      {Matrix{}, Rect{0, 0, 100, 10}, Matrix{2, 0, 0, 2, 100, 700}},
      {Matrix{}, Rect{10, 10, 210, 30}, Matrix{1, 0, 0, 1, 90, 690}},
      {Matrix{1, 0, 0, 1, 5, 6}, std::nullopt, Matrix{1, 0, 0, 1, 5, 6}},  // no fitting
      {Matrix{}, Rect{50, 0, 50, 20}, Matrix{1, 0, 0, 1, 50, 700}},        // zero width: sx 1
      // The box as the matrix places it is fitted: a translation cancels...
      {Matrix{1, 0, 0, 1, 5, 6}, Rect{0, 0, 200, 20}, Matrix{1, 0, 0, 1, 100, 700}},
      // ...and a quarter turn fits the box's height to the field's width:
      // the box [-10 0 0 100] scales by 20 and 0.2.
      {Matrix{0, 1, -1, 0, 0, 0}, Rect{0, 0, 100, 10}, Matrix{0, 0.2, -20, 0, 300, 700}},
      {Matrix{2, 0, 0, 2, 0, 0}, Rect{0, 0, 100, 10}, Matrix{2, 0, 0, 2, 100, 700}},
  };
  for (const Case& c : cases) {
    const Matrix m = appearance_ctm(c.matrix, field, c.box);
    EXPECT_EQ(std::tie(m.a, m.b, m.c, m.d, m.e, m.f),
              std::tie(c.expected.a, c.expected.b, c.expected.c, c.expected.d, c.expected.e,
                       c.expected.f));
  }
  const Matrix unfitted = appearance_ctm(Matrix{}, std::nullopt, Rect{0, 0, 1, 1});
  EXPECT_EQ(unfitted.e, 0);
}

class AnnotationTest : public ::testing::Test {
 protected:
  // An appearance stream object showing `text` at the origin of its box.
  uint32_t add_appearance(uint32_t number, const std::string& text, model::Dictionary extra = {}) {
    if (!extra.find("BBox")) extra.set("BBox", rect_array(0, 0, 200, 20));
    doc_.objects[{number, 0}] = obj::stream("BT /F1 10 Tf 0 5 Td (" + text + ") Tj ET", extra);
    return number;
  }
  // A widget with Rect [100 700 300 720] and the given appearance entry.
  Object widget(Object normal, std::optional<std::string> state = std::nullopt) {
    model::Dictionary d = obj::dictionary({{"Subtype", obj::name("Widget")},
                                           {"Rect", rect_array(100, 700, 300, 720)},
                                           {"AP", obj::dict({{"N", std::move(normal)}})}});
    if (state) d.set("AS", obj::name(*state));
    return Object(std::move(d));
  }
  // Interprets a page with `content` and the annotations `annots`.
  std::vector<PageBlock> run_page(const std::string& content, model::Array annots,
                                  std::optional<Object> crop_box = std::nullopt,
                                  const model::Dictionary* acro_form = nullptr) {
    doc_.objects[{1, 0}] = obj::stream(content);
    model::Dictionary page = obj::dictionary({{"Resources", testing::resources_with_font()},
                                              {"Contents", obj::ref(1)},
                                              {"Annots", Object(std::move(annots))}});
    if (crop_box) page.set("CropBox", *crop_box);
    BlockAccumulator accumulator(false);
    FontCache fonts;
    DecodedStreamCache streams;
    PageWorkLimits limits;
    limits.acro_form = acro_form;
    interpret_page(doc_, 0, page, accumulator, nullptr, fonts, streams, limits);
    return accumulator.finish().blocks;
  }
  parser::PdfDoc doc_;
};

TEST_F(AnnotationTest, AppearanceTextFollowsThePageTextAndIsPlacedOnTheField) {
  add_appearance(10, "Field");
  std::vector<PageBlock> blocks =
      run_page("BT /F1 10 Tf 100 100 Td (Page) Tj ET", {widget(obj::ref(10))});
  ASSERT_EQ(testing::joined_text(blocks), "Page Field");
  EXPECT_DOUBLE_EQ(blocks[1].box.min_x, 100);
  EXPECT_DOUBLE_EQ(blocks[1].box.min_y, 703);  // box y 5 - 2 above the field's bottom
}

TEST_F(AnnotationTest, AppearancesHideThePageTextUnderThem) {
  // A field whose appearance paints its background, then its text: the
  // page's words under the field go, the field's own text stays.
  doc_.objects[{10, 0}] = obj::stream("1 g 0 0 200 20 re f 0 g BT /F1 10 Tf 0 5 Td (Field) Tj ET",
                                      obj::dictionary({{"BBox", rect_array(0, 0, 200, 20)}}));
  // The same background, painted past its box: only the box is painted.
  doc_.objects[{11, 0}] = obj::stream("1 g -500 -500 2000 2000 re f",
                                      obj::dictionary({{"BBox", rect_array(0, 0, 200, 20)}}));
  const std::string page =
      "BT /F1 10 Tf 120 705 Td (Under) Tj ET BT /F1 10 Tf 120 600 Td (Beside) Tj ET";
  EXPECT_EQ(testing::joined_text(run_page(page, {widget(obj::ref(10))})), "Beside Field");
  EXPECT_EQ(testing::joined_text(run_page(page, {widget(obj::ref(11))})), "Beside");
}

TEST_F(AnnotationTest, RotatedAppearanceWithIndirectRectAndBox) {
  // A field on a page turned by 90 degrees: the appearance turns its text
  // with its Matrix, and Rect and BBox are indirect objects (one of the
  // Rect's numbers too).
  doc_.objects[{20, 0}] =
      obj::array({obj::real(470), obj::real(420), obj::real(485), obj::ref(22)});
  doc_.objects[{21, 0}] = rect_array(0, -3, 120, 12);
  doc_.objects[{22, 0}] = obj::real(540);
  add_appearance(
      10, "Turned",
      obj::dictionary({{"BBox", obj::ref(21)},
                       {"Matrix", obj::array({obj::num(0), obj::num(-1), obj::num(1), obj::num(0),
                                              obj::num(0), obj::num(612)})}}));
  Object field = widget(obj::ref(10));
  field.get_if<model::Dictionary>()->set("Rect", obj::ref(20));
  std::vector<PageBlock> blocks = run_page("", {field});
  ASSERT_FALSE(blocks.empty());
  // The transformed box [-3 492 12 612] lands on the field, unscaled: the
  // glyphs (box y 3 to 13) run down the field from its top.
  for (const PageBlock& block : blocks) {
    SCOPED_TRACE(block.text);
    EXPECT_DOUBLE_EQ(block.box.min_x, 476);
    EXPECT_DOUBLE_EQ(block.box.max_x, 486);
    EXPECT_GE(block.box.min_y, 420);
    EXPECT_LE(block.box.max_y, 540);
  }
  EXPECT_DOUBLE_EQ(blocks[0].box.max_y, 540);
}

TEST_F(AnnotationTest, AppearanceStateIsPickedAsAViewerPicksIt) {
  add_appearance(10, "Yes");
  add_appearance(11, "Off");
  add_appearance(12, "B");
  const Object both = obj::dict({{"Yes", obj::ref(10)}, {"Off", obj::ref(11)}});
  const Object on_only = obj::dict({{"Yes", obj::ref(10)}});
  const Object radio = obj::dict({{"B", obj::ref(12)}, {"Off", obj::ref(11)}});
  // A widget drawn from `states` in state `as`, with the value `v` on itself
  // and `parent_v` on its field.
  auto field = [&](const Object& states, std::optional<std::string> as,
                   std::optional<std::string> v = std::nullopt,
                   std::optional<std::string> parent_v = std::nullopt) {
    Object w = widget(states, as);
    model::Dictionary& d = *w.get_if<model::Dictionary>();
    if (v) d.set("V", obj::name(*v));
    if (parent_v) d.set("Parent", obj::dict({{"V", obj::name(*parent_v)}}));
    return w;
  };
  struct Case {
    const char* what;
    Object annotation;
    std::string expected;
  };
  const Case cases[] = {
      {"checked", field(both, "Yes"), "Yes"},
      {"unchecked", field(both, "Off"), "Off"},
      {"unchecked, only the check drawn", field(on_only, "Off"), ""},
      {"a state with no appearance", field(both, "Gone"), ""},
      {"no AS: the off state", field(both, std::nullopt), "Off"},
      {"no AS, one state, no value", field(on_only, std::nullopt), ""},
      {"no AS: the state the value names", field(on_only, std::nullopt, "Yes"), "Yes"},
      {"radio button chosen by its field", field(radio, std::nullopt, std::nullopt, "B"), "B"},
      {"radio button not chosen", field(radio, std::nullopt, std::nullopt, "A"), "Off"},
      {"radio button's own AS wins", field(radio, "Off", std::nullopt, "B"), "Off"},
      {"a single stream needs no state", field(obj::ref(10), "Off"), "Yes"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(testing::joined_text(run_page("", {c.annotation})), c.expected) << c.what;
  }
}

TEST_F(AnnotationTest, DamagedEntriesAreSkipped) {
  add_appearance(10, "Good");
  doc_.objects[{12, 0}] = obj::dict({{"Loop", obj::ref(12)}, {"Self", obj::ref(13)}});
  doc_.objects[{13, 0}] = obj::dict({{"Back", obj::ref(12)}});
  model::Array annots = {
      obj::num(5),                                            // not a dictionary
      obj::dict({{"Rect", rect_array(0, 0, 1, 1)}}),          // no AP
      obj::dict({{"AP", obj::dict({{"D", obj::ref(10)}})}}),  // no N
      widget(obj::ref(99)),                                   // missing object
      widget(obj::name("Yes")),                               // not a stream
      widget(obj::ref(12)),                                   // state dictionaries that loop
      widget(obj::ref(10)),
  };
  EXPECT_EQ(testing::joined_text(run_page("", annots)), "Good");
}

TEST_F(AnnotationTest, AppearanceThatDrawsItselfRunsOnce) {
  model::Dictionary resources = *testing::resources_with_font().get_if<model::Dictionary>();
  resources.set("XObject", obj::dict({{"Me", obj::ref(10)}}));
  doc_.objects[{10, 0}] = obj::stream(
      "BT /F1 10 Tf (Once) Tj ET /Me Do",
      obj::dictionary({{"Subtype", obj::name("Form")}, {"Resources", Object(resources)}}));
  EXPECT_EQ(testing::joined_text(run_page("", {widget(obj::ref(10))})), "Once");
}

TEST_F(AnnotationTest, AppearanceUsesThePageResourcesAndCropBox) {
  add_appearance(10, "Inside");
  add_appearance(11, "Outside");
  Object outside = widget(obj::ref(11));
  outside.get_if<model::Dictionary>()->set("Rect", rect_array(100, 100, 300, 120));
  EXPECT_EQ(testing::joined_text(
                run_page("", {widget(obj::ref(10)), outside}, rect_array(0, 600, 612, 792))),
            "Inside");
}

TEST_F(AnnotationTest, FieldValuesShowWhereNoAppearanceShowsThem) {
  doc_.objects[{10, 0}] = obj::stream("BT /F1 10 Tf 0 5 Td (Stale) Tj ET");
  doc_.objects[{11, 0}] = obj::stream("/Tx BMC EMC");
  doc_.objects[{12, 0}] = obj::stream("q 0 g 0 0 200 20 re S 1 g 1 1 198 18 re f Q");
  doc_.objects[{13, 0}] = obj::stream("q 200 0 0 20 0 0 cm /Im Do Q");
  doc_.objects[{14, 0}] = obj::stream("BT /F1 10 Tf (4) Tj ET");
  // A text field, a password field and a check box, all with a value.
  auto field = [](std::optional<uint32_t> appearance, const char* type = "Tx", int64_t flags = 0) {
    model::Dictionary d = obj::dictionary({{"Subtype", obj::name("Widget")},
                                           {"FT", obj::name(type)},
                                           {"Ff", obj::num(flags)},
                                           {"V", obj::str("Value")},
                                           {"DA", obj::str("/F1 10 Tf 0 g")},
                                           {"Rect", rect_array(100, 700, 300, 720)}});
    if (appearance) d.set("AP", obj::dict({{"N", obj::ref(*appearance)}}));
    return Object(std::move(d));
  };
  struct Case {
    const char* name;
    Object widget;
    bool need_appearances;
    const char* text;
  };
  const Case cases[] = {
      {"no appearance", field(std::nullopt), false, "Value"},
      {"appearance with text", field(10), false, "Stale"},  // not both
      {"form asks for new appearances", field(10), true, "Value"},
      {"empty appearance", field(11), false, "Value"},
      {"border and background only", field(12), false, "Value"},
      {"a picture of the value", field(13), false, ""},
      {"password", field(std::nullopt, "Tx", 1 << 13), true, ""},
      {"check box", field(14, "Btn"), true, "4"},  // buttons keep their appearance
  };
  const model::Dictionary form = obj::dictionary({{"DR", testing::resources_with_font()}});
  const model::Dictionary rebuilding = obj::dictionary(
      {{"DR", testing::resources_with_font()}, {"NeedAppearances", model::Object(true)}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<PageBlock> blocks =
        run_page("", {c.widget}, std::nullopt, c.need_appearances ? &rebuilding : &form);
    EXPECT_EQ(testing::joined_text(blocks), c.text);
  }
  // The value sits inside the padding, centred on the field's height.
  const std::vector<PageBlock> blocks = run_page("", {field(std::nullopt)}, std::nullopt, &form);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_DOUBLE_EQ(blocks[0].box.min_x, 102);
  EXPECT_DOUBLE_EQ(blocks[0].box.max_x, 127);
  EXPECT_DOUBLE_EQ(blocks[0].box.min_y, 705);
  EXPECT_DOUBLE_EQ(blocks[0].box.max_y, 715);
}

TEST_F(AnnotationTest, FieldValuesAreOneBlockPerWordAndBounded) {
  Object widget = obj::dict({{"Subtype", obj::name("Widget")},
                             {"FT", obj::name("Tx")},
                             {"V", obj::str("two words")},
                             {"DA", obj::str("/F1 10 Tf")},
                             {"Rect", rect_array(100, 700, 300, 720)}});
  const model::Dictionary form = obj::dictionary({{"DR", testing::resources_with_font()}});
  const std::vector<PageBlock> blocks = run_page("", {widget}, std::nullopt, &form);
  ASSERT_EQ(testing::joined_text(blocks), "two words");
  EXPECT_EQ(blocks.size(), 2u);

  // Many widgets with long values: the page's character budget and the
  // width of each field bound the work.
  doc_.objects[{20, 0}] = obj::dict({{"Subtype", obj::name("Widget")},
                                     {"FT", obj::name("Tx")},
                                     {"V", obj::str(std::string(1 << 16, 'x'))},
                                     {"Rect", rect_array(100, 700, 300, 720)}});
  model::Array annots(document::kMaxAnnotationsPerPage + 1000, obj::ref(20));
  EXPECT_FALSE(run_page("", annots, std::nullopt, &form).empty());
}

TEST_F(AnnotationTest, RepeatedAnnotationsAreBounded) {
  add_appearance(10, "X");
  // Widgets one above the other, so that no drawing repeats another.
  model::Array annots;
  for (size_t i = 0; i < document::kMaxAnnotationsPerPage + 1000; ++i) {
    const double y = 20.0 * static_cast<double>(i);
    annots.push_back(obj::dict({{"Subtype", obj::name("Widget")},
                                {"Rect", rect_array(100, y, 300, y + 20)},
                                {"AP", obj::dict({{"N", obj::ref(10)}})}}));
  }
  EXPECT_EQ(run_page("", annots).size(), document::kMaxAnnotationsPerPage);
  // Drawn on one spot, they are one character.
  doc_.objects[{20, 0}] = widget(obj::ref(10));
  EXPECT_EQ(testing::joined_text(run_page("", model::Array(100, obj::ref(20)))), "X");
}

}  // namespace
}  // namespace tressa::content
