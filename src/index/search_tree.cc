#include "index/search_tree.h"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/parallel_invoke.h>
#include <oneapi/tbb/parallel_sort.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "base/float_order.h"
#include "index/traversal_ranks.h"

namespace tressa::index {
namespace {

static_assert(sizeof(size_t) == sizeof(uint64_t), "search results hold 64-bit rank keys");

// With fewer than 2^32 blocks there are at most 2^28 leaves, hence at most
// 8 levels, and a walk keeps at most 15 pending nodes per level.
constexpr size_t kMaxLevels = 8;
constexpr size_t kMaxPending = kMaxLevels * kRTreeFanOut;
constexpr uint64_t kBlockMask = 0xFFFFFFFFu;

// The packing aims at tiles this many times wider than tall: text blocks
// are wide and sit in rows, and most queries follow them.
constexpr double kTileAspect = 16;

// A block's centre as total-order keys, and its index.
struct Centre {
  int64_t x;
  int64_t y;
  uint32_t block;
};

double centre(double a, double b) { return a * 0.5 + b * 0.5; }

// How many leaves one horizontal slab holds so that a leaf's share of the
// layout is a tile about kTileAspect times wider than tall: sqrt of
// (width x leaves) / (aspect x height), rounded down to a power of two, at
// least 1. Extents come from the finite centres only.
size_t leaves_per_slab(std::span<const text::TextBlock> blocks, std::span<const uint32_t> kept) {
  double lx = std::numeric_limits<double>::infinity(), ly = lx, hx = -lx, hy = -lx;
  for (uint32_t i : kept) {
    const Box e = block_box(blocks[i]);
    const double cx = centre(e.min_x, e.max_x);
    const double cy = centre(e.min_y, e.max_y);
    if (std::isfinite(cx)) lx = std::min(lx, cx), hx = std::max(hx, cx);
    if (std::isfinite(cy)) ly = std::min(ly, cy), hy = std::max(hy, cy);
  }
  const double leaves = std::ceil(static_cast<double>(kept.size()) / kRTreeFanOut);
  const double width = hx - lx, height = hy - ly;
  if (!(width > 0) || !std::isfinite(width)) return 1;
  if (!(height > 0) || !std::isfinite(height)) return static_cast<size_t>(leaves);
  const double m = std::sqrt(width * leaves / (kTileAspect * height));
  if (!(m >= 2)) return 1;
  return std::bit_floor(static_cast<size_t>(std::min(m, leaves)));
}

// The kept blocks in packing order: sorted by centre y and cut into slabs
// of whole leaves, each slab sorted by centre x. Ties fall back to the other
// coordinate, then to block order, so the packing is deterministic.
std::vector<uint32_t> packing_order(std::span<const text::TextBlock> blocks,
                                    std::vector<uint32_t> kept, bool parallel) {
  const size_t slab = leaves_per_slab(blocks, kept) * kRTreeFanOut;
  std::vector<Centre> order;
  order.reserve(kept.size());
  for (uint32_t i : kept) {
    const Box e = block_box(blocks[i]);
    order.push_back(Centre{base::total_order_key(centre(e.min_x, e.max_x)),
                           base::total_order_key(centre(e.min_y, e.max_y)), i});
  }
  // Every key ends in the block index, so the orders are total and any sort
  // gives the same.
  const auto by_y = [](const Centre& a, const Centre& b) {
    return std::tie(a.y, a.x, a.block) < std::tie(b.y, b.x, b.block);
  };
  const auto by_x = [](const Centre& a, const Centre& b) {
    return std::tie(a.x, a.y, a.block) < std::tie(b.x, b.y, b.block);
  };
  if (parallel) {
    tbb::parallel_sort(order.begin(), order.end(), by_y);
  } else {
    std::sort(order.begin(), order.end(), by_y);
  }
  if (slab > kRTreeFanOut) {
    const size_t slabs = (order.size() + slab - 1) / slab;
    const auto sort_slab = [&](size_t s) {
      const size_t start = s * slab;
      const size_t end = std::min(start + slab, order.size());
      std::sort(order.begin() + start, order.begin() + end, by_x);
    };
    if (parallel) {
      tbb::parallel_for(size_t{0}, slabs, sort_slab);
    } else {
      for (size_t s = 0; s < slabs; ++s) sort_slab(s);
    }
  }
  // The kept list, as long as the order, takes the result.
  for (size_t k = 0; k < order.size(); ++k) kept[k] = order[k].block;
  return kept;
}

constexpr unsigned kMaxDigitBits = 11;

// Sorts rank keys whose ranks are below `rank_limit` into increasing rank:
// an LSD radix sort over the rank bits when its passes over the buckets and
// keys cost less than a comparison sort, std::sort otherwise.
void sort_by_rank(std::vector<size_t>& keys, size_t rank_limit) {
  const size_t n = keys.size();
  const unsigned bits = std::max(1u, static_cast<unsigned>(std::bit_width(rank_limit - 1)));
  const unsigned passes = (bits + kMaxDigitBits - 1) / kMaxDigitBits;
  const unsigned digit_bits = (bits + passes - 1) / passes;
  const size_t buckets = size_t{1} << digit_bits;
  if (passes * (2 * buckets + 3 * n) >= 4 * n * std::bit_width(n)) {
    std::sort(keys.begin(), keys.end());
    return;
  }
  std::array<uint32_t, size_t{1} << kMaxDigitBits> count;
  std::vector<size_t> other(n);
  for (unsigned pass = 0; pass < passes; ++pass) {
    const unsigned shift = 32 + pass * digit_bits;
    std::fill_n(count.begin(), buckets, 0);
    for (size_t key : keys) ++count[(key >> shift) & (buckets - 1)];
    uint32_t sum = 0;
    for (size_t b = 0; b < buckets; ++b) sum += std::exchange(count[b], sum);
    for (size_t key : keys) other[count[(key >> shift) & (buckets - 1)]++] = key;
    keys.swap(other);
  }
}

Box union_box(const Box& a, const Box& b) {
  return Box{std::min(a.min_x, b.min_x), std::min(a.min_y, b.min_y), std::max(a.max_x, b.max_x),
             std::max(a.max_y, b.max_y)};
}

// Appends one box per run of 16 blocks of `order`.
void pack_leaves(std::span<const text::TextBlock> blocks, std::span<const uint32_t> order,
                 std::vector<Box>& out) {
  out.reserve(out.size() + (order.size() + kRTreeFanOut - 1) / kRTreeFanOut);
  for (size_t start = 0; start < order.size(); start += kRTreeFanOut) {
    const size_t end = std::min(start + kRTreeFanOut, order.size());
    Box box = block_box(blocks[order[start]]);
    for (size_t k = start + 1; k < end; ++k) box = union_box(box, block_box(blocks[order[k]]));
    out.push_back(box);
  }
}

// Appends one box per run of 16 boxes of `level`.
void pack_level(std::span<const Box> level, std::vector<Box>& out) {
  for (size_t start = 0; start < level.size(); start += kRTreeFanOut) {
    const size_t end = std::min(start + kRTreeFanOut, level.size());
    Box box = level[start];
    for (size_t k = start + 1; k < end; ++k) box = union_box(box, level[k]);
    out.push_back(box);
  }
}

}  // namespace

namespace {

// A tree without its keys, and the blocks it holds in packed order.
struct PackedTree {
  SearchTree tree;
  std::vector<uint32_t> order;
};

PackedTree pack_tree(std::span<const text::TextBlock> blocks, bool parallel) {
  if (blocks.size() > kBlockMask) throw std::length_error("too many text blocks");
  PackedTree packed;
  SearchTree& tree = packed.tree;
  tree.block_count = blocks.size();
  std::vector<uint32_t> kept;
  kept.reserve(blocks.size());
  for (size_t i = 0; i < blocks.size(); ++i) {
    if (block_can_match(block_box(blocks[i]))) kept.push_back(static_cast<uint32_t>(i));
  }
  if (kept.empty()) return packed;
  packed.order = packing_order(blocks, std::move(kept), parallel);
  // Blocks without NaN edges give boxes without NaN, so std::min and
  // std::max unite them exactly.
  tree.level_starts.push_back(0);
  pack_leaves(blocks, packed.order, tree.node_boxes);
  tree.level_starts.push_back(tree.node_boxes.size());
  while (tree.level_starts.back() - tree.level_starts[tree.level_starts.size() - 2] > 1) {
    const size_t begin = tree.level_starts[tree.level_starts.size() - 2];
    const size_t end = tree.level_starts.back();
    std::vector<Box> above;
    pack_level(std::span<const Box>(tree.node_boxes).subspan(begin, end - begin), above);
    tree.node_boxes.insert(tree.node_boxes.end(), above.begin(), above.end());
    tree.level_starts.push_back(tree.node_boxes.size());
  }
  return packed;
}

SearchTree with_keys(PackedTree packed, std::span<const uint32_t> ranks, bool parallel) {
  SearchTree tree = std::move(packed.tree);
  const std::vector<uint32_t>& order = packed.order;
  tree.keys.resize(order.size());
  auto fill = [&](size_t begin, size_t end) {
    for (size_t k = begin; k < end; ++k) tree.keys[k] = uint64_t{ranks[order[k]]} << 32 | order[k];
  };
  if (parallel) {
    tbb::parallel_for(tbb::blocked_range<size_t>(0, order.size()),
                      [&](const tbb::blocked_range<size_t>& r) { fill(r.begin(), r.end()); });
  } else {
    fill(0, order.size());
  }
  return tree;
}

}  // namespace

SearchTree build_search_tree(std::span<const text::TextBlock> blocks,
                             std::span<const uint32_t> ranks, bool parallel) {
  return with_keys(pack_tree(blocks, parallel), ranks, parallel);
}

SearchTree build_search_tree(std::span<const text::TextBlock> blocks, bool parallel) {
  std::vector<uint32_t> ranks;
  auto rank = [&] {
    std::vector<double> min_x(blocks.size());
    for (size_t i = 0; i < min_x.size(); ++i) min_x[i] = blocks[i].rect.left;
    ranks = traversal_ranks(std::move(min_x), parallel);
  };
  if (!parallel) {
    rank();
    return build_search_tree(blocks, ranks, false);
  }
  PackedTree packed;
  tbb::parallel_invoke(rank, [&] { packed = pack_tree(blocks, true); });
  return with_keys(std::move(packed), ranks, true);
}

std::vector<size_t> search_tree_matches(const SearchTree& tree,
                                        std::span<const text::TextBlock> blocks,
                                        const RectQuery& q) {
  std::vector<size_t> out;
  if (tree.node_boxes.empty() || std::isnan(q.threshold)) return out;
  if (!box_intersects(tree.node_boxes.back(), q)) return out;
  struct Pending {
    uint32_t level;
    uint32_t node;
  };
  std::array<Pending, kMaxPending> stack;
  size_t depth = 0;
  stack[depth++] = Pending{static_cast<uint32_t>(tree.level_starts.size() - 2), 0};
  while (depth > 0) {
    const Pending p = stack[--depth];
    const size_t first = size_t{p.node} * kRTreeFanOut;
    if (p.level == 0) {
      const size_t end = std::min(first + kRTreeFanOut, tree.keys.size());
      for (size_t k = first; k < end; ++k) {
        if (block_matches(block_box(blocks[tree.keys[k] & kBlockMask]), q)) {
          out.push_back(tree.keys[k]);
        }
      }
      continue;
    }
    const size_t base = tree.level_starts[p.level - 1];
    const size_t end = std::min(first + kRTreeFanOut, tree.level_starts[p.level] - base);
    for (size_t k = first; k < end; ++k) {
      if (box_intersects(tree.node_boxes[base + k], q)) {
        stack[depth++] = Pending{p.level - 1, static_cast<uint32_t>(k)};
      }
    }
  }
  sort_by_rank(out, tree.block_count);
  for (size_t& v : out) v &= kBlockMask;
  return out;
}

}  // namespace tressa::index
