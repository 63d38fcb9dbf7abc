// Turns the stream of positioned characters coming out of text showing into
// word-level text blocks, in page space (page_text.h): a block is a run of
// non-whitespace characters on one page that follow each other along their
// direction of advance, on the same line, in the same size, without a gap.
// Also removes exact duplicate blocks, and rewrites style indices, once the
// blocks are in document coordinates.
#ifndef TRESSA_TEXT_BLOCK_ACCUMULATOR_H_
#define TRESSA_TEXT_BLOCK_ACCUMULATOR_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "geometry/geometry.h"
#include "text/block_chars.h"
#include "text/char_style.h"
#include "text/page_text.h"
#include "text/repeated_chars.h"
#include "text/text_block.h"
#include "text/text_direction.h"

namespace tressa::text {

// The blocks of a page (or of several pages shown one after the other), the
// characters of each when they are collected, and the styles they name: what
// an accumulator hands over when it is finished.
struct PageText {
  std::vector<PageBlock> blocks;
  // One list per block, parallel to `blocks`; empty when characters are not
  // collected.
  PageBlockChars chars;
  // The styles the blocks and characters name (and possibly more).
  StyleTable styles;
};

// Collects the blocks of one page (or of a whole document, fed page by page).
// Fed by text showing, one character at a time; owned by one thread at a
// time.
class BlockAccumulator {
 public:
  explicit BlockAccumulator(bool collect_chars) : collect_chars_(collect_chars) {}

  // Feeds one shown character with the `Tf` font size it was shown in and
  // the direction its glyphs advance in on the unrotated page. A character
  // continues the open block only in the block's direction, and the gap,
  // baseline and height rules are measured in the frame of that direction.
  // Whitespace (the white-space control characters included: tab, line
  // feed, carriage return...) ends the open block and is never stored; any
  // other control character (C0, DEL, C1) is dropped and changes nothing,
  // as is a glyph drawn again straight after itself at nearly the same place
  // (repeated_chars.h). A word that repeats one kept earlier on the page at
  // nearly the same place is dropped when it ends (see
  // flush_current_text_block): the first drawn stays.
  void add_char(double font_size, const PageChar& ch,
                TextDirection direction = TextDirection::kLeftToRight);

  // Ends the open block. Runs of more than two characters made only of `_`
  // and `-` (form-fill lines, rules) are discarded, and so is a word drawn
  // again over an earlier word of the page with the same text, or the copy
  // of a word that follows it inside the block (repeated_chars.h). The previous glyph, size
  // and character are remembered across a flush.
  void flush_current_text_block();

  // Flushes and hands over everything collected; the accumulator is left
  // empty and its working buffers released.
  PageText finish();

  bool collects_chars() const { return collect_chars_; }

  // The styles of what is shown: text showing interns each style here and
  // gives its characters the index.
  StyleTable& styles() { return text_.styles; }

 private:
  // `frame_box` is the character's box in the reading frame of `direction`.
  bool ends_block_before(double font_size, const PageChar& ch, const geometry::Rect& frame_box,
                         TextDirection direction) const;
  void forget_previous();
  // Cuts the open block to its first half while it is a word followed by
  // its own copy drawn over it.
  void drop_repeated_half();

  // The open block: present while a block is active (its box is valid then).
  std::optional<geometry::Rect> current_box_;
  uint64_t current_page_ = 0;
  TextDirection current_direction_ = TextDirection::kLeftToRight;
  uint32_t current_style_ = kNoStyle;
  std::string current_text_;             // UTF-8, reused between blocks
  std::vector<PageChar> current_chars_;  // kept even when not collected

  // The previous character, its box (in the reading frame of its direction)
  // and its font size.
  std::optional<geometry::Rect> last_glyph_;
  TextDirection last_direction_ = TextDirection::kLeftToRight;
  std::optional<double> last_size_;
  std::optional<char32_t> last_char_;

  // The last character drawn (not white space), kept or not, to find a glyph
  // drawn again straight after itself.
  std::optional<PageChar> last_drawn_;
  RepeatedWords repeated_words_;  // the page's words, to find those drawn again
  PageText text_;                 // the blocks flushed so far, and their characters
  bool collect_chars_;
};

// Removes exact duplicates: a block is dropped when an earlier one has the
// same text, page and box (box compared after normalising its edges to
// min/max order, -0.0 counting as 0.0). Order is kept. `chars` stays parallel
// to `blocks` (a dropped block's character list goes with it); it may be
// empty (not collected).
void dedupe_exact_blocks_with_chars(std::vector<TextBlock>& blocks, BlockChars& chars);

// Rewrites the style indices of `blocks` and `chars` (which may be empty)
// through `mapping` (see remap_style); nothing when `mapping` maps every
// index to itself.
void remap_block_styles(std::span<const uint32_t> mapping, std::vector<TextBlock>& blocks,
                        BlockChars& chars);

}  // namespace tressa::text

#endif  // TRESSA_TEXT_BLOCK_ACCUMULATOR_H_
