/*
 * Collects the visible box of every image draw per page, merges collections made over separate
 * page ranges, and later decides which pages are dominated by images. record_large_image_draw
 * clips the image's unit square to the clip and the page box and stores it, capped per page.
 * merge_large_image_diagnostics moves another accumulator's draws in. find_large_image_pages
 * measures each page's coverage exactly with union_area, reads text blocks only to settle pages
 * between the two thresholds, and returns their indices. ensure_page keeps draws and page_rects
 * the same length.
 */
#include "text/diagnostics.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <utility>

#include "base/unicode_text.h"

namespace tressa::text {
namespace {

// An image fills the unit square of its CTM.
constexpr geometry::Rect kUnitSquare{0, 0, 1, 1};

// Negated comparisons make NaN edges count as empty, as do zero-width or zero-height boxes.
bool is_empty_box(const geometry::Rect& r) { return !(r.min_x < r.max_x) || !(r.min_y < r.max_y); }

// Disjoint inputs give an inverted box, so callers test the result with is_empty_box.
geometry::Rect intersect(const geometry::Rect& a, const geometry::Rect& b) {
  return geometry::Rect{std::fmax(a.min_x, b.min_x), std::fmax(a.min_y, b.min_y),
                        std::fmin(a.max_x, b.max_x), std::fmin(a.max_y, b.max_y)};
}

// fmax turns a negative or NaN side into 0, so an inverted box has area 0.
double area_of(const geometry::Rect& r) {
  return std::fmax(r.max_x - r.min_x, 0.0) * std::fmax(r.max_y - r.min_y, 0.0);
}

void ensure_page(LargeImageDiagnosticsAccumulator& acc, size_t page) {
  if (acc.draws.size() <= page) {
    acc.draws.resize(page + 1);
    acc.page_rects.resize(page + 1);
  }
}

struct Interval {
  double start, end;
  friend bool operator==(const Interval&, const Interval&) = default;
  // Orders by (start, end), so lower_bound in union_area lands on an equal interval when one is
  // active.
  friend bool operator<(const Interval& a, const Interval& b) {
    return a.start < b.start || (a.start == b.start && a.end < b.end);
  }
};

// Total length of the union of intervals sorted by start.
double union_length(const std::vector<Interval>& sorted) {
  // Merges overlapping runs as it goes: [0,2], [1,3], [5,6] give the run [0,3], then [5,6], for a
  // total of 4.
  if (sorted.empty()) return 0;
  double total = 0;
  Interval run = sorted.front();
  for (size_t i = 1; i < sorted.size(); ++i) {
    if (sorted[i].start <= run.end) {
      run.end = std::fmax(run.end, sorted[i].end);
    } else {
      total += run.end - run.start;
      run = sorted[i];
    }
  }
  return total + (run.end - run.start);
}

// Any character other than white space, a malformed sequence included.
bool has_visible_text(std::string_view text) {
  for (size_t pos = 0; pos < text.size();) {
    const base::DecodedChar d = base::decode_utf8_at(text, pos);
    if (!base::is_white_space(d.ch)) return true;
    pos = d.next;
  }
  return false;
}

}  // namespace

void record_large_image_draw(LargeImageDiagnosticsAccumulator* acc, uint64_t page_index,
                             const std::optional<geometry::Rect>& page_rect,
                             const std::optional<geometry::Rect>& clip,
                             const geometry::Matrix& ctm) {
  if (acc == nullptr || !page_rect) return;
  geometry::Rect box = geometry::transform_rect(ctm, kUnitSquare);
  // A degenerate CTM, such as a zero scale, is dropped before the accumulator grows.
  if (is_empty_box(box)) return;
  if (clip) box = intersect(box, *clip);
  box = intersect(box, *page_rect);
  // A page box of zero or NaN area is rejected here, so a stored page rect always has area.
  if (is_empty_box(box) || !(area_of(*page_rect) > 0)) return;
  ensure_page(*acc, page_index);
  // The page's first rect is kept; a later draw with another rect does not replace it.
  if (!acc->page_rects[page_index]) acc->page_rects[page_index] = *page_rect;
  std::vector<geometry::Rect>& draws = acc->draws[page_index];
  // Draws beyond the cap are dropped without notice.
  if (draws.size() < kMaxImageDrawsPerPage) draws.push_back(box);
}

void merge_large_image_diagnostics(LargeImageDiagnosticsAccumulator& into,
                                   LargeImageDiagnosticsAccumulator&& from) {
  // The page count is taken from the longer of from's two lists.
  const size_t pages = std::max(from.draws.size(), from.page_rects.size());
  if (pages == 0) return;
  ensure_page(into, pages - 1);
  for (size_t page = 0; page < pages; ++page) {
    if (!into.page_rects[page] && page < from.page_rects.size()) {
      into.page_rects[page] = from.page_rects[page];
    }
    if (page >= from.draws.size()) continue;
    std::vector<geometry::Rect>& dst = into.draws[page];
    std::vector<geometry::Rect>& src = from.draws[page];
    // An empty destination takes the source's list by move instead of copying it.
    if (dst.empty()) {
      dst = std::move(src);
    } else {
      // Appends only up to the cap: with 4000 draws stored and 200 incoming, room is 96 and 96 are
      // appended.
      const size_t room = kMaxImageDrawsPerPage - std::min(dst.size(), kMaxImageDrawsPerPage);
      dst.insert(dst.end(), src.begin(), src.begin() + std::min(room, src.size()));
    }
  }
  // from is reset to empty, leaving no moved-from lists behind.
  from = {};
}

// Sweeps over x. Each box opens its y interval at min_x and closes it at max_x, and each strip
// between consecutive x adds its width times the union length of the active intervals. For boxes
// [0,0,2,2] and [1,1,3,3], the strips give 1×2 + 1×3 + 1×2 = 7.
double union_area(std::span<const geometry::Rect> boxes) {
  struct Event {
    double x;
    bool opens;
    Interval y;
  };
  std::vector<Event> events;
  events.reserve(2 * boxes.size());
  for (const geometry::Rect& b : boxes) {
    if (is_empty_box(b)) continue;
    events.push_back(Event{b.min_x, true, Interval{b.min_y, b.max_y}});
    events.push_back(Event{b.max_x, false, Interval{b.min_y, b.max_y}});
  }
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
    return base::total_order_key(a.x) < base::total_order_key(b.x);
  });
  // The active y intervals, kept sorted by start.
  std::vector<Interval> active;
  double area = 0;
  size_t i = 0;
  while (i < events.size()) {
    const double x = events[i].x;
    const int64_t key = base::total_order_key(x);
    // All events at one x are applied before the next strip is measured.
    for (; i < events.size() && base::total_order_key(events[i].x) == key; ++i) {
      const Interval& y = events[i].y;
      auto at = std::lower_bound(active.begin(), active.end(), y);
      if (events[i].opens) {
        active.insert(at, y);
      } else if (at != active.end() && *at == y) {
        active.erase(at);
      }
    }
    // The last x group is followed by no strip and adds nothing.
    if (i < events.size()) area += (events[i].x - x) * union_length(active);
  }
  return std::fmax(area, 0.0);
}

namespace {

// Whether `page_starts` gives the block range of every page below `pages`
// within `blocks`.
bool fits(std::span<const size_t> page_starts, size_t pages, size_t blocks) {
  // Needs pages + 1 starts that never decrease and end within blocks, so every range indexes
  // validly.
  if (page_starts.size() <= pages) return false;
  for (size_t p = 0; p < pages; ++p) {
    if (page_starts[p] > page_starts[p + 1]) return false;
  }
  return page_starts[pages] <= blocks;
}

}  // namespace

std::vector<uint64_t> find_large_image_pages(const LargeImageDiagnosticsAccumulator& acc,
                                             std::span<const TextBlock> blocks,
                                             std::span<const size_t> page_starts) {
  // A page is large-image when its images cover half of it, or a hundredth
  // of it with three draws or more and no visible text. The text is looked
  // at only for the pages between the two thresholds.
  const size_t pages = std::min(acc.draws.size(), acc.page_rects.size());
  enum class Verdict : uint8_t { kNo, kYes, kUnlessText };
  std::vector<Verdict> verdicts(pages, Verdict::kNo);
  bool any_undecided = false;
  for (size_t page = 0; page < pages; ++page) {
    const std::vector<geometry::Rect>& draws = acc.draws[page];
    if (draws.empty() || !acc.page_rects[page]) continue;
    const double page_area = area_of(*acc.page_rects[page]);
    if (!(page_area > 0)) continue;
    // Example: a 600×800 page (480000) covered by 9600 gives 0.02, which is kUnlessText with three
    // or more draws and kNo with fewer.
    const double coverage = union_area(draws) / page_area;
    if (coverage >= 0.5) {
      verdicts[page] = Verdict::kYes;
    } else if (coverage >= 0.01 && draws.size() >= 3) {
      verdicts[page] = Verdict::kUnlessText;
      any_undecided = true;
    }
  }
  // Clears an undecided page once one of its blocks shows visible text; a page index outside the
  // range is ignored.
  auto see = [&](const TextBlock& block) {
    const uint64_t page = block.page_index;
    if (page < pages && verdicts[page] == Verdict::kUnlessText && has_visible_text(block.text)) {
      verdicts[page] = Verdict::kNo;
    }
  };
  if (any_undecided && fits(page_starts, pages, blocks.size())) {
    for (size_t page = 0; page < pages; ++page) {
      if (verdicts[page] != Verdict::kUnlessText) continue;
      for (size_t b = page_starts[page]; b < page_starts[page + 1]; ++b) see(blocks[b]);
    }
  } else if (any_undecided) {
    for (const TextBlock& block : blocks) see(block);
  }
  std::vector<uint64_t> result;
  for (size_t page = 0; page < pages; ++page) {
    // Reports kYes pages and kUnlessText pages that no text cleared, in ascending page order.
    if (verdicts[page] != Verdict::kNo) result.push_back(page);
  }
  return result;
}

}  // namespace tressa::text
