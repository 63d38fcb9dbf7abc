#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "text/diagnostics.h"

namespace tressa::text {
using namespace tressa::base;
using namespace tressa::geometry;
namespace {

constexpr Rect kPage{0, 0, 100, 200};

// The CTM that maps the unit square onto `r`.
Matrix onto(const Rect& r) {
  return Matrix{r.max_x - r.min_x, 0, 0, r.max_y - r.min_y, r.min_x, r.min_y};
}

TextBlock text_on(uint64_t page, std::string text = "word") {
  return TextBlock{std::move(text), page, Rectangle{1, 1, 2, 2}};
}

std::vector<uint64_t> large_pages(const std::vector<Rect>& images, bool with_text) {
  LargeImageDiagnosticsAccumulator acc;
  for (const Rect& r : images) record_large_image_draw(&acc, 0, kPage, std::nullopt, onto(r));
  std::vector<TextBlock> blocks;
  if (with_text) blocks.push_back(text_on(0));
  return find_large_image_pages(acc, blocks);
}

using Pages = std::vector<uint64_t>;

TEST(LargeImagePages, CoverageThresholds) {
  EXPECT_EQ(large_pages({kPage}, true), Pages{0});
  EXPECT_EQ(large_pages({{0, 0, 100, 80}}, true), Pages{});    // 40 %
  EXPECT_EQ(large_pages({{0, 0, 100, 100}}, true), Pages{0});  // exactly half
  // Two draws over the same half overlap completely: still one half.
  EXPECT_EQ(large_pages({{0, 0, 100, 90}, {0, 0, 100, 90}}, true), Pages{});
  // An image-only page with 3 small draws covering 2 % together counts.
  const std::vector<Rect> small = {{0, 0, 10, 14}, {20, 0, 30, 14}, {40, 0, 50, 14}};
  EXPECT_EQ(large_pages(small, false), Pages{0});
  EXPECT_EQ(large_pages({small[0], small[1]}, false), Pages{});
  EXPECT_EQ(large_pages(small, true), Pages{});
  // A blank block does not make a text page.
  LargeImageDiagnosticsAccumulator acc;
  for (const Rect& r : small) record_large_image_draw(&acc, 0, kPage, std::nullopt, onto(r));
  const std::vector<TextBlock> blank = {text_on(0, " \u00A0"), text_on(1)};
  EXPECT_EQ(find_large_image_pages(acc, blank), Pages{0});
}

// With the pages' block ranges only the undecided pages' blocks are looked
// at; the answer is the same as a scan of every block, and ranges that do not
// fit the blocks are not trusted.
TEST(LargeImagePages, PageRangesGiveTheSameAnswer) {
  const std::vector<Rect> small = {{0, 0, 10, 14}, {20, 0, 30, 14}, {40, 0, 50, 14}};
  LargeImageDiagnosticsAccumulator acc;
  // Pages 0-2 have three small draws, page 3 a full-page image, page 4 none.
  for (uint64_t page = 0; page < 3; ++page) {
    for (const Rect& r : small) record_large_image_draw(&acc, page, kPage, std::nullopt, onto(r));
  }
  record_large_image_draw(&acc, 3, kPage, std::nullopt, onto(kPage));
  record_large_image_draw(&acc, 4, kPage, std::nullopt, onto({0, 0, 1, 1}));
  // Page 0 has text, page 1 only a blank block, page 2 no block, page 3 text.
  const std::vector<TextBlock> blocks = {text_on(0, " "), text_on(0), text_on(1, " "), text_on(3),
                                         text_on(4)};
  const std::vector<size_t> starts = {0, 2, 3, 3, 4, 5};
  const Pages expected = {1, 2, 3};
  EXPECT_EQ(find_large_image_pages(acc, blocks), expected);
  EXPECT_EQ(find_large_image_pages(acc, blocks, starts), expected);
  const std::vector<std::vector<size_t>> unfit = {
      {0, 2, 3},           // too few pages
      {0, 2, 1, 3, 4, 5},  // not ascending
      {0, 2, 3, 3, 4, 9},  // past the blocks
  };
  for (const std::vector<size_t>& bad : unfit) {
    EXPECT_EQ(find_large_image_pages(acc, blocks, bad), expected);
  }
}

TEST(LargeImagePages, RecordingKeepsOnlyTheVisiblePart) {
  LargeImageDiagnosticsAccumulator acc;
  const Rect clip{0, 0, 50, 200};
  record_large_image_draw(&acc, 2, kPage, clip, onto({-50, -50, 150, 250}));
  record_large_image_draw(&acc, 2, kPage, std::nullopt, onto({300, 0, 400, 100}));     // off page
  record_large_image_draw(&acc, 2, kPage, Rect{60, 0, 70, 10}, onto({0, 0, 50, 50}));  // clipped
  record_large_image_draw(&acc, 2, kPage, Rect{10, 10, 5, 5}, onto({0, 0, 50, 50}));   // empty clip
  record_large_image_draw(&acc, 2, kPage, std::nullopt, Matrix{0, 0, 0, 0, 5, 5});     // degenerate
  record_large_image_draw(&acc, 2, std::nullopt, std::nullopt, onto(kPage));       // no page box
  record_large_image_draw(&acc, 2, Rect{0, 0, 0, 10}, std::nullopt, onto(kPage));  // zero page
  record_large_image_draw(nullptr, 2, kPage, std::nullopt, onto(kPage));
  ASSERT_EQ(acc.draws.size(), 3u);
  ASSERT_EQ(acc.page_rects.size(), 3u);
  EXPECT_FALSE(acc.page_rects[0]);
  EXPECT_TRUE(acc.draws[0].empty());
  ASSERT_EQ(acc.draws[2].size(), 1u);
  const Rect& r = acc.draws[2][0];
  EXPECT_EQ(r.min_x, 0);
  EXPECT_EQ(r.min_y, 0);
  EXPECT_EQ(r.max_x, 50);
  EXPECT_EQ(r.max_y, 200);
  // A rotated and mirrored image gives the box of its corners.
  record_large_image_draw(&acc, 2, kPage, std::nullopt, Matrix{0, -30, 20, 0, 10, 40});
  const Rect& turned = acc.draws[2].back();
  EXPECT_EQ(turned.min_x, 10);
  EXPECT_EQ(turned.max_x, 30);
  EXPECT_EQ(turned.min_y, 10);
  EXPECT_EQ(turned.max_y, 40);
}

TEST(LargeImagePages, DrawsPerPageAreCapped) {
  LargeImageDiagnosticsAccumulator acc;
  for (size_t i = 0; i < kMaxImageDrawsPerPage + 10; ++i) {
    record_large_image_draw(&acc, 0, kPage, std::nullopt, onto({0, 0, 1, 1}));
  }
  EXPECT_EQ(acc.draws[0].size(), kMaxImageDrawsPerPage);
  LargeImageDiagnosticsAccumulator more = acc;
  merge_large_image_diagnostics(acc, std::move(more));
  EXPECT_EQ(acc.draws[0].size(), kMaxImageDrawsPerPage);
}

TEST(LargeImagePages, MergeKeepsFirstPageRectAndAppendsDraws) {
  LargeImageDiagnosticsAccumulator a, b, c;
  record_large_image_draw(&a, 0, kPage, std::nullopt, onto({0, 0, 10, 10}));
  record_large_image_draw(&b, 0, Rect{0, 0, 50, 50}, std::nullopt, onto({0, 0, 20, 20}));
  record_large_image_draw(&b, 3, kPage, std::nullopt, onto({0, 0, 30, 30}));
  LargeImageDiagnosticsAccumulator merged;
  merge_large_image_diagnostics(merged, std::move(a));
  merge_large_image_diagnostics(merged, std::move(b));
  merge_large_image_diagnostics(merged, std::move(c));
  ASSERT_EQ(merged.draws.size(), 4u);
  ASSERT_EQ(merged.page_rects.size(), 4u);
  EXPECT_EQ(merged.page_rects[0]->max_y, 200);
  ASSERT_EQ(merged.draws[0].size(), 2u);
  EXPECT_EQ(merged.draws[0][0].max_x, 10);
  EXPECT_EQ(merged.draws[0][1].max_x, 20);
  EXPECT_EQ(merged.draws[3].size(), 1u);
  EXPECT_FALSE(merged.page_rects[1]);
}

TEST(UnionArea, ExactSweep) {
  const struct {
    std::vector<Rect> boxes;
    double area;
  } cases[] = {
      {{}, 0},
      {{{0, 0, 10, 10}}, 100},
      {{{0, 0, 10, 10}, {20, 0, 30, 10}}, 200},             // disjoint
      {{{0, 0, 10, 10}, {2, 2, 5, 5}}, 100},                // nested
      {{{0, 0, 10, 10}, {5, 5, 15, 15}}, 175},              // overlapping corner
      {{{0, 0, 10, 10}, {10, 0, 20, 10}}, 200},             // touching
      {{{0, 0, 10, 2}, {0, 4, 10, 6}, {0, 1, 10, 5}}, 60},  // y runs merging
      {{{0, 0, 10, 10}, {0, 0, 10, 10}, {0, 0, 10, 10}}, 100},
      {{{0, 0, 0, 10}, {5, 5, 1, 1}}, 0},  // empty boxes
      {{{-0.0, 0, 10, 10}, {0.0, 0, 10, 10}}, 100},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(union_area(c.boxes), c.area) << c.boxes.size();
}

TEST(UnionArea, ManyStripesStayExact) {
  // 1000 thin vertical stripes with gaps, all crossing one wide band.
  std::vector<Rect> boxes;
  for (int i = 0; i < 1000; ++i) boxes.push_back(Rect{2.0 * i, 0, 2.0 * i + 1, 100});
  boxes.push_back(Rect{0, 40, 2000, 60});
  EXPECT_DOUBLE_EQ(union_area(boxes), 1000 * 100 + 1000 * 20);
}

}  // namespace
}  // namespace tressa::text
