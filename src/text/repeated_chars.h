// Characters drawn again at nearly the same place: a form's label under the
// same word in a field's appearance, text filled and then stroked by a second
// showing, bold faked by drawing a glyph twice a fraction of a point apart. A
// reader sees one character there; the block accumulator keeps the first
// drawn and leaves the others out.
#ifndef TRESSA_TEXT_REPEATED_CHARS_H_
#define TRESSA_TEXT_REPEATED_CHARS_H_

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "geometry/geometry.h"

namespace tressa::text {

// Boxes whose intersection covers less than this share of the smaller one are
// two characters. Bold faked by an offset of a few tenths of a point covers
// more than 0.9; the letters of a word side by side ("ll") do not overlap,
// and even tightly kerned ones cover well under half of each other.
inline constexpr double kRepeatedOverlap = 0.7;

// Whether `b` is `a` drawn again: both have an area, their widths and their
// heights agree within a factor of two, and their intersection covers at
// least kRepeatedOverlap of the smaller box. (The characters are compared by
// the caller.)
bool is_repeated_box(const geometry::Rect& a, const geometry::Rect& b);

// The characters of one page seen so far, in a grid of the boxes' centres
// (one grid per size class, cells a few times the size of the boxes they
// hold), so that each character is compared with a bounded number of earlier
// ones.
class RepeatedChars {
 public:
  // Whether `ch` with `box` repeats a character seen earlier on `page`; a
  // character that does not is recorded (when its box has an area). Seeing
  // another page forgets the previous one.
  bool repeats(uint64_t page, char32_t ch, const geometry::Rect& box);

 private:
  struct Seen {
    geometry::Rect box;
    char32_t ch;
    uint32_t next;  // the previous character in the same cell, or kNone
  };
  static constexpr uint32_t kNone = UINT32_MAX;

  uint64_t page_ = 0;
  std::vector<Seen> seen_;
  std::unordered_map<uint64_t, uint32_t> cells_;  // cell key -> latest in it
};

}  // namespace tressa::text

#endif  // TRESSA_TEXT_REPEATED_CHARS_H_
