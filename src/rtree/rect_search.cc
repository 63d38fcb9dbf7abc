// Rectangle search: the R-tree walk, the block overlap test and the search
// cache in front of them.
#include <cmath>
#include <vector>

#include "rtree/float_order.h"
#include "rtree/text_block_index.h"

namespace tressa::rtree {
namespace {

// The smallest fraction of a block's area a match must cover, so that merely
// touching blocks and blocks without area never match.
constexpr double kMinOverlap = 0.00001;

struct Query {
  double xmin, ymin, xmax, ymax;
  double threshold;  // NaN matches nothing
};

// NaN stays NaN.
double clamp_overlap(double overlap) {
  if (overlap < 0) overlap = 0;
  if (overlap > 1) overlap = 1;
  return overlap;
}

Query make_query(const text::Rectangle& rect, double overlap) {
  double t = clamp_overlap(overlap);
  if (t < kMinOverlap) t = kMinOverlap;
  return Query{min_num(rect.left, rect.right), min_num(rect.top, rect.bottom),
               max_num(rect.left, rect.right), max_num(rect.top, rect.bottom), t};
}

// Touching counts; any NaN comparison rejects the node.
bool enters(const Box& b, const Query& q) {
  return b.min_x <= q.xmax && b.max_x >= q.xmin && b.min_y <= q.ymax && b.max_y >= q.ymin;
}

bool block_matches(const Box& e, const Query& q) {
  if (!enters(e, q)) return false;
  const double area = (e.max_x - e.min_x) * (e.max_y - e.min_y);
  if (area == 0) return false;
  const double ix = max_num(min_num(e.max_x, q.xmax) - max_num(e.min_x, q.xmin), 0.0);
  const double iy = max_num(min_num(e.max_y, q.ymax) - max_num(e.min_y, q.ymin), 0.0);
  return ix * iy >= q.threshold * std::fabs(area);
}

}  // namespace

std::vector<size_t> TextBlockIndex::matching_block_indices(const text::Rectangle& rect,
                                                           double overlap) const {
  const Query q = make_query(rect, overlap);
  std::vector<size_t> result;
  if (std::isnan(q.threshold)) return result;
  std::vector<size_t> stack;
  stack.reserve(64);
  stack.push_back(tree_.root);
  while (!stack.empty()) {
    const RTreeNode& node = tree_.nodes[stack.back()];
    stack.pop_back();
    if (!enters(node.box, q)) continue;
    const std::span<const size_t> children = tree_.children_of(node);
    if (node.kind == NodeKind::kInternal) {
      stack.insert(stack.end(), children.begin(), children.end());
      continue;
    }
    for (size_t block : children) {
      if (block_matches(entries_[block], q)) result.push_back(block);
    }
  }
  return result;
}

RectQueryKey TextBlockIndex::search_key(const text::Rectangle& rect, double overlap) {
  return RectQueryKey{{bit_pattern(rect.left), bit_pattern(rect.top), bit_pattern(rect.right),
                       bit_pattern(rect.bottom), bit_pattern(clamp_overlap(overlap))}};
}

std::vector<size_t> TextBlockIndex::search_indices(const text::Rectangle& rect, double overlap) {
  const RectQueryKey key = search_key(rect, overlap);
  if (const std::vector<size_t>* hit = search_cache_.find(key)) return *hit;
  std::vector<size_t> result = matching_block_indices(rect, clamp_overlap(overlap));
  search_cache_.insert(key, result);
  return result;
}

}  // namespace tressa::rtree
