// Throughput of the per-glyph and per-page pieces of extraction: block
// accumulation, duplicate removal, the near-white visibility test with and
// without its fill grid, and the image-coverage sweep at its draw cap.
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "content/visibility.h"
#include "text/block_accumulator.h"
#include "text/diagnostics.h"

namespace {

using namespace tressa::base;
using namespace tressa::geometry;
using namespace tressa::text;
using namespace tressa::content;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Feeds five million synthetic glyphs through one accumulator and prints ns per glyph plus the
// block count. `collect` only reaches the constructor, so the two calls from main compare both
// settings on identical input.
void bench_accumulator(bool collect) {
  constexpr size_t kGlyphs = 5'000'000;
  BlockAccumulator acc(collect);
  const auto start = Clock::now();
  double x = 0, y = 0;
  for (size_t i = 0; i < kGlyphs; ++i) {
    // Every seventh glyph (i % 7 == 6) is a space. Of the rest, multiples of 3 give the non-ASCII
    // é and the others cycle through 'a'..'z'. For example, i = 3 gives é, i = 4 gives 'e' and i =
    // 6 gives a space.
    const char32_t ch = i % 7 == 6 ? U' ' : static_cast<char32_t>(i % 3 == 0 ? U'é' : 'a' + i % 26);
    // i / 100000 moves to the next page every 100000 glyphs, so the run spans pages 0 to 49. Each
    // box is 5 wide and 10 tall.
    acc.add_char(10, PageChar{i / 100000, Rect{x, y, x + 5, y + 10}, ch});
    x += 5;
    // x wraps once it passes 500, which puts 101 glyphs on a line (x = 0, 5, ..., 500). Lines are
    // 12 apart, leaving a 2-unit gap under the 10-tall boxes.
    if (x > 500) x = 0, y += 12;
  }
  // finish() falls inside the timed span, so any work deferred to it is counted in ns/glyph.
  PageText out = acc.finish();
  const double s = seconds_since(start);
  std::printf("accumulator (collect=%d): %.1f ns/glyph, %zu blocks\n", collect, s * 1e9 / kGlyphs,
              out.blocks.size());
}

// i % 900'000 makes blocks 900000 to 999999 repeat the rectangles of blocks 0 to 99999, giving
// exactly 100000 exact duplicates of "word" on page 0.
void bench_dedupe() {
  std::vector<TextBlock> blocks;
  for (size_t i = 0; i < 1'000'000; ++i) {
    const double v = static_cast<double>(i % 900'000);
    blocks.push_back(TextBlock{"word", 0, Rectangle{v, v, v + 1, v + 1}});
  }
  const auto start = Clock::now();
  BlockChars none;
  dedupe_exact_blocks_with_chars(blocks, none);
  // The kept count is read back from `blocks` after the call, so the vector is expected to be
  // changed in place.
  const size_t kept = blocks.size();
  std::printf("dedupe 1M blocks (100k duplicates): %.1f ms, %zu kept\n", seconds_since(start) * 1e3,
              kept);
}

void bench_visibility() {
  // A fixed seed gives the same fills and probe boxes on every run, so timings stay comparable.
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> pos(0, 600), size(1, 40);
  std::vector<PaintedFill> fills;
  for (int i = 0; i < 4096; ++i) {
    const double x = pos(rng), y = pos(rng);
    fills.push_back(PaintedFill{1.0, Rect{x, y, x + size(rng), y + size(rng)}});
  }
  auto start = Clock::now();
  PaintedFillIndexSlot slot;
  const PaintedFillIndex* index = ensure_painted_fill_index(fills, slot);
  std::printf("grid build over 4096 fills: %.2f ms\n", seconds_since(start) * 1e3);
  // Each fill here covers the whole 600 x 800 area, and the printed entry count shows how large
  // the index grows in that case.
  std::vector<PaintedFill> page_sized(4096, PaintedFill{1.0, Rect{0, 0, 600, 800}});
  start = Clock::now();
  auto worst = build_painted_fill_index(page_sized);
  std::printf("grid build over 4096 page-sized fills: %.2f ms (%zu entries)\n",
              seconds_since(start) * 1e3, worst->entries.size());
  TextState white;
  white.fill_color = Rgb{1, 1, 1};
  // The same fills and the same kind of probes are timed twice: once with the built index and once
  // with nullptr.
  for (const PaintedFillIndex* with : {index, static_cast<const PaintedFillIndex*>(nullptr)}) {
    start = Clock::now();
    size_t visible = 0;
    for (int i = 0; i < 200'000; ++i) {
      const double x = pos(rng), y = pos(rng);
      visible += text_is_visible_at_bbox(white, Rect{x, y, x + 5, y + 10}, fills, with);
    }
    std::printf("near-white test, 4096 white fills, %s: %.0f ns/glyph (%zu visible)\n",
                with ? "grid" : "linear", seconds_since(start) * 1e9 / 200'000, visible);
  }
}

void bench_union_area() {
  std::vector<Rect> draws;
  for (size_t i = 0; i < kMaxImageDrawsPerPage; ++i) {
    const double d = static_cast<double>(i);
    // Each rectangle shrinks by 1 horizontally and 0.1 vertically per step, so every draw overlaps
    // all the others.
    draws.push_back(Rect{d, d * 0.1, 10000 - d, 10000 - d * 0.1});  // all overlap
  }
  const auto start = Clock::now();
  const double area = union_area(draws);
  std::printf("union area of %zu nested draws: %.1f ms (area %.0f)\n", draws.size(),
              seconds_since(start) * 1e3, area);
}

}  // namespace

int main() {
  bench_accumulator(false);
  bench_accumulator(true);
  bench_dedupe();
  bench_visibility();
  bench_union_area();
}
