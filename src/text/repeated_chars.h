// Text drawn again at nearly the same place: a form's label under the same
// word in a field's appearance, a word filled and then stroked by a second
// showing, a shadow drawn a point off, bold faked by drawing each glyph twice
// a fraction of a point apart. A reader sees one copy; the block accumulator
// keeps the first drawn. Repeats are judged per word (a word drawn again over
// an earlier word with the same text), and per character only for a glyph
// drawn again straight after itself, so that no letter is lost to an
// unrelated earlier letter that happens to overlap it.
#ifndef TRESSA_TEXT_REPEATED_CHARS_H_
#define TRESSA_TEXT_REPEATED_CHARS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "geometry/geometry.h"
#include "text/text_direction.h"

namespace tressa::text {

// A glyph drawn again straight after itself covers at least this share of
// the smaller box. Bold faked by an offset of a few tenths of a point covers
// more than 0.9; letters side by side ("ll") do not overlap, and even tightly
// kerned ones cover well under half of each other.
inline constexpr double kRepeatedCharOverlap = 0.7;

// Whether `b`, drawn straight after `a` with the same character, is `a`
// drawn again: both have an area, their widths and their heights agree
// within a factor of two, their centres are no further apart in either axis
// than half the glyph's advance (its shorter side), and their intersection
// covers at least kRepeatedCharOverlap of the smaller box.
bool is_repeated_char_box(const geometry::Rect& a, const geometry::Rect& b);

// A word drawn again covers at least this share of the smaller word's box.
// A copy offset by a point (a shadow, an outline) covers nearly all of a
// word of a few letters; two different occurrences of a word on a page
// (the same word on neighbouring lines, in a table's neighbouring cells) do
// not overlap at all, since lines and cells do not. Half leaves room for a
// copy offset by up to half its height or width while a word that merely
// touches another stays. (For words in a box no taller than a few
// characters are wide, the offset cap below binds first.) A word of one character is held to
// kRepeatedCharOverlap, as a glyph drawn again is: its box is the glyph's
// advance by the font's height, loose enough that neighbouring letters of a
// dense setting can cover half of it.
inline constexpr double kRepeatedWordOverlap = 0.5;
// The widths and the heights of a word and its copy agree within this
// factor: the same text in the same font at the same size has the same box;
// a factor of 1.5 allows for a copy set in the bold or italic variant, or
// drawn with different spacing, but not for the same word at another size.
inline constexpr double kRepeatedWordSizeFactor = 1.5;

// Whether the word boxed by `b` repeats the word (with the same text, of
// `length` characters set in `direction`) boxed by `a`: both have an area,
// widths and heights agree within kRepeatedWordSizeFactor, the centres are
// no further apart in either axis than half a character's advance (the side
// along `direction` shared among the characters, at most the other side:
// lines set closer than their glyph boxes are tall stay apart), and the
// intersection covers at least kRepeatedWordOverlap of the smaller box
// (kRepeatedCharOverlap for one character).
bool is_repeated_word_box(const geometry::Rect& a, const geometry::Rect& b, size_t length,
                          TextDirection direction);

// The words of one page kept so far, in a grid of the boxes' centres (one
// grid per size class, cells a few times the size of the boxes they hold),
// so that each word is compared with a bounded number of earlier ones.
class RepeatedWords {
 public:
  // Whether `text` with `box`, set in `direction`, repeats a word kept
  // earlier on `page`; a word that does not is recorded (when its box has an
  // area). Seeing another page forgets the previous one.
  bool repeats(uint64_t page, std::string_view text, const geometry::Rect& box,
               TextDirection direction);

 private:
  struct Seen {
    geometry::Rect box;
    std::string text;
    uint32_t next;  // the previous word in the same cell, or kNone
  };
  static constexpr uint32_t kNone = UINT32_MAX;

  uint64_t page_ = 0;
  std::vector<Seen> seen_;
  std::unordered_map<uint64_t, uint32_t> cells_;  // cell key -> latest in it
  // The hashes of the texts kept on the page: a word whose text was not seen
  // needs no look in the grid (most words of a page).
  std::unordered_set<uint64_t> texts_;
};

}  // namespace tressa::text

#endif  // TRESSA_TEXT_REPEATED_CHARS_H_
