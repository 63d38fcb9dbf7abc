// Constrained rectangle expansion: grows a rectangle in the requested
// directions until it meets obstacles (other rectangles) or maximum bounds.
//
// Each step recomputes the moving edges from the start rectangle, the
// obstacles and the current extent on the other axis, so a wider state can
// bring more obstacles into play and the steps repeat until a fixed point, a
// repeated state or 256 steps.
#ifndef TRESSA_GEOMETRY_RECTANGLE_EXPAND_H_
#define TRESSA_GEOMETRY_RECTANGLE_EXPAND_H_

#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "geometry/geometry.h"

namespace tressa::geometry {

enum class Direction { kUp, kDown, kLeft, kRight };

// A set of directions; a repeated direction counts once.
struct DirectionSet {
  bool up = false;
  bool down = false;
  bool left = false;
  bool right = false;

  void add(Direction d);
  bool empty() const { return !(up || down || left || right); }
  bool vertical() const { return up || down; }
  bool horizontal() const { return left || right; }
};

enum class ExpandOrder { kVerticalFirst, kHorizontalFirst };

inline constexpr std::string_view kNoDirectionError =
    "directions must include at least one of: up, down, left, right";
inline constexpr std::string_view kBoundsError =
    "maximum_bounds must fully contain the rectangle being expanded";

// Maps the exact texts "up", "down", "left" and "right" to a set; the first
// other text fails with the invalid-direction message, an empty list with
// the no-direction message.
std::variant<DirectionSet, GeometryError> parse_directions(std::span<const std::string> texts);

// The expansion of `start` within `bounds`. With both a vertical and a
// horizontal direction, both step orders run and the larger result wins.
// Fails when `bounds` does not contain `start` or no direction is given.
std::variant<Rectangle, GeometryError> expand_constrained(const Rectangle& start,
                                                          std::span<const Rectangle> obstacles,
                                                          DirectionSet directions,
                                                          const Rectangle& bounds);

// One step order only. Fails when `bounds` does not contain `start`.
std::variant<Rectangle, GeometryError> expand_constrained_with_limit_for_order(
    const Rectangle& start, std::span<const Rectangle> obstacles, DirectionSet directions,
    const Rectangle& bounds, ExpandOrder order);

// The element with the smallest area; ties go to the smaller bit patterns
// of (top, left, bottom, right), then to the earlier element. An empty list
// gives the zero rectangle.
Rectangle pick_smallest_rect(std::span<const Rectangle> list);

}  // namespace tressa::geometry

#endif  // TRESSA_GEOMETRY_RECTANGLE_EXPAND_H_
