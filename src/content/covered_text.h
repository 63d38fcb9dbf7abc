// Text hidden by what is painted over it. The characters of a page (its
// content, its Forms and its annotation appearances, in showing order) are
// held together with the opaque areas painted after them (content_interpreter.h
// says which fills and images count); when the page ends, a character is
// dropped when an area painted after it hides its glyph box (area_hides_glyph),
// and the rest go on to the block accumulator in their order. This is how a
// black box "redacts" the words under it, or a white one clears them.
//
// Bounds: at most kMaxOpaqueAreas areas are kept per page (later ones hide
// nothing, so their text is kept), and each character is tested against at
// most kMaxCoverTestsPerChar areas, the latest first (an area past them does
// not hide it), over a uniform grid of the areas: the page's end costs
// O(characters x kMaxCoverTestsPerChar) plus the grid.
#ifndef TRESSA_CONTENT_COVERED_TEXT_H_
#define TRESSA_CONTENT_COVERED_TEXT_H_

#include <cstddef>
#include <optional>
#include <vector>

#include "geometry/geometry.h"
#include "text/block_accumulator.h"
#include "text/char_style.h"
#include "text/page_text.h"
#include "text/text_direction.h"

namespace tressa::content {

inline constexpr size_t kMaxOpaqueAreas = 4096;
inline constexpr size_t kMaxCoverTestsPerChar = 64;

// Whether an opaque `area` hides the glyph box of a character whose text
// advances in `direction` on the page: the area holds the box's centre, spans
// the box along the advance (missing at most 0.1 pt or 1% of it), and covers
// at least half of it across the advance. A redaction bar spans the words it
// hides but is often lower than their boxes; a field's background that starts
// inside a glyph's box (wider than its ink) spans only part of it and leaves
// the character, which is then visible, alone.
bool area_hides_glyph(const geometry::Rect& area, const geometry::Rect& glyph,
                      text::TextDirection direction);

// Stands between text showing and a block accumulator for one page at a
// time: same calls as the accumulator, plus the opaque areas.
class CoveredTextFilter {
 public:
  explicit CoveredTextFilter(text::BlockAccumulator& out) : out_(out) {}

  // As BlockAccumulator::add_char and flush_current_text_block, held until
  // finish_page.
  void add_char(double font_size, const text::PageChar& ch,
                text::TextDirection direction = text::TextDirection::kLeftToRight);
  void flush_current_text_block();
  text::StyleTable& styles() { return out_.styles(); }

  // An opaque area painted now, in page space. Nothing is kept when no
  // character shown so far can lie under it, or when the page holds
  // kMaxOpaqueAreas already.
  void add_opaque_area(const geometry::Rect& area);

  // Drops the characters hidden by areas painted after them and feeds the
  // rest to the accumulator; the filter is then empty, ready for a page.
  void finish_page();

 private:
  struct HeldChar {
    text::PageChar ch;
    double font_size = 0;
    text::TextDirection direction = text::TextDirection::kLeftToRight;
    bool flush = false;  // a flush_current_text_block, not a character
  };
  struct OpaqueArea {
    geometry::Rect rect;
    size_t held_before = 0;  // characters held when the area was painted
  };

  text::BlockAccumulator& out_;
  std::vector<HeldChar> held_;
  std::optional<geometry::Rect> held_bounds_;  // union of the held characters' boxes
  std::vector<OpaqueArea> areas_;
};

}  // namespace tressa::content

#endif  // TRESSA_CONTENT_COVERED_TEXT_H_
