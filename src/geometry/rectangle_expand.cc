/*
 * Grows a rectangle inside its bounds by repeated steps. Each step sets every requested edge
 * afresh from the start rectangle: it moves to the nearest obstacle edge beyond the start that
 * overlaps the state's current extent on the other axis, or else to the bound. Because that
 * overlap test reads the changing state, a step can also pull an edge back in, so the loop keeps a
 * history and stops at a fixed point, at a repeated state (the smallest state of the cycle wins)
 * or after 256 steps. With both axes requested, both step orders run and pick_larger chooses the
 * result.
 */
#include "geometry/rectangle_expand.h"

#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tressa::geometry {
namespace {

// On reaching this many steps, the current state is appended and the smallest state of the whole
// history is returned.
constexpr int kMaxSteps = 256;

// The four fields as bit patterns, negative zero read as positive zero.
using RectBits = std::array<uint64_t, 4>;

// Folding zero lets 0.0 and -0.0 share one key in the seen map and tie the same way in
// comparisons; NaN differs from zero and keeps its own pattern.
uint64_t zero_folded_bits(double x) { return std::bit_cast<uint64_t>(x == 0 ? 0.0 : x); }

RectBits rect_bits(const Rectangle& r) {
  return {zero_folded_bits(r.top), zero_folded_bits(r.left), zero_folded_bits(r.bottom),
          zero_folded_bits(r.right)};
}

// Mixes the four patterns in turn; it only spreads keys, and equality of keys is still the array
// comparison.
struct RectBitsHash {
  size_t operator()(const RectBits& b) const noexcept {
    uint64_t h = 0;
    for (uint64_t v : b) h = (h ^ v) * 0x100000001b3ull + (h >> 29);
    return static_cast<size_t>(h);
  }
};

// max_num makes a negative or NaN difference count as 0, e.g. left 10, right 4 gives width 0.
double clamped_width(const Rectangle& r) { return max_num(r.right - r.left, 0.0); }
double clamped_height(const Rectangle& r) { return max_num(r.bottom - r.top, 0.0); }
double clamped_area(const Rectangle& r) { return clamped_width(r) * clamped_height(r); }

// Everything a step reads: the reduced start, bounds and obstacles.
struct ExpandContext {
  Rectangle start;
  Rectangle bounds;
  std::vector<Rectangle> obstacles;
  DirectionSet directions;
};

bool contains(const Rectangle& outer, const Rectangle& inner) {
  return outer.top <= inner.top && outer.left <= inner.left && inner.bottom <= outer.bottom &&
         inner.right <= outer.right;
}

// The nearest obstacle edge among those `accept` admits, or `fallback`.
template <typename Accept, typename Edge, typename Better>
double nearest_edge(const ExpandContext& c, double fallback, Accept accept, Edge edge,
                    Better better) {
  // Stays empty when no obstacle is accepted; `better` is strict, so on equal edges the first
  // obstacle found is kept.
  std::optional<double> best;
  for (const Rectangle& o : c.obstacles) {
    if (!accept(o)) continue;
    double e = edge(o);
    if (!best || better(e, *best)) best = e;
  }
  return best.value_or(fallback);
}

Rectangle vertical_step(const ExpandContext& c, Rectangle state) {
  const Rectangle& s = c.start;
  const Rectangle& m = c.bounds;
  // Strict comparisons: an obstacle that only touches the state's x-range does not block it.
  auto overlaps_x = [&](const Rectangle& o) {
    return o.left < state.right && o.right > state.left;
  };
  if (c.directions.up) {
    // Only obstacles wholly above the start block the top edge; the nearest is the one with the
    // largest bottom. Obstacles overlapping the start vertically are ignored.
    double limit = nearest_edge(
        c, m.top, [&](const Rectangle& o) { return overlaps_x(o) && o.bottom <= s.top; },
        [](const Rectangle& o) { return o.bottom; }, [](double a, double b) { return a > b; });
    // E.g. start top 50, bound top 0, nearest blocking bottom 30 gives top max(min(30, 50), 0) =
    // 30; with no blocker the bound 0 is used.
    state.top = max_num(min_num(limit, s.top), m.top);
  }
  if (c.directions.down) {
    double limit = nearest_edge(
        c, m.bottom, [&](const Rectangle& o) { return overlaps_x(o) && o.top >= s.bottom; },
        [](const Rectangle& o) { return o.top; }, [](double a, double b) { return a < b; });
    // Mirrors the top edge: the smallest accepted obstacle top, kept at or beyond the start bottom
    // and at or within the bound.
    state.bottom = min_num(max_num(limit, s.bottom), m.bottom);
  }
  return state;
}

Rectangle horizontal_step(const ExpandContext& c, Rectangle state) {
  const Rectangle& s = c.start;
  const Rectangle& m = c.bounds;
  // Uses the state's y-range, which in vertical-first order is the one vertical_step just
  // produced.
  auto overlaps_y = [&](const Rectangle& o) {
    return o.top < state.bottom && o.bottom > state.top;
  };
  if (c.directions.left) {
    double limit = nearest_edge(
        c, m.left, [&](const Rectangle& o) { return overlaps_y(o) && o.right <= s.left; },
        [](const Rectangle& o) { return o.right; }, [](double a, double b) { return a > b; });
    state.left = max_num(min_num(limit, s.left), m.left);
  }
  if (c.directions.right) {
    double limit = nearest_edge(
        c, m.right, [&](const Rectangle& o) { return overlaps_y(o) && o.left >= s.right; },
        [](const Rectangle& o) { return o.left; }, [](double a, double b) { return a < b; });
    state.right = min_num(max_num(limit, s.right), m.right);
  }
  return state;
}

// The second step sees the first step's result, so the two orders can end at different rectangles.
Rectangle expand_next_state(const ExpandContext& c, const Rectangle& state, ExpandOrder order) {
  if (order == ExpandOrder::kVerticalFirst) return horizontal_step(c, vertical_step(c, state));
  return vertical_step(c, horizontal_step(c, state));
}

// The larger of the two results of both step orders; r0 on complete equality.
const Rectangle& pick_larger(const Rectangle& r0, const Rectangle& r1) {
  // total_cmp gives an order even with NaN; the first measure that differs decides.
  for (auto measure : {clamped_area, clamped_width, clamped_height}) {
    const auto cmp = base::total_cmp(measure(r0), measure(r1));
    if (cmp != 0) return cmp > 0 ? r0 : r1;
  }
  // std::array compares lexicographically, so the smaller top pattern wins first; full equality
  // keeps r0.
  return rect_bits(r1) < rect_bits(r0) ? r1 : r0;
}

}  // namespace

void DirectionSet::add(Direction d) {
  switch (d) {
    case Direction::kUp:
      up = true;
      break;
    case Direction::kDown:
      down = true;
      break;
    case Direction::kLeft:
      left = true;
      break;
    case Direction::kRight:
      right = true;
      break;
  }
}

std::variant<DirectionSet, GeometryError> parse_directions(std::span<const std::string> texts) {
  DirectionSet set;
  for (const std::string& text : texts) {
    if (text == "up") {
      set.add(Direction::kUp);
    } else if (text == "down") {
      set.add(Direction::kDown);
    } else if (text == "left") {
      set.add(Direction::kLeft);
    } else if (text == "right") {
      set.add(Direction::kRight);
    } else {
      // The first unknown text stops parsing and discards the directions already read.
      return GeometryError{"invalid direction '" + text +
                           "'; expected one of: up, down, left, right"};
    }
  }
  if (set.empty()) return GeometryError{std::string(kNoDirectionError)};
  return set;
}

Rectangle pick_smallest_rect(std::span<const Rectangle> list) {
  if (list.empty()) return Rectangle{};
  const Rectangle* best = &list[0];
  for (const Rectangle& r : list.subspan(1)) {
    // A strict comparison keeps the earlier element when area and bits both tie.
    const auto cmp = base::total_cmp(clamped_area(r), clamped_area(*best));
    if (cmp < 0 || (cmp == 0 && rect_bits(r) < rect_bits(*best))) best = &r;
  }
  return *best;
}

std::variant<Rectangle, GeometryError> expand_constrained_with_limit_for_order(
    const Rectangle& start, std::span<const Rectangle> obstacles, DirectionSet directions,
    const Rectangle& bounds, ExpandOrder order) {
  // Start, bounds and obstacles are reduced once here, so the steps can compare edges directly.
  ExpandContext c{extents(start), extents(bounds), {}, directions};
  if (!contains(c.bounds, c.start)) return GeometryError{std::string(kBoundsError)};
  c.obstacles.reserve(obstacles.size());
  for (const Rectangle& o : obstacles) c.obstacles.push_back(extents(o));

  std::vector<Rectangle> history;
  std::unordered_map<RectBits, size_t, RectBitsHash> seen;
  Rectangle state = c.start;
  for (int step = 0;; ++step) {
    if (step == kMaxSteps) {
      history.push_back(state);
      return pick_smallest_rect(history);
    }
    // `seen` maps a state's bits to its index in history. A repeat means the states from that
    // index onwards form a cycle, e.g. A, B, A returns the smaller of A and B.
    auto [it, inserted] = seen.emplace(rect_bits(state), history.size());
    if (!inserted) return pick_smallest_rect(std::span(history).subspan(it->second));
    history.push_back(state);
    Rectangle next = expand_next_state(c, state, order);
    // IEEE equality: a state with a NaN edge never equals itself, so it ends through the bit-based
    // repeat check instead.
    if (next == state) return next;
    state = next;
  }
}

std::variant<Rectangle, GeometryError> expand_constrained(const Rectangle& start,
                                                          std::span<const Rectangle> obstacles,
                                                          DirectionSet directions,
                                                          const Rectangle& bounds) {
  // Checked here because the per-order function does not test for an empty set.
  if (directions.empty()) return GeometryError{std::string(kNoDirectionError)};
  auto r0 = expand_constrained_with_limit_for_order(start, obstacles, directions, bounds,
                                                    ExpandOrder::kVerticalFirst);
  // With one axis only, the other step changes nothing, so both orders give the same result; a
  // bounds failure is also returned without a second run.
  if (!(directions.vertical() && directions.horizontal()) || !std::holds_alternative<Rectangle>(r0))
    return r0;
  auto r1 = expand_constrained_with_limit_for_order(start, obstacles, directions, bounds,
                                                    ExpandOrder::kHorizontalFirst);
  if (!std::holds_alternative<Rectangle>(r1)) return r1;
  return pick_larger(std::get<Rectangle>(r0), std::get<Rectangle>(r1));
}

}  // namespace tressa::geometry
