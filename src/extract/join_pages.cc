#include "extract/join_pages.h"

#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/parallel_invoke.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "base/memory_release.h"
#include "text/block_accumulator.h"

namespace tressa::extract {

JoinedPages join_pages(std::vector<PageExtraction> pages, bool parallel) {
  JoinedPages raw;
  std::vector<size_t>& starts = raw.page_starts;
  starts.assign(pages.size() + 1, 0);
  for (size_t i = 0; i < pages.size(); ++i) starts[i + 1] = starts[i] + pages[i].blocks.size();
  const size_t blocks = starts.back();
  const bool release = blocks >= base::kReleaseMemoryItems;
  // Handing memory back is serial work, dearer while other threads run. A
  // parallel join stays below the peak the pages' work reached when it
  // hands memory back once half the blocks have moved; a serial one needs
  // every quarter.
  const size_t releases = parallel ? 2 : 4;
  if (release) base::release_free_memory();
  raw.blocks.reserve(blocks);
  std::vector<std::vector<uint32_t>> styles(pages.size());
  if (!pages.empty()) {
    raw.large_images.page_rects.resize(pages.size());
    raw.large_images.draws.resize(pages.size());
  }
  // Where page i's blocks go; the list holds them by the time they move.
  text::TextBlock* const slots = raw.blocks.data();
  auto move_page = [&](size_t i) {
    PageExtraction& page = pages[i];
    text::BlockChars no_chars;
    text::remap_block_styles(styles[i], page.blocks, page.chars ? *page.chars : no_chars);
    std::move(page.blocks.begin(), page.blocks.end(), slots + starts[i]);
    page.blocks = {};
    page.styles = {};
    if (page.large_images) {
      raw.large_images.page_rects[i] = page.large_images->page_rect;
      raw.large_images.draws[i] = std::move(page.large_images->draws);
      page.large_images.reset();
    }
  };
  // The parts, as the page each one ends before. The first is small: it is
  // prepared before anything can move.
  std::vector<size_t> part_ends;
  const size_t share = std::max<size_t>(blocks / 8, 1);
  for (size_t first = 0; first < pages.size();) {
    const size_t part_share = first == 0 ? std::max<size_t>(share / 8, 1) : share;
    size_t last = first + 1;
    while (last < pages.size() && starts[last] - starts[first] < part_share) ++last;
    part_ends.push_back(last);
    first = last;
  }
  // Makes room for a part's blocks and merges its pages' styles.
  auto prepare_part = [&](size_t part) {
    if (part >= part_ends.size()) return;
    raw.blocks.resize(starts[part_ends[part]]);  // reserved
    for (size_t i = part == 0 ? 0 : part_ends[part - 1]; i < part_ends[part]; ++i) {
      styles[i] = text::merge_style_table(raw.styles, pages[i].styles);
    }
  };
  auto move_part = [&](size_t part) {
    const size_t first = part == 0 ? 0 : part_ends[part - 1];
    if (parallel) {
      tbb::parallel_for(first, part_ends[part], move_page);
    } else {
      for (size_t i = first; i < part_ends[part]; ++i) move_page(i);
    }
  };
  prepare_part(0);
  for (size_t part = 0; part < part_ends.size(); ++part) {
    if (parallel) {
      tbb::parallel_invoke([&] { move_part(part); }, [&] { prepare_part(part + 1); });
    } else {
      move_part(part);
      prepare_part(part + 1);
    }
    const size_t first = part == 0 ? 0 : part_ends[part - 1];
    for (size_t i = first; i < part_ends[part]; ++i) {
      if (pages[i].chars) raw.chars.append(std::move(*pages[i].chars));
      pages[i] = PageExtraction{};
    }
    const size_t moved = starts[part_ends[part]];
    const size_t before = part == 0 ? 0 : starts[part_ends[part - 1]];
    if (release &&
        (moved * releases / blocks > before * releases / blocks || part + 1 == part_ends.size())) {
      base::release_free_memory();
    }
  }
  return raw;
}

}  // namespace tressa::extract
