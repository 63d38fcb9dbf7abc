/*
 * Works on blocks in place, page by page, after a stable sort by page index. normalize_lines sorts
 * each page by top, left and right, cuts it into lines by comparing each block with its line's
 * first block, and gives every block of a line the mean top and bottom. merge_blocks sweeps each
 * page in x order and unites, in a DisjointSet indexed by position within the page span, pairs on
 * one line whose gap is within the threshold and whose text kinds the rules allow; each group
 * becomes one block. Both end with a sort by page, top, left and right.
 */
#include "index/block_merge.h"

#include <algorithm>
#include <numeric>
#include <span>

#include "base/float_order.h"
#include "index/block_text_kind.h"
#include "index/disjoint_set.h"

namespace tressa::index {
namespace {

struct YExtent {
  double ymin = 0;
  double ymax = 0;
  double height() const { return ymax - ymin; }
};

// Reduces swapped top and bottom; NaN loses against a number.
YExtent y_extent(const geometry::Rectangle& r) {
  return YExtent{base::min_num(r.top, r.bottom), base::max_num(r.top, r.bottom)};
}

// Whether the vertical overlap covers more than half of either height.
bool on_same_line(const YExtent& ea, const YExtent& eb) {
  // E.g. 0..10 and 4..12 overlap by 6, and 6/10 > 0.5 gives true; 0..10 and 6..30 overlap by 4,
  // which is 0.4 and 0.17, so false. A zero-height extent counts only through the other.
  const double ov =
      base::max_num(base::min_num(ea.ymax, eb.ymax) - base::max_num(ea.ymin, eb.ymin), 0.0);
  const double ha = ea.height();
  const double hb = eb.height();
  return (ha > 0 && ov / ha > 0.5) || (hb > 0 && ov / hb > 0.5);
}

bool less_page(const ScopedBlock& a, const ScopedBlock& b) { return a.page_index < b.page_index; }

bool less_top_left_right(const ScopedBlock& a, const ScopedBlock& b) {
  // total_cmp keeps the comparator a strict weak order when edges are NaN.
  if (auto c = base::total_cmp(a.rect.top, b.rect.top); c != 0) return c < 0;
  if (auto c = base::total_cmp(a.rect.left, b.rect.left); c != 0) return c < 0;
  return base::total_less(a.rect.right, b.rect.right);
}

bool less_left_top_right(const ScopedBlock& a, const ScopedBlock& b) {
  if (auto c = base::total_cmp(a.rect.left, b.rect.left); c != 0) return c < 0;
  if (auto c = base::total_cmp(a.rect.top, b.rect.top); c != 0) return c < 0;
  return base::total_less(a.rect.right, b.rect.right);
}

void sort_by_page_top_left_right(std::vector<ScopedBlock>& blocks) {
  std::stable_sort(blocks.begin(), blocks.end(), [](const ScopedBlock& a, const ScopedBlock& b) {
    if (a.page_index != b.page_index) return a.page_index < b.page_index;
    return less_top_left_right(a, b);
  });
}

// Calls visit(span) for each run of blocks sharing a page, after a stable
// sort by page.
template <class Visit>
void for_each_page(std::vector<ScopedBlock>& blocks, Visit visit) {
  // Stable, so blocks keep their previous relative order within a page; the spans alias `blocks`
  // and changes made through them land there.
  std::stable_sort(blocks.begin(), blocks.end(), less_page);
  for (size_t start = 0; start < blocks.size();) {
    size_t end = start + 1;
    while (end < blocks.size() && blocks[end].page_index == blocks[start].page_index) ++end;
    visit(std::span<ScopedBlock>(blocks).subspan(start, end - start));
    start = end;
  }
}

// Uses reduced extents, e.g. 10..20 and 12..24 both become 11..22. A one-block line is left as
// stored, swapped edges included.
void close_line(std::span<ScopedBlock> line) {
  if (line.size() < 2) return;
  double top_sum = 0;
  double bottom_sum = 0;
  for (const ScopedBlock& b : line) {
    const YExtent e = y_extent(b.rect);
    top_sum += e.ymin;
    bottom_sum += e.ymax;
  }
  const double n = static_cast<double>(line.size());
  for (ScopedBlock& b : line) {
    b.rect.top = top_sum / n;
    b.rect.bottom = bottom_sum / n;
  }
}

// Lines are compared against their first block only.
void normalize_page(std::span<ScopedBlock> page) {
  if (page.size() < 2) return;
  std::stable_sort(page.begin(), page.end(), less_top_left_right);
  size_t line_start = 0;
  for (size_t k = 1; k < page.size(); ++k) {
    // A block that overlaps a later block of the line but not its first starts a new line.
    if (on_same_line(y_extent(page[line_start].rect), y_extent(page[k].rect))) continue;
    close_line(page.subspan(line_start, k - line_start));
    line_start = k;
  }
  close_line(page.subspan(line_start));
}

struct MergeItem {
  uint8_t kind = 0;
  double xmin = 0;
  double xmax = 0;
  YExtent y;
};

bool should_merge(const ScopedBlock& n, const MergeItem& ni, const ScopedBlock& p,
                  const MergeItem& pi, const MergeRules& rules) {
  if (n.page_index != p.page_index || !on_same_line(ni.y, pi.y)) return false;
  // Bits set in both texts, so only a numeric–numeric or date–date pair is blocked; a number next
  // to a date is not.
  const uint8_t both = ni.kind & pi.kind;
  if (rules.no_numeric_pair_merge && (both & kNumericText)) return false;
  if (rules.no_date_pair_merge && (both & kDateText)) return false;
  // Overlapping or touching x-ranges leave the gap at 0, e.g. 0..10 and 14..20 give 4, merged at
  // threshold 5.
  double gap = 0;
  if (ni.xmax < pi.xmin) {
    gap = pi.xmin - ni.xmax;
  } else if (pi.xmax < ni.xmin) {
    gap = ni.xmin - pi.xmax;
  }
  return gap <= rules.threshold;
}

// Sweeps the page's blocks in x order with an active list pruned by the
// threshold, joining mergeable pairs in `sets`.
void join_page_neighbours(std::span<const ScopedBlock> page, const MergeRules& rules,
                          DisjointSet& sets) {
  std::vector<MergeItem> items(page.size());
  for (size_t i = 0; i < page.size(); ++i) {
    const geometry::Rectangle& r = page[i].rect;
    items[i] = MergeItem{classify_block_text(page[i].text), base::min_num(r.left, r.right),
                         base::max_num(r.left, r.right), y_extent(r)};
  }
  std::vector<size_t> order(page.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // The index tie-break makes the sweep order fully determined.
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (auto c = base::total_cmp(items[a].xmin, items[b].xmin); c != 0) return c < 0;
    if (auto c = base::total_cmp(items[a].xmax, items[b].xmax); c != 0) return c < 0;
    if (auto c = base::total_cmp(page[a].rect.top, page[b].rect.top); c != 0) return c < 0;
    return a < b;
  });
  std::vector<size_t> active;
  for (size_t n : order) {
    // Later blocks have no smaller xmin, so a block dropped here is more than the threshold away
    // from every block still to come.
    std::erase_if(active,
                  [&](size_t j) { return items[n].xmin > items[j].xmax + rules.threshold; });
    for (size_t p : active) {
      // Unions are transitive: A near B and B near C join A and C, however far apart they are.
      if (should_merge(page[n], items[n], page[p], items[p], rules)) sets.unite(n, p);
    }
    active.push_back(n);
  }
}

// Members are ordered left, top, right; the first supplies page, direction, style and the starting
// rectangle. Texts are joined by single spaces and chars concatenated in that order, and the
// rectangle grows over stored edges without reducing them.
ScopedBlock merge_group(std::span<ScopedBlock> page, std::vector<size_t> members) {
  std::stable_sort(members.begin(), members.end(),
                   [&](size_t a, size_t b) { return less_left_top_right(page[a], page[b]); });
  ScopedBlock merged;
  merged.page_index = page[members.front()].page_index;
  merged.rect = page[members.front()].rect;
  merged.direction = page[members.front()].direction;
  merged.style = page[members.front()].style;
  for (size_t k = 0; k < members.size(); ++k) {
    ScopedBlock& m = page[members[k]];
    if (k > 0) merged.text.push_back(' ');
    merged.text.append(m.text);
    merged.rect.top = base::min_num(merged.rect.top, m.rect.top);
    merged.rect.left = base::min_num(merged.rect.left, m.rect.left);
    merged.rect.bottom = base::max_num(merged.rect.bottom, m.rect.bottom);
    merged.rect.right = base::max_num(merged.rect.right, m.rect.right);
    merged.chars.insert(merged.chars.end(), m.chars.begin(), m.chars.end());
  }
  return merged;
}

void merge_page(std::span<ScopedBlock> page, const MergeRules& rules,
                std::vector<ScopedBlock>& out) {
  DisjointSet sets(page.size());
  if (page.size() > 1) join_page_neighbours(page, rules, sets);
  // Groups in order of their smallest member, members in page order.
  constexpr size_t kNone = static_cast<size_t>(-1);
  // Indexed by root; as i rises, groups appear in order of their smallest member.
  std::vector<size_t> group_of_root(page.size(), kNone);
  std::vector<std::vector<size_t>> groups;
  for (size_t i = 0; i < page.size(); ++i) {
    size_t& group = group_of_root[sets.find(i)];
    if (group == kNone) {
      group = groups.size();
      groups.emplace_back();
    }
    groups[group].push_back(i);
  }
  for (std::vector<size_t>& members : groups) {
    if (members.size() == 1) {
      // A single block is moved out unchanged.
      out.push_back(std::move(page[members.front()]));
    } else {
      out.push_back(merge_group(page, std::move(members)));
    }
  }
}

}  // namespace

void normalize_lines(std::vector<ScopedBlock>& blocks) {
  // Fewer than two blocks are left unsorted.
  if (blocks.size() < 2) return;
  for_each_page(blocks, normalize_page);
  sort_by_page_top_left_right(blocks);
}

std::vector<ScopedBlock> merge_blocks(std::vector<ScopedBlock> blocks, const MergeRules& rules) {
  // A zero, negative or NaN threshold, or fewer than two blocks, returns the input as given,
  // unsorted.
  if (!(rules.threshold > 0) || blocks.size() < 2) return blocks;
  std::vector<ScopedBlock> out;
  out.reserve(blocks.size());
  for_each_page(blocks, [&](std::span<ScopedBlock> page) { merge_page(page, rules, out); });
  // Stable, so blocks with equal keys keep the order pages emitted them.
  sort_by_page_top_left_right(out);
  return out;
}

}  // namespace tressa::index
