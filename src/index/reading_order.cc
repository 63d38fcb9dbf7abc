#include "index/reading_order.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

namespace tressa::index {
namespace {

// A run of a line's blocks without a gap of the gutter width inside:
// members [first, last) of the line, x from xmin to xmax.
struct Segment {
  size_t first = 0;
  size_t last = 0;
  double xmin = 0;
  double xmax = 0;
  double ymin = 0;
  double ymax = 0;
  size_t chars = 0;  // code points of the members' texts
  bool measured() const { return std::isfinite(xmin) && std::isfinite(xmax); }
  double height() const { return ymax - ymin; }
};

// Which columns a segment lies in, given the gutter middles: the number of
// middles left of its left and of its right edge.
struct SlotRange {
  size_t lo = 0;
  size_t hi = 0;
};

size_t code_points(std::string_view utf8) {
  return static_cast<size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

bool finite_extent(const LineRecord& r) {
  return std::isfinite(r.xmin) && std::isfinite(r.xmax) && std::isfinite(r.ymin) &&
         std::isfinite(r.ymax);
}

// The median height of the page's blocks of positive finite height, or
// nullopt when there are none.
std::optional<double> median_block_height(std::span<const text::TextBlock> blocks,
                                          std::span<const LineCluster> lines) {
  std::vector<double> heights;
  for (const LineCluster& line : lines) {
    for (size_t b : line.members) {
      const LineRecord r = make_line_record(b, blocks[b].rect);
      if (finite_extent(r) && r.height > 0) heights.push_back(r.height);
    }
  }
  if (heights.empty()) return std::nullopt;
  auto mid = heights.begin() + static_cast<std::ptrdiff_t>(heights.size() / 2);
  std::nth_element(heights.begin(), mid, heights.end());
  return *mid;
}

// The segments of one line, whose members are in left-to-right order. A
// block without finite extents joins the segment in progress.
std::vector<Segment> line_segments(std::span<const text::TextBlock> blocks, const LineCluster& line,
                                   double min_gap) {
  std::vector<Segment> segments;
  std::optional<Segment> open;
  for (size_t m = 0; m < line.members.size(); ++m) {
    const LineRecord r = make_line_record(line.members[m], blocks[line.members[m]].rect);
    const size_t chars = code_points(blocks[line.members[m]].text);
    if (!finite_extent(r)) {
      if (!open) open = Segment{m, m, NAN, NAN, NAN, NAN, 0};
      open->last = m + 1;
      open->chars += chars;
      continue;
    }
    if (open && open->measured() && r.xmin - open->xmax >= min_gap) {
      segments.push_back(*open);
      open.reset();
    }
    if (!open || !open->measured()) {
      const size_t first = open ? open->first : m;
      const size_t before = open ? open->chars : 0;
      open = Segment{first, m, r.xmin, r.xmax, r.ymin, r.ymax, before};
    }
    open->chars += chars;
    open->xmax = std::max(open->xmax, r.xmax);
    open->ymin = std::min(open->ymin, r.ymin);
    open->ymax = std::max(open->ymax, r.ymax);
    open->last = m + 1;
  }
  if (open) segments.push_back(*open);
  return segments;
}

std::vector<std::vector<Segment>> all_segments(std::span<const text::TextBlock> blocks,
                                               std::span<const LineCluster> lines, double min_gap) {
  std::vector<std::vector<Segment>> out;
  out.reserve(lines.size());
  for (const LineCluster& line : lines) out.push_back(line_segments(blocks, line, min_gap));
  return out;
}

SlotRange slot_range(const Segment& s, std::span<const double> middles) {
  auto count_left_of = [&](double x) {
    if (std::isnan(x)) return size_t{0};
    return static_cast<size_t>(std::lower_bound(middles.begin(), middles.end(), x) -
                               middles.begin());
  };
  return SlotRange{count_left_of(s.xmin), count_left_of(s.xmax)};
}

// The measured segments' heights by their x-edges, for the height of text
// lying left of, right of and across an x position.
class EdgeHeights {
 public:
  explicit EdgeHeights(const std::vector<std::vector<Segment>>& segments) {
    std::vector<std::pair<double, double>> starts;
    std::vector<std::pair<double, double>> ends;
    for (const std::vector<Segment>& line : segments) {
      for (const Segment& s : line) {
        if (!s.measured()) continue;
        starts.emplace_back(s.xmin, s.height());
        ends.emplace_back(s.xmax, s.height());
      }
    }
    std::sort(starts.begin(), starts.end());
    std::sort(ends.begin(), ends.end());
    split(starts, starts_, start_heights_);
    split(ends, ends_, end_heights_);
  }

  size_t count() const { return starts_.size(); }
  double total_height() const { return end_heights_.back(); }
  // Segments ending at or before x, and their summed height.
  size_t count_left_of(double x) const { return ends_upto(x); }
  double height_left_of(double x) const { return end_heights_[ends_upto(x)]; }
  // Segments starting at or after x, and their summed height.
  size_t count_right_of(double x) const { return count() - starts_before(x); }
  double height_right_of(double x) const {
    return start_heights_.back() - start_heights_[starts_before(x)];
  }
  double height_across(double x) const {
    return std::max(0.0, total_height() - height_left_of(x) - height_right_of(x));
  }
  // Every edge once, ascending.
  std::vector<double> edges() const {
    std::vector<double> all = starts_;
    all.insert(all.end(), ends_.begin(), ends_.end());
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
  }

 private:
  // Sorted edges and the prefix sums of their heights (one more entry).
  static void split(const std::vector<std::pair<double, double>>& sorted,
                    std::vector<double>& edges, std::vector<double>& prefix) {
    prefix.assign(1, 0.0);
    for (const auto& [x, h] : sorted) {
      edges.push_back(x);
      prefix.push_back(prefix.back() + h);
    }
  }
  size_t ends_upto(double x) const {
    return static_cast<size_t>(std::upper_bound(ends_.begin(), ends_.end(), x) - ends_.begin());
  }
  size_t starts_before(double x) const {
    return static_cast<size_t>(std::lower_bound(starts_.begin(), starts_.end(), x) -
                               starts_.begin());
  }

  std::vector<double> starts_;
  std::vector<double> start_heights_;
  std::vector<double> ends_;
  std::vector<double> end_heights_;
};

// The height of the union of vertical extents (ymin, ymax).
double union_height(std::vector<std::pair<double, double>>& spans) {
  std::sort(spans.begin(), spans.end());
  double height = 0;
  std::optional<std::pair<double, double>> open;
  for (const auto& span : spans) {
    if (open && span.first <= open->second) {
      open->second = std::max(open->second, span.second);
      continue;
    }
    if (open) height += open->second - open->first;
    open = span;
  }
  if (open) height += open->second - open->first;
  return height;
}

void add_extents(const std::vector<Segment>& line, std::vector<std::pair<double, double>>& spans) {
  for (const Segment& s : line) {
    if (s.measured() && s.height() > 0) spans.emplace_back(s.ymin, s.ymax);
  }
}

// The page's text height: the union of the segments' vertical extents.
double text_height(const std::vector<std::vector<Segment>>& segments) {
  std::vector<std::pair<double, double>> spans;
  for (const std::vector<Segment>& line : segments) add_extents(line, spans);
  return union_height(spans);
}

bool crosses(const std::vector<Segment>& line, double x) {
  return std::any_of(line.begin(), line.end(),
                     [&](const Segment& s) { return s.xmin < x && x < s.xmax; });
}

// The text height of the tallest run of consecutive lines that do not cross
// x: the columns a gutter at x separates without interruption.
double tallest_run(const std::vector<std::vector<Segment>>& segments, double x) {
  double tallest = 0;
  std::vector<std::pair<double, double>> spans;
  for (const std::vector<Segment>& line : segments) {
    if (crosses(line, x)) {
      tallest = std::max(tallest, union_height(spans));
      spans.clear();
      continue;
    }
    add_extents(line, spans);
  }
  return std::max(tallest, union_height(spans));
}

// One elementary x-range between consecutive segment edges, with the height
// of the text crossing it.
struct Slice {
  double left = 0;
  double right = 0;
  double crossed = 0;
};

// The gutter inside a run of free slices: the widest stretch crossed by
// little more text than the least crossed slice (a longer column's lines
// reach into the free band, a short column's lines leave it), or nullopt
// when that stretch is narrower than `min_gap` or wider than `max_width`.
std::optional<Gutter> gutter_in(std::span<const Slice> run, double slack, double min_gap,
                                double max_width) {
  double floor = run.front().crossed;
  for (const Slice& s : run) floor = std::min(floor, s.crossed);
  std::optional<Gutter> best;
  std::optional<Gutter> open;
  auto close = [&] {
    if (open && (!best || open->right - open->left > best->right - best->left)) best = open;
    open.reset();
  };
  for (const Slice& s : run) {
    if (s.crossed > floor + slack) {
      close();
      continue;
    }
    if (!open) open = Gutter{s.left, s.right, s.crossed};
    open->right = s.right;
    open->crossed = std::max(open->crossed, s.crossed);
  }
  close();
  if (!best || !(best->right - best->left >= min_gap) || best->right - best->left > max_width) {
    return std::nullopt;
  }
  return best;
}

// The free bands, where little of the page's text height crosses and
// enough segments lie on either side, each narrowed to its gutter.
std::vector<Gutter> candidate_gutters(const std::vector<std::vector<Segment>>& segments,
                                      double min_gap) {
  const EdgeHeights heights(segments);
  if (heights.count() < 2 * kMinSegmentsPerSide) return {};
  const double page_height = text_height(segments);
  if (!(page_height > 0)) return {};
  const double max_crossed = kMaxCrossedShare * page_height;
  const double slack = kGutterSlackShare * page_height;
  const double max_width = min_gap / kMinGutterHeights * kMaxGutterHeights;
  const std::vector<double> edges = heights.edges();

  std::vector<Gutter> gutters;
  std::vector<Slice> run;
  auto close = [&] {
    if (!run.empty()) {
      if (std::optional<Gutter> g = gutter_in(run, slack, min_gap, max_width)) {
        gutters.push_back(*g);
      }
    }
    run.clear();
  };
  for (size_t i = 0; i + 1 < edges.size(); ++i) {
    const double x = edges[i] / 2 + edges[i + 1] / 2;
    const double crossed = heights.height_across(x);
    const bool free = crossed <= max_crossed && heights.count_left_of(x) >= kMinSegmentsPerSide &&
                      heights.count_right_of(x) >= kMinSegmentsPerSide;
    if (!free) {
      close();
      continue;
    }
    run.push_back(Slice{edges[i], edges[i + 1], crossed});
  }
  close();
  if (gutters.size() > kMaxGutters) {
    std::stable_sort(gutters.begin(), gutters.end(),
                     [](const Gutter& a, const Gutter& b) { return a.crossed < b.crossed; });
    gutters.resize(kMaxGutters);
    std::sort(gutters.begin(), gutters.end(),
              [](const Gutter& a, const Gutter& b) { return a.left < b.left; });
  }
  return gutters;
}

std::vector<double> middles_of(std::span<const Gutter> gutters) {
  std::vector<double> middles;
  middles.reserve(gutters.size());
  for (const Gutter& g : gutters) middles.push_back(g.middle());
  return middles;
}

// One line's part in one column: segments [first, last) of the line.
struct Piece {
  size_t column = 0;
  size_t first = 0;
  size_t last = 0;
};

// The parts of a line in the columns that `middles` separate, or nothing
// when a segment of the line crosses a gutter. Consecutive segments in one
// column form one piece.
std::vector<Piece> column_pieces(const std::vector<Segment>& line,
                                 std::span<const double> middles) {
  std::vector<Piece> pieces;
  for (size_t i = 0; i < line.size(); ++i) {
    const SlotRange range = slot_range(line[i], middles);
    if (range.lo != range.hi) return {};
    if (!pieces.empty() && pieces.back().column == range.lo) {
      pieces.back().last = i + 1;
    } else {
      pieces.push_back(Piece{range.lo, i, i + 1});
    }
  }
  return pieces;
}

// The first column (0 = left of every gutter) that holds too little running
// text to be one, or nullopt when every column passes. Running text is a
// piece of one segment (table rows have gaps inside) with at least
// kMinRunningChars characters that fills at least kMinRunningFill of the
// column's width (table cells and list items are narrower); a column needs
// kMinColumnLines of them, at least kMinRunningShare of its pieces of one
// segment.
std::optional<size_t> thin_column(const std::vector<std::vector<Segment>>& segments,
                                  std::span<const Gutter> gutters) {
  const std::vector<double> middles = middles_of(gutters);
  const size_t columns = gutters.size() + 1;
  std::vector<std::vector<Piece>> pieces;
  pieces.reserve(segments.size());
  std::vector<double> left(columns, INFINITY);
  std::vector<double> right(columns, -INFINITY);
  for (const std::vector<Segment>& line : segments) {
    pieces.push_back(column_pieces(line, middles));
    for (const Piece& p : pieces.back()) {
      for (size_t k = p.first; k < p.last; ++k) {
        if (!line[k].measured()) continue;
        left[p.column] = std::min(left[p.column], line[k].xmin);
        right[p.column] = std::max(right[p.column], line[k].xmax);
      }
    }
  }
  std::vector<size_t> lines(columns, 0);
  std::vector<size_t> running(columns, 0);
  for (size_t l = 0; l < segments.size(); ++l) {
    for (const Piece& p : pieces[l]) {
      if (p.last != p.first + 1) continue;  // a table row
      ++lines[p.column];
      const Segment& s = segments[l][p.first];
      const double width = right[p.column] - left[p.column];
      if (s.chars >= kMinRunningChars && s.measured() &&
          s.xmax - s.xmin >= kMinRunningFill * width) {
        ++running[p.column];
      }
    }
  }
  for (size_t c = 0; c < columns; ++c) {
    if (running[c] < kMinColumnLines ||
        static_cast<double>(running[c]) < kMinRunningShare * static_cast<double>(lines[c])) {
      return c;
    }
  }
  return std::nullopt;
}

// Drops the gutters that no tall enough run of lines leaves uncrossed, then
// those next to thin columns, the more crossed (then the narrower) of a thin
// column's two gutters first, until every column holds text.
std::vector<Gutter> confirmed_gutters(const std::vector<std::vector<Segment>>& segments,
                                      std::vector<Gutter> gutters) {
  const double min_run = kMinRunShare * text_height(segments);
  std::erase_if(gutters,
                [&](const Gutter& g) { return tallest_run(segments, g.middle()) < min_run; });
  while (!gutters.empty()) {
    const std::optional<size_t> thin = thin_column(segments, gutters);
    if (!thin) break;
    size_t drop = *thin == gutters.size() ? *thin - 1 : *thin;
    if (*thin > 0 && *thin < gutters.size()) {
      const Gutter& left = gutters[*thin - 1];
      const Gutter& right = gutters[*thin];
      const bool left_weaker =
          left.crossed > right.crossed ||
          (left.crossed == right.crossed && left.right - left.left < right.right - right.left);
      if (left_weaker) drop = *thin - 1;
    }
    gutters.erase(gutters.begin() + static_cast<std::ptrdiff_t>(drop));
  }
  return gutters;
}

double min_gap_for(std::span<const text::TextBlock> blocks, std::span<const LineCluster> lines) {
  const std::optional<double> height = median_block_height(blocks, lines);
  return height ? kMinGutterHeights * *height : NAN;
}

}  // namespace

std::vector<Gutter> find_gutters(std::span<const text::TextBlock> blocks,
                                 std::span<const LineCluster> lines) {
  const double min_gap = min_gap_for(blocks, lines);
  if (!(min_gap > 0)) return {};
  const std::vector<std::vector<Segment>> segments = all_segments(blocks, lines, min_gap);
  return confirmed_gutters(segments, candidate_gutters(segments, min_gap));
}

PageReading read_page(std::span<const text::TextBlock> blocks,
                      std::span<const size_t> page_blocks) {
  const std::vector<LineCluster> lines = page_lines(blocks, page_blocks);
  PageReading reading;
  reading.lines.reserve(lines.size());
  const double min_gap = min_gap_for(blocks, lines);
  std::vector<std::vector<Segment>> segments;
  if (min_gap > 0) {
    segments = all_segments(blocks, lines, min_gap);
    reading.gutters = confirmed_gutters(segments, candidate_gutters(segments, min_gap));
  }
  if (reading.gutters.empty()) {
    for (const LineCluster& line : lines) reading.lines.push_back(line.members);
    return reading;
  }

  const std::vector<double> middles = middles_of(reading.gutters);
  // The pieces of each column since the last line that crossed a gutter.
  std::vector<std::vector<std::vector<size_t>>> columns(middles.size() + 1);
  auto flush = [&] {
    for (std::vector<std::vector<size_t>>& column : columns) {
      for (std::vector<size_t>& piece : column) reading.lines.push_back(std::move(piece));
      column.clear();
    }
  };
  for (size_t l = 0; l < lines.size(); ++l) {
    const std::vector<size_t>& members = lines[l].members;
    const std::vector<Piece> pieces = column_pieces(segments[l], middles);
    if (pieces.empty()) {
      flush();
      reading.lines.push_back(members);
      continue;
    }
    for (const Piece& p : pieces) {
      const size_t first = segments[l][p.first].first;
      const size_t last = segments[l][p.last - 1].last;
      columns[p.column].emplace_back(members.begin() + static_cast<std::ptrdiff_t>(first),
                                     members.begin() + static_cast<std::ptrdiff_t>(last));
    }
  }
  flush();
  return reading;
}

std::string reading_text(const PageReading& reading, std::span<const text::TextBlock> blocks) {
  std::string out;
  for (const std::vector<size_t>& line : reading.lines) {
    for (size_t m = 0; m < line.size(); ++m) {
      if (m > 0) out.push_back(' ');
      out.append(blocks[line[m]].text);
    }
    out.push_back('\n');
  }
  return out;
}

std::span<const size_t> PageDirectory::page(uint64_t p) const {
  if (starts.empty() || p >= starts.size() - 1) return {};
  return std::span<const size_t>(blocks).subspan(starts[p], starts[p + 1] - starts[p]);
}

PageDirectory build_page_directory(std::span<const text::TextBlock> blocks, size_t page_count) {
  PageDirectory directory;
  directory.starts.assign(page_count + 1, 0);
  for (const text::TextBlock& b : blocks) {
    if (b.page_index < page_count) ++directory.starts[b.page_index + 1];
  }
  for (size_t p = 0; p < page_count; ++p) directory.starts[p + 1] += directory.starts[p];
  directory.blocks.resize(directory.starts[page_count]);
  std::vector<size_t> next(directory.starts.begin(), directory.starts.end() - 1);
  for (size_t i = 0; i < blocks.size(); ++i) {
    const uint64_t p = blocks[i].page_index;
    if (p < page_count) directory.blocks[next[p]++] = i;
  }
  return directory;
}

}  // namespace tressa::index
