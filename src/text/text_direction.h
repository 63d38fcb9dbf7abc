// The direction in which a run of text advances, as the page is displayed:
// how characters continue a block, and how the index orders a block's line.
#ifndef TRESSA_TEXT_TEXT_DIRECTION_H_
#define TRESSA_TEXT_TEXT_DIRECTION_H_

#include <cstdint>

#include "geometry/geometry.h"

namespace tressa::text {

// The four axis directions with y downwards, each a quarter turn clockwise
// from the one before.
enum class TextDirection : uint8_t {
  kLeftToRight = 0,
  kTopToBottom = 1,
  kRightToLeft = 2,
  kBottomToTop = 3,
};

// The axis direction nearest to the advance (dx, dy) given in page space
// (y upwards), as the unrotated page shows it. Ties go to the horizontal
// axis; a zero or non-finite advance reads left to right.
TextDirection direction_of_advance(double dx, double dy);

// `d` as it is seen after the page is turned clockwise by `quarter_turns`
// quarter turns (a /Rotate of 90 is one).
TextDirection turned_clockwise(TextDirection d, int quarter_turns);

// A page-space box (y upwards) in the frame of text advancing in `d`: turned
// so that the text advances along +x with its lines stacked along -y, which
// is the frame in which left-to-right text already lies.
geometry::Rect box_in_reading_frame(const geometry::Rect& box, TextDirection d);

// The extents of a rectangle in document coordinates (y downwards) in the
// frame of text advancing in `d` on the displayed page: turned so that the
// text advances along +x with its lines following each other along +y, the
// frame in which left-to-right text already lies.
geometry::Rect extents_in_reading_frame(const geometry::Rectangle& r, TextDirection d);

}  // namespace tressa::text

#endif  // TRESSA_TEXT_TEXT_DIRECTION_H_
