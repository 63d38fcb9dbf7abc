/*
 * Builds a static R-tree over text-block boxes and searches it with a rectangle query.
 * build_search_tree drops the blocks block_can_match rejects, orders the rest along a Hilbert
 * curve through their centres, and groups runs of kRTreeFanOut boxes into parent boxes, level by
 * level, until a single root remains. level_starts records where each level begins in node_boxes.
 * Each entry carries a 64-bit key with the block's rank in the high half and its index in the low
 * half. search_tree_matches walks down from the root using a fixed-size stack, sorts the matching
 * keys so results come out by rank and then by block index, and strips the rank before returning.
 */
#include "rtree/search_tree.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "rtree/static_rtree.h"

namespace tressa::rtree {
namespace {

static_assert(sizeof(size_t) == sizeof(uint64_t), "search results hold 64-bit rank keys");

// With fewer than 2^32 blocks there are at most 2^28 leaves, hence at most
// 8 levels, and a walk keeps at most 15 pending nodes per level.
constexpr size_t kMaxLevels = 8;
constexpr size_t kMaxPending = kMaxLevels * kRTreeFanOut;
constexpr uint64_t kBlockMask = 0xFFFFFFFFu;

// The position of cell (x, y) along the Hilbert curve over a 2^32 x 2^32 grid.
uint64_t hilbert_index(uint32_t x, uint32_t y) {
  uint64_t d = 0;
  // Each step from the top bit down adds the quadrant's position times s squared, and then
  // reflects or rotates the remaining lower bits into that quadrant's frame.
  for (uint32_t s = 1u << 31; s != 0; s >>= 1) {
    const uint32_t rx = (x & s) != 0;
    const uint32_t ry = (y & s) != 0;
    d += uint64_t{s} * s * ((3 * rx) ^ ry);
    if (ry == 0) {
      if (rx == 1) {
        x = ~x;  // only the bits below s matter from here on
        y = ~y;
      }
      std::swap(x, y);
    }
  }
  return d;
}

// Maps centre coordinates onto the grid, one scale for both axes so that the
// curve follows the layout's true proportions. Non-finite centres land on
// the grid's edges; they only affect packing, never results.
struct GridMap {
  double x0 = 0, y0 = 0, scale = 0;

  // Halving before adding keeps two huge finite edges from overflowing to infinity.
  static double centre(double a, double b) { return a * 0.5 + b * 0.5; }

  static GridMap over(std::span<const Box> entries, std::span<const uint32_t> kept) {
    double lx = std::numeric_limits<double>::infinity(), ly = lx, hx = -lx, hy = -lx;
    for (uint32_t i : kept) {
      const double cx = centre(entries[i].min_x, entries[i].max_x);
      const double cy = centre(entries[i].min_y, entries[i].max_y);
      if (std::isfinite(cx)) lx = std::min(lx, cx), hx = std::max(hx, cx);
      if (std::isfinite(cy)) ly = std::min(ly, cy), hy = std::max(hy, cy);
    }
    GridMap m;
    m.x0 = std::isfinite(lx) ? lx : 0;
    m.y0 = std::isfinite(ly) ? ly : 0;
    // With one block, or with all centres equal, side is 0 and scale stays 0, so every key is 0
    // and the sort falls back to block index. For example, centres spanning 100 units wide and 50
    // high give scale = 4294967295 / 100.
    const double side = std::max(hx - lx, hy - ly);
    if (side > 0 && std::isfinite(side)) m.scale = 4294967295.0 / side;
    return m;
  }

  uint32_t cell(double v, double origin) const {
    const double g = (v - origin) * scale;
    // Negative offsets and NaN map to cell 0.
    if (!(g > 0)) return 0;  // also NaN
    return g >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(g);
  }

  uint64_t key(const Box& b) const {
    return hilbert_index(cell(centre(b.min_x, b.max_x), x0), cell(centre(b.min_y, b.max_y), y0));
  }
};

Box union_box(const Box& a, const Box& b) {
  return Box{std::min(a.min_x, b.min_x), std::min(a.min_y, b.min_y), std::max(a.max_x, b.max_x),
             std::max(a.max_y, b.max_y)};
}

// Appends one box per run of 16 boxes of `level`.
void pack_level(std::span<const Box> level, std::vector<Box>& out) {
  // A final run shorter than the fan-out still gets its own parent box.
  for (size_t start = 0; start < level.size(); start += kRTreeFanOut) {
    const size_t end = std::min(start + kRTreeFanOut, level.size());
    Box box = level[start];
    for (size_t k = start + 1; k < end; ++k) box = union_box(box, level[k]);
    out.push_back(box);
  }
}

}  // namespace

SearchTree build_search_tree(std::span<const Box> entries, std::span<const uint32_t> ranks) {
  // Block indices must fit in the key's low 32 bits.
  if (entries.size() > kBlockMask) throw std::length_error("too many text blocks");
  std::vector<uint32_t> kept;
  kept.reserve(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    if (block_can_match(entries[i])) kept.push_back(static_cast<uint32_t>(i));
  }
  SearchTree tree;
  // An empty tree has no node boxes, and search_tree_matches returns nothing for it.
  if (kept.empty()) return tree;

  const GridMap grid = GridMap::over(entries, kept);
  struct Packed {
    uint64_t curve;
    uint32_t block;
  };
  std::vector<Packed> order;
  order.reserve(kept.size());
  for (uint32_t i : kept) order.push_back(Packed{grid.key(entries[i]), i});
  // Breaking ties by block index makes the packing deterministic when curve positions are equal.
  std::sort(order.begin(), order.end(), [](const Packed& a, const Packed& b) {
    return a.curve != b.curve ? a.curve < b.curve : a.block < b.block;
  });

  tree.entries.reserve(order.size());
  tree.keys.reserve(order.size());
  for (const Packed& p : order) {
    tree.entries.push_back(entries[p.block]);
    tree.keys.push_back(uint64_t{ranks[p.block]} << 32 | p.block);
  }
  // Blocks without NaN edges give boxes without NaN, so std::min and
  // std::max unite them exactly.
  tree.level_starts.push_back(0);
  pack_level(tree.entries, tree.node_boxes);
  tree.level_starts.push_back(tree.node_boxes.size());
  // Stops when the newest level has exactly one box, the root, which search_tree_matches reads as
  // node_boxes.back().
  while (tree.level_starts.back() - tree.level_starts[tree.level_starts.size() - 2] > 1) {
    const size_t begin = tree.level_starts[tree.level_starts.size() - 2];
    const size_t end = tree.level_starts.back();
    std::vector<Box> above;
    pack_level(std::span<const Box>(tree.node_boxes).subspan(begin, end - begin), above);
    tree.node_boxes.insert(tree.node_boxes.end(), above.begin(), above.end());
    tree.level_starts.push_back(tree.node_boxes.size());
  }
  return tree;
}

std::vector<size_t> search_tree_matches(const SearchTree& tree, const RectQuery& q) {
  std::vector<size_t> out;
  if (tree.node_boxes.empty() || std::isnan(q.threshold)) return out;
  if (!box_intersects(tree.node_boxes.back(), q)) return out;
  struct Pending {
    uint32_t level;
    uint32_t node;
  };
  std::array<Pending, kMaxPending> stack;
  size_t depth = 0;
  // The root is node 0 of the top level, which is level_starts.size() - 2.
  stack[depth++] = Pending{static_cast<uint32_t>(tree.level_starts.size() - 2), 0};
  while (depth > 0) {
    const Pending p = stack[--depth];
    // Node p's children are the boxes p * kRTreeFanOut onward in the level below, or entries when
    // p is a leaf node at level 0.
    const size_t first = size_t{p.node} * kRTreeFanOut;
    if (p.level == 0) {
      const size_t end = std::min(first + kRTreeFanOut, tree.entries.size());
      for (size_t k = first; k < end; ++k) {
        if (block_matches(tree.entries[k], q)) out.push_back(tree.keys[k]);
      }
      continue;
    }
    const size_t base = tree.level_starts[p.level - 1];
    // The level below can end before a full run, so the child range is clipped to its size.
    const size_t end = std::min(first + kRTreeFanOut, tree.level_starts[p.level] - base);
    for (size_t k = first; k < end; ++k) {
      if (box_intersects(tree.node_boxes[base + k], q)) {
        stack[depth++] = Pending{p.level - 1, static_cast<uint32_t>(k)};
      }
    }
  }
  // Sorting whole keys orders results by rank first and then by block index. The mask that follows
  // leaves only the block index.
  std::sort(out.begin(), out.end());
  for (size_t& v : out) v &= kBlockMask;
  return out;
}

}  // namespace tressa::rtree
