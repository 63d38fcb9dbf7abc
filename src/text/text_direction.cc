#include "text/text_direction.h"

#include <cmath>

namespace tressa::text {

TextDirection direction_of_advance(double dx, double dy) {
  if (!(std::fabs(dy) > std::fabs(dx))) {
    return dx < 0 ? TextDirection::kRightToLeft : TextDirection::kLeftToRight;
  }
  return dy > 0 ? TextDirection::kBottomToTop : TextDirection::kTopToBottom;
}

TextDirection turned_clockwise(TextDirection d, int quarter_turns) {
  const int turns = ((quarter_turns % 4) + 4) % 4;
  return static_cast<TextDirection>((static_cast<int>(d) + turns) % 4);
}

geometry::Rect box_in_reading_frame(const geometry::Rect& box, TextDirection d) {
  // With y upwards, (x, y) -> (-y, x) turns text advancing downwards (top to
  // bottom on the page) onto +x; each further direction needs one more turn.
  return geometry::quarter_turned(box, static_cast<int>(d));
}

geometry::Rect extents_in_reading_frame(const geometry::Rectangle& r, TextDirection d) {
  const geometry::Rectangle e = geometry::extents(r);
  // With y downwards the same map turns clockwise: text advancing upwards
  // (bottom to top) needs one turn, each direction before it one turn more.
  return geometry::quarter_turned(geometry::Rect{e.left, e.top, e.right, e.bottom},
                                  4 - static_cast<int>(d));
}

}  // namespace tressa::text
