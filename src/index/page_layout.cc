#include "index/page_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <compare>
#include <iterator>
#include <optional>
#include <utility>

namespace tressa::index {
namespace {

struct LineState {
  LineCluster cluster;
  LowerMedianTracker heights;
  double band_ymin = 0;  // the first member's y-range, never updated
  double band_ymax = 0;
};

struct Candidate {
  size_t line = 0;
  double ratio = 0;
  double distance = 0;
};

// The best line among `active` for record `r`: highest overlap ratio, then
// smallest distance between band top and record top, then earliest line.
std::optional<size_t> best_line(const std::vector<LineState>& lines,
                                const std::vector<size_t>& active, const LineRecord& r) {
  std::optional<Candidate> best;
  for (size_t li : active) {
    const LineState& line = lines[li];
    const double overlap = base::max_num(
        base::min_num(line.band_ymax, r.ymax) - base::max_num(line.band_ymin, r.ymin), 0.0);
    if (!(overlap > 0)) continue;
    const double ratio = overlap / r.height;
    if (!(ratio >= 0.8)) continue;
    if (line.heights.median() > 1.5 * r.height) continue;
    const double distance = std::fabs(line.band_ymin - r.ymin);
    if (!best || ratio > best->ratio || (ratio == best->ratio && distance < best->distance)) {
      best = Candidate{li, ratio, distance};
    }
  }
  if (!best) return std::nullopt;
  return best->line;
}

void join_line(LineState& line, const LineRecord& r) {
  line.cluster.members.push_back(r.block);
  if (base::total_less(r.ymin, line.cluster.corner_ymin)) line.cluster.corner_ymin = r.ymin;
  if (base::total_less(r.xmin, line.cluster.corner_xmin)) line.cluster.corner_xmin = r.xmin;
  line.heights.insert(r.height);
}

LineState open_line(const LineRecord& r) {
  LineState line;
  line.cluster.members.push_back(r.block);
  line.cluster.corner_ymin = r.ymin;
  line.cluster.corner_xmin = r.xmin;
  line.heights.insert(r.height);
  line.band_ymin = r.ymin;
  line.band_ymax = r.ymax;
  return line;
}

bool record_less(const LineRecord& a, const LineRecord& b) {
  if (auto c = base::total_cmp(a.ymin, b.ymin); c != 0) return c < 0;
  if (auto c = base::total_cmp(a.xmin, b.xmin); c != 0) return c < 0;
  if (auto c = base::total_cmp(a.xmax, b.xmax); c != 0) return c < 0;
  return a.block < b.block;
}

// Reading order inside a line: (left, top, right, member), on the rectangle
// `rect_of` gives for a member.
template <class RectOf>
void sort_line_members(std::vector<size_t>& members, RectOf rect_of) {
  std::sort(members.begin(), members.end(), [&](size_t a, size_t b) {
    const geometry::Rectangle& ra = rect_of(a);
    const geometry::Rectangle& rb = rect_of(b);
    if (auto c = base::total_cmp(ra.left, rb.left); c != 0) return c < 0;
    if (auto c = base::total_cmp(ra.top, rb.top); c != 0) return c < 0;
    if (auto c = base::total_cmp(ra.right, rb.right); c != 0) return c < 0;
    return a < b;
  });
}

// Members are positions in `page_blocks`.
void write_page_text(const std::vector<LineCluster>& lines, std::span<const size_t> page_blocks,
                     std::span<const text::TextBlock> blocks, RegexPageIndex& page) {
  for (size_t li = 0; li < lines.size(); ++li) {
    if (li > 0) page.text.push_back('\n');
    const std::vector<size_t>& members = lines[li].members;
    for (size_t mi = 0; mi < members.size(); ++mi) {
      if (mi > 0) page.text.push_back(' ');
      const size_t block = page_blocks[members[mi]];
      const std::string& t = blocks[block].text;
      if (t.empty()) continue;
      page.spans.push_back(TextSpan{page.text.size(), page.text.size() + t.size(), block});
      page.text.append(t);
    }
  }
}

// The lines of the blocks at `positions` (all of one direction), in reading
// order, appended to `lines`.
void add_lines(std::span<const size_t> positions, std::span<const geometry::Rectangle> rects,
               std::vector<LineCluster>& lines) {
  std::vector<LineRecord> records;
  records.reserve(positions.size());
  for (size_t pos : positions) records.push_back(make_line_record(pos, rects[pos]));
  std::sort(records.begin(), records.end(), record_less);
  std::vector<LineCluster> found = cluster_block_indices_into_lines(records);
  for (LineCluster& line : found) {
    sort_line_members(line.members,
                      [&](size_t p) -> const geometry::Rectangle& { return rects[p]; });
  }
  std::stable_sort(found.begin(), found.end(), [](const LineCluster& a, const LineCluster& b) {
    if (auto c = base::total_cmp(a.corner_ymin, b.corner_ymin); c != 0) return c < 0;
    return base::total_less(a.corner_xmin, b.corner_xmin);
  });
  if (lines.empty()) {
    lines = std::move(found);
  } else {
    std::move(found.begin(), found.end(), std::back_inserter(lines));
  }
}

// Left-to-right blocks are laid out on their own rectangles. Blocks of each
// other direction are laid out apart, on their extents turned into the frame
// in which they read left to right, so that their lines (columns of
// vertical text, upside-down lines) follow the displayed page; their lines
// come after the left-to-right ones, in the order of the directions.
RegexPageIndex build_page(uint64_t page_index, std::span<const size_t> page_blocks,
                          std::span<const text::TextBlock> blocks) {
  const size_t n = page_blocks.size();
  std::vector<geometry::Rectangle> rects(n);
  std::array<std::vector<size_t>, 4> by_direction;
  size_t text_bytes = 0;
  for (size_t pos = 0; pos < n; ++pos) {
    const text::TextBlock& block = blocks[page_blocks[pos]];
    if (block.direction == text::TextDirection::kLeftToRight) {
      rects[pos] = block.rect;
    } else {
      const geometry::Rect f = text::extents_in_reading_frame(block.rect, block.direction);
      rects[pos] = geometry::Rectangle{f.min_y, f.min_x, f.max_y, f.max_x};
    }
    by_direction[static_cast<size_t>(block.direction) & 3].push_back(pos);
    text_bytes += block.text.size() + 1;
  }
  std::vector<LineCluster> lines;
  for (const std::vector<size_t>& positions : by_direction) {
    if (!positions.empty()) add_lines(positions, rects, lines);
  }
  RegexPageIndex page;
  page.page_index = page_index;
  page.text.reserve(text_bytes);
  page.spans.reserve(n);
  write_page_text(lines, page_blocks, blocks, page);
  return page;
}

}  // namespace

void LowerMedianTracker::insert(double value) {
  if (lower_.empty() || !base::total_less(lower_.top(), value)) {
    lower_.push(value);
  } else {
    upper_.push(value);
  }
  while (upper_.size() > lower_.size()) {
    lower_.push(upper_.top());
    upper_.pop();
  }
  while (lower_.size() > upper_.size() + 1) {
    upper_.push(lower_.top());
    lower_.pop();
  }
}

LineRecord make_line_record(size_t block, const geometry::Rectangle& rect) {
  LineRecord r;
  r.block = block;
  r.ymin = base::min_num(rect.top, rect.bottom);
  r.ymax = base::max_num(rect.top, rect.bottom);
  r.xmin = base::min_num(rect.left, rect.right);
  r.xmax = base::max_num(rect.left, rect.right);
  r.height = std::fabs(r.ymax - r.ymin);
  return r;
}

std::vector<LineCluster> cluster_block_indices_into_lines(std::span<const LineRecord> records) {
  std::vector<LineState> lines;
  // Lines that can still take a record. A line opened by a record without
  // positive height never overlaps anything; a line whose band ends at or
  // above the current record's top cannot overlap it or any later record,
  // since records come in increasing ymin.
  std::vector<size_t> active;
  for (const LineRecord& r : records) {
    std::optional<size_t> chosen;
    const bool positive_height = r.height > 0;
    if (positive_height) {
      std::erase_if(active, [&](size_t li) { return lines[li].band_ymax <= r.ymin; });
      chosen = best_line(lines, active, r);
    }
    if (chosen) {
      join_line(lines[*chosen], r);
      continue;
    }
    if (positive_height) active.push_back(lines.size());
    lines.push_back(open_line(r));
  }
  std::vector<LineCluster> clusters;
  clusters.reserve(lines.size());
  for (LineState& line : lines) clusters.push_back(std::move(line.cluster));
  return clusters;
}

std::vector<LineCluster> page_lines(std::span<const text::TextBlock> blocks,
                                    std::span<const size_t> page_blocks) {
  std::vector<LineRecord> records;
  records.reserve(page_blocks.size());
  for (size_t b : page_blocks) records.push_back(make_line_record(b, blocks[b].rect));
  std::sort(records.begin(), records.end(), record_less);
  std::vector<LineCluster> lines = cluster_block_indices_into_lines(records);
  for (LineCluster& line : lines) {
    sort_line_members(line.members,
                      [&](size_t b) -> const geometry::Rectangle& { return blocks[b].rect; });
  }
  std::stable_sort(lines.begin(), lines.end(), [](const LineCluster& a, const LineCluster& b) {
    if (auto c = base::total_cmp(a.corner_ymin, b.corner_ymin); c != 0) return c < 0;
    return base::total_less(a.corner_xmin, b.corner_xmin);
  });
  return lines;
}

RegexSearchIndex build_regex_index(std::span<const text::TextBlock> blocks) {
  std::vector<size_t> order(blocks.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return blocks[a].page_index < blocks[b].page_index; });
  RegexSearchIndex index;
  for (size_t start = 0; start < order.size();) {
    const uint64_t page = blocks[order[start]].page_index;
    size_t end = start;
    while (end < order.size() && blocks[order[end]].page_index == page) ++end;
    index.pages.push_back(
        build_page(page, std::span<const size_t>(order).subspan(start, end - start), blocks));
    start = end;
  }
  return index;
}

}  // namespace tressa::index
