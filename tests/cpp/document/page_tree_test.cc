/*
 * Exercises the page-tree walk and the page geometry built on it. walk_page_tree goes depth first,
 * left to right, from a root and appends each leaf page with the nearest inherited MediaBox,
 * CropBox, Resources and Rotate filled in, Rotate reduced to 0, 90, 180 or 270. page_geometries
 * turns each collected page into a displayed size and a vertical offset, stacking the pages.
 * document_rect maps a rectangle from a page's own space, y upwards, into that stacked space, y
 * downwards. The helpers build model objects directly, with no parsing.
 */
#include "document/page_tree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace tressa::document {
using namespace tressa::base;
using namespace tressa::geometry;
namespace {

using model::Array;
using model::Dictionary;
using model::Name;
using model::Object;
using model::Reference;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

Object dict(std::vector<std::pair<std::string, Object>> entries) {
  Dictionary d;
  for (auto& [key, value] : entries) d.set(key, std::move(value));
  return Object(std::move(d));
}

Object ref(uint32_t number) { return Object(Reference{number, 0}); }
Object name(const char* text) { return Object(Name{text}); }
Object integer(int64_t v) { return Object(v); }
Object real(double v) { return Object(v); }

Object numbers(std::vector<double> values) {
  Array a;
  a.reserve(values.size());
  for (double v : values) a.emplace_back(v);
  return Object(std::move(a));
}

Object kids(std::vector<Object> elements) { return Object(Array(std::move(elements))); }

// A leaf page, told apart by its "Id" entry.
Object page(int64_t id, std::vector<std::pair<std::string, Object>> extra = {}) {
  extra.emplace_back("Type", name("Page"));
  extra.emplace_back("Id", integer(id));
  return dict(std::move(extra));
}

Object pages_node(std::vector<Object> children,
                  std::vector<std::pair<std::string, Object>> extra = {}) {
  extra.emplace_back("Type", name("Pages"));
  extra.emplace_back("Kids", kids(std::move(children)));
  return dict(std::move(extra));
}

// The four nullopt arguments give no values as inherited from above the root; the call in
// InheritsTheNearestAttributes shows that the second carries a MediaBox and the fourth a Rotate.
std::vector<Object> walk(const parser::PdfDoc& doc, const Object& root) {
  std::vector<Object> pages;
  walk_page_tree(doc, root, std::nullopt, std::nullopt, std::nullopt, std::nullopt, pages);
  return pages;
}

std::vector<int64_t> ids(const std::vector<Object>& pages) {
  std::vector<int64_t> out;
  for (const Object& p : pages) out.push_back(p.as_dict()->find("Id")->as_integer().value_or(-1));
  return out;
}

const Object* entry(const Object& page, const char* key) { return page.as_dict()->find(key); }

// value() throws unless the walk left an integer Rotate on the page, which every test here
// expects.
int64_t rotate_of(const Object& page) { return entry(page, "Rotate")->as_integer().value(); }

// Expected order 1, 2, 3: node 2 yields its referenced page 1 before its direct page 2, then the
// root's second kid gives page 3. Page 99 hangs only under a page's Kids and is never reached.
TEST(WalkPageTree, DepthFirstLeftToRightThroughReferences) {
  parser::PdfDoc doc;
  doc.objects[{1, 0}] = pages_node({ref(2), ref(5)});
  doc.objects[{2, 0}] = pages_node({ref(3), page(2)});        // a direct kid
  doc.objects[{3, 0}] = page(1, {{"Kids", kids({ref(4)})}});  // a page's Kids are ignored
  doc.objects[{4, 0}] = page(99);
  doc.objects[{5, 0}] = page(3);
  EXPECT_EQ(ids(walk(doc, ref(1))), (std::vector<int64_t>{1, 2, 3}));
}

TEST(WalkPageTree, UnusableNodesContributeNothing) {
  parser::PdfDoc doc;
  doc.objects[{1, 0}] = name("Page");
  doc.objects[{2, 0}] = ref(5);  // a reference to a reference is followed once only
  doc.objects[{5, 0}] = page(5);
  doc.objects[{6, 0}] = kids({page(6)});
  doc.objects[{7, 0}] = dict({{"Type", ref(1)}});  // a Type reference is not followed
  // None of the first seven kids yields a page: a name, a reference to a reference, a missing
  // object, an integer, a dictionary whose Type is a reference, one whose Kids is a reference and
  // a Pages node without Kids. The last, which has Kids but no Type, is walked as a node.
  const Object root = pages_node({
      ref(1), ref(2), ref(40), integer(3), ref(7),
      dict({{"Kids", ref(6)}}),  // a Kids reference is not followed
      dict({{"Type", name("Pages")}}), dict({{"Kids", kids({page(8)})}}),  // no Type: still walked
  });
  EXPECT_EQ(ids(walk(doc, root)), (std::vector<int64_t>{8}));
  EXPECT_TRUE(walk(doc, ref(40)).empty());
  EXPECT_TRUE(walk(doc, integer(1)).empty());
}

// The root sets all four attributes and the middle node overrides Rotate and Resources; each page
// takes its own entry if it has one, else the one from its nearest ancestor.
TEST(WalkPageTree, InheritsTheNearestAttributes) {
  parser::PdfDoc doc;
  doc.objects[{10, 0}] = numbers({0, 0, 300, 400});
  doc.objects[{11, 0}] = integer(180);
  doc.objects[{12, 0}] = dict({{"Font", name("F")}});
  const Object root = pages_node(
      {
          pages_node({page(1), page(2, {{"MediaBox", ref(10)}, {"Resources", ref(12)}})},
                     {{"Rotate", ref(11)}, {"Resources", name("Mid")}}),
          page(3, {{"CropBox", numbers({1, 2, 3, 4})}}),
      },
      {{"MediaBox", numbers({0, 0, 612, 792})},
       {"Rotate", integer(90)},
       {"Resources", name("Root")},
       {"CropBox", ref(10)}});
  std::vector<Object> pages = walk(doc, root);
  ASSERT_EQ(pages.size(), 3u);
  // Page 1: Rotate inherited through a reference, resolved one level.
  EXPECT_EQ(*entry(pages[0], "MediaBox"), numbers({0, 0, 612, 792}));
  // The root's CropBox is a reference to object 10; the inherited copy holds the array it points
  // to.
  EXPECT_EQ(*entry(pages[0], "CropBox"), numbers({0, 0, 300, 400}));
  EXPECT_TRUE(entry(pages[0], "Resources")->is_name("Mid"));
  EXPECT_EQ(rotate_of(pages[0]), 180);
  // Page 2: its own entries stay as stored, references included.
  EXPECT_EQ(*entry(pages[1], "MediaBox"), ref(10));
  EXPECT_EQ(*entry(pages[1], "Resources"), ref(12));
  EXPECT_EQ(rotate_of(pages[1]), 180);
  // Page 3 sees only the root's values.
  EXPECT_EQ(*entry(pages[2], "CropBox"), numbers({1, 2, 3, 4}));
  EXPECT_TRUE(entry(pages[2], "Resources")->is_name("Root"));
  EXPECT_EQ(rotate_of(pages[2]), 90);
  // Type is not inherited: page 3 keeps its four-letter Page, not the root's Pages.
  EXPECT_EQ(entry(pages[2], "Type")->as_name()->size(), 4u);

  // Values handed in by the caller act as inherited from above the root.
  std::vector<Object> from_caller;
  walk_page_tree(doc, page(7), std::nullopt, numbers({0, 0, 1, 1}), std::nullopt, integer(-90),
                 from_caller);
  ASSERT_EQ(from_caller.size(), 1u);
  EXPECT_EQ(*entry(from_caller[0], "MediaBox"), numbers({0, 0, 1, 1}));
  // The caller's -90 is normalised to 270 like a Rotate found in the tree, and with no CropBox
  // from the caller or the page none is added.
  EXPECT_EQ(rotate_of(from_caller[0]), 270);
  EXPECT_EQ(entry(from_caller[0], "CropBox"), nullptr);
}

TEST(WalkPageTree, RotateIsNormalised) {
  struct Case {
    Object rotate;
    int64_t want;
  };
  const int64_t min = std::numeric_limits<int64_t>::min();
  // Integers are taken modulo 360 into 0..359 and a result that is not a multiple of 90 becomes 0,
  // as 45 does; min + 278 leaves -8 + 278 = 270. Reals are first rounded half away from zero:
  // -89.5 gives -90, which is 270. Huge reals, NaN, infinity and names give 0.
  const Case cases[] = {
      {integer(0), 0},    {integer(90), 90},         {integer(-90), 270},
      {integer(450), 90}, {integer(45), 0},          {integer(-720), 0},
      {integer(min), 0},  {integer(min + 278), 270},  // min % 360 == -8
      {real(89.6), 90},   {real(-89.5), 270},         // halves away from zero
      {real(179.5), 180}, {real(1e300), 0},          {real(-1e300), 0},
      {real(kNaN), 0},    {real(kInf), 0},           {ref(3), 0},  // a reference in the page itself
      {name("R90"), 0},
  };
  parser::PdfDoc doc;
  // Object 3 holds 90, yet the page's own Rotate of ref(3) gives 0: a reference held by the page
  // itself is not resolved, while an inherited one is.
  doc.objects[{3, 0}] = integer(90);
  for (const Case& c : cases) {
    std::vector<Object> pages = walk(doc, page(1, {{"Rotate", c.rotate}}));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(rotate_of(pages[0]), c.want) << testing::PrintToString(c.rotate.value.index());
  }
  // Absent everywhere: the page gains Rotate 0.
  EXPECT_EQ(rotate_of(walk(doc, page(1))[0]), 0);
}

TEST(WalkPageTree, CyclesAndSharedNodesTerminate) {
  parser::PdfDoc doc;
  // 1 -> [2, 3, 3]; 2 -> [1 (ancestor), 2 (itself), 4]; 3 is a page listed twice
  // and is a page twice.
  doc.objects[{1, 0}] = pages_node({ref(2), ref(3), ref(3)});
  doc.objects[{2, 0}] = pages_node({ref(1), ref(2), ref(4)});
  doc.objects[{3, 0}] = page(3);
  doc.objects[{4, 0}] = page(4);
  // Node 2 skips node 1, its ancestor, and itself, then yields page 4. The root then yields page 3
  // once per listing: a page listed twice is kept twice, while a node already walked is not walked
  // again.
  EXPECT_EQ(ids(walk(doc, ref(1))), (std::vector<int64_t>{4, 3, 3}));

  // Each level lists the next one twice: walking every path would visit 2^60
  // leaves. Each intermediate node is walked once; the last one lists the page
  // twice.
  parser::PdfDoc dag;
  const uint32_t levels = 60;
  for (uint32_t i = 1; i <= levels; ++i) {
    dag.objects[{i, 0}] = pages_node({ref(i + 1), ref(i + 1)});
  }
  dag.objects[{levels + 1, 0}] = page(1);
  // At every level above the last, the second listing reaches a node already walked and adds
  // nothing. Only the last node's two references to the page both yield it.
  EXPECT_EQ(ids(walk(dag, ref(1))), (std::vector<int64_t>{1, 1}));
}

TEST(WalkPageTree, VeryDeepTreeNeedsNoCallStack) {
  parser::PdfDoc doc;
  const uint32_t depth = 200000;
  doc.objects[{1, 0}] = pages_node({ref(2)}, {{"MediaBox", numbers({0, 0, 10, 20})}});
  // Nodes 2 to 200,000 each have one kid, so the page sits below 200,000 Pages nodes, and the
  // root's MediaBox must reach it through all of them.
  for (uint32_t i = 2; i <= depth; ++i) doc.objects[{i, 0}] = pages_node({ref(i + 1)});
  doc.objects[{depth + 1, 0}] = page(1);
  std::vector<Object> pages = walk(doc, ref(1));
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(*entry(pages[0], "MediaBox"), numbers({0, 0, 10, 20}));
}

TEST(PageBox, CropBoxThenMediaBoxWithoutFallback) {
  parser::PdfDoc doc;
  doc.objects[{1, 0}] = numbers({10, 20, 110, 220});
  const Object media = numbers({0, 0, 612, 792});
  auto box = [&](std::vector<std::pair<std::string, Object>> entries) {
    // The effective box is the CropBox if present, else the MediaBox, each followed through one
    // reference.
    return effective_page_box_from_dict(doc, *dict(std::move(entries)).as_dict());
  };
  EXPECT_EQ(box({{"MediaBox", media}}), (Rect{0, 0, 612, 792}));
  EXPECT_EQ(box({{"MediaBox", media}, {"CropBox", ref(1)}}), (Rect{10, 20, 110, 220}));
  EXPECT_EQ(box({{"MediaBox", ref(1)}}), (Rect{10, 20, 110, 220}));
  // An unreadable CropBox does not fall back to the MediaBox.
  Array with_name{integer(0), integer(0), name("abc"), integer(100)};
  // A CropBox holding a name, or pointing at a missing object, gives no box even though the
  // MediaBox is readable.
  EXPECT_EQ(box({{"MediaBox", media}, {"CropBox", Object(with_name)}}), std::nullopt);
  EXPECT_EQ(box({{"MediaBox", media}, {"CropBox", ref(9)}}), std::nullopt);
  EXPECT_EQ(box({{"Type", name("Page")}}), std::nullopt);
  EXPECT_EQ(box({}), std::nullopt);
}

TEST(ParseRect, NumbersNormalisedOtherwiseNone) {
  // Corners come back ordered, so {612, 792, 0, 0} gives {0, 0, 612, 792}; entries past the fourth
  // are ignored.
  EXPECT_EQ(parse_rect(numbers({612, 792, 0, 0})), (Rect{0, 0, 612, 792}));
  EXPECT_EQ(parse_rect(numbers({0, 0, 612, 792, 5})), (Rect{0, 0, 612, 792}));
  EXPECT_EQ(parse_rect(kids({integer(1), real(2.5), integer(-3), integer(4)})),
            (Rect{-3, 2.5, 1, 4}));
  // A NaN edge takes the value of the other edge on its axis: x from NaN and 612 gives 612 for
  // both.
  EXPECT_EQ(parse_rect(numbers({kNaN, 0, 612, 792})), (Rect{612, 0, 612, 792}));
  EXPECT_EQ(parse_rect(numbers({0, 0, 612})), std::nullopt);
  EXPECT_EQ(parse_rect(kids({integer(0), integer(0), ref(1), integer(4)})), std::nullopt);
  EXPECT_EQ(parse_rect(integer(4)), std::nullopt);
}

TEST(PageGeometries, StackedDisplayHeightsAndNonFiniteBoxes) {
  parser::PdfDoc doc;
  const Object letter = numbers({0, 0, 612, 792});
  std::vector<Object> pages;
  walk_page_tree(doc,
                 pages_node({page(1), page(2, {{"Rotate", integer(90)}}), page(3),
                             page(4, {{"MediaBox", numbers({0, 0, kInf, 792})}}),
                             page(5, {{"MediaBox", numbers({kNaN, kNaN, kNaN, kNaN})}}),
                             page(6, {{"MediaBox", numbers({-1e308, 0, 1e308, 10})}}),
                             page(7, {{"MediaBox", dict({})}}), page(8)}),
                 std::nullopt, letter, std::nullopt, std::nullopt, pages);
  // Offsets are running sums of display heights: page 1 adds 792, and page 2, turned 90 degrees,
  // adds its width 612, so page 3 starts at 792 + 612 = 1404 and page 4 at 1404 + 792 = 2196.
  std::vector<PageGeometry> g = page_geometries(doc, pages);
  ASSERT_EQ(g.size(), 8u);
  EXPECT_EQ(g[0].offset, 0);
  EXPECT_EQ(g[1].offset, 792);
  EXPECT_EQ(g[2].offset, 1404);
  EXPECT_EQ(g[1].display_width, 792);
  EXPECT_EQ(g[1].display_height, 612);
  EXPECT_EQ(g[1].rotation, 90);
  // Non-finite, overflowing and missing boxes give pages of size 0 that do
  // not disturb the pages after them.
  for (int i = 3; i <= 6; ++i) {
    EXPECT_EQ(g[i].display_width, 0) << i;
    EXPECT_EQ(g[i].display_height, 0) << i;
    EXPECT_EQ(g[i].box_min_x, 0) << i;
    EXPECT_EQ(g[i].offset, 2196) << i;
  }
  // Pages 4 to 7 add no height, so page 8 also starts at 2196; page 7's own unreadable MediaBox is
  // not replaced by the inherited letter box.
  EXPECT_EQ(g[7].offset, 2196);
  // Rectangle lists top, left, bottom, right: page 2 spans 792..1404 down and 0..792 across.
  EXPECT_EQ(page_rectangle(g[1]), (Rectangle{792, 0, 1404, 792}));
  // A character box on a page of size 0 collapses to a finite, empty box.
  Rectangle on_bad_page = document_rect(Rect{72, 700, 144, 712}, 3, g);
  EXPECT_EQ(on_bad_page, (Rectangle{2196, 0, 2196, 0}));

  // A rotation that is not a multiple of 90 is taken as 0, and without a box the height is 0 at
  // any rotation.
  PageGeometry odd = page_geometry(Rect{0, 0, 10, 20}, 45, 0);
  EXPECT_EQ(odd.rotation, 0);
  EXPECT_EQ(odd.display_height, 20);
  EXPECT_EQ(page_geometry(std::nullopt, 90, 5).display_height, 0);
}

TEST(DocumentRect, MapsIntoStackedDisplayedPages) {
  const PageGeometry first = page_geometry(Rect{0, 0, 612, 792}, 0, 0);
  auto at = [](int rotation, double offset, Rect box = {0, 0, 612, 792}) {
    return std::vector<PageGeometry>{page_geometry(Rect{0, 0, 612, 792}, 0, 0),
                                     page_geometry(box, rotation, offset)};
  };
  const Rect word{72, 700, 144, 712};  // x 72..144, y 700..712, y upwards
  struct Case {
    const char* what;
    Rect input;
    std::vector<PageGeometry> pages;
    Rectangle want;
  };
  // Unrotated trace: top is offset + height - y1 = 792 + 792 - 712 = 872, bottom 792 + 92 = 884,
  // and x stays as it is. At 90 degrees y runs across and x runs down: top 792 + 72 = 864, bottom
  // 936, left 700, right 712. Edges outside the page are clamped to it.
  const Case cases[] = {
      {"unrotated", word, at(0, 792), {872, 72, 884, 144}},
      {"swapped input edges", Rect{144, 712, 72, 700}, at(0, 792), {872, 72, 884, 144}},
      {"rotated 90", word, at(90, 792), {864, 700, 936, 712}},
      {"rotated 180", word, at(180, 792), {1492, 468, 1504, 540}},
      {"rotated 270", word, at(270, 792), {1260, 80, 1332, 92}},
      {"box origin is subtracted",
       Rect{172, 900, 244, 912},
       at(0, 792, Rect{100, 200, 712, 992}),
       {872, 72, 884, 144}},
      {"partly left of the page is cut", Rect{-10, 700, 50, 712}, at(0, 792), {872, 0, 884, 50}},
      {"wholly left of the page collapses", Rect{-50, 700, -10, 712}, at(0, 792), {872, 0, 884, 0}},
      {"above the page collapses onto its top",
       Rect{72, 800, 144, 900},
       at(0, 792),
       {792, 72, 792, 144}},
      {"one NaN edge loses", Rect{72, kNaN, 144, 712}, at(0, 792), {872, 72, 872, 144}},
      {"all NaN stays finite", Rect{kNaN, kNaN, kNaN, kNaN}, at(0, 792), {792, 612, 792, 612}},
      {"infinite box fills the page",
       Rect{-kInf, -kInf, kInf, kInf},
       at(90, 792),
       {792, 0, 1404, 792}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(document_rect(c.input, 1, c.pages), c.want) << c.what;
  }
  // Without geometry for the page the box's extents are given as they are.
  const std::vector<PageGeometry> one{first};
  // The edges are still put in order, but y is not flipped and no offset is added, so y 700..712
  // gives top 700 and bottom 712.
  EXPECT_EQ(document_rect(Rect{144, 712, 72, 700}, 1, one), (Rectangle{700, 72, 712, 144}));
  EXPECT_EQ(document_rect(word, std::numeric_limits<uint64_t>::max(), {}),
            (Rectangle{700, 72, 712, 144}));
}

}  // namespace
}  // namespace tressa::document
