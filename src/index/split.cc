/*
 * Cuts text blocks around a regular-expression match so that each piece gets its own rectangle.
 * TextBlockIndex::split picks the blocks wholly inside the optional boundaries and finds each
 * block's first non-empty span with first_split_span. It then reads the block's character boxes
 * and hands them to split_block_at, which maps characters to box counts with char_to_box_map and
 * emits up to three pieces through push_split_segment. The cut blocks are spliced back in block
 * order and a new index with character boxes is built from the result.
 */
#include "index/split.h"

#include <algorithm>

#include "base/float_order.h"
#include "base/unicode_text.h"
#include "index/match_scanner.h"
#include "index/text_block_index.h"

namespace tressa::index {
namespace {

// Each axis is ordered min to max, so a rectangle stored with top below bottom compares the same
// as its upright form.
struct Extents {
  double xmin, ymin, xmax, ymax;
};

Extents extents_of(const geometry::Rectangle& r) {
  return Extents{base::min_num(r.left, r.right), base::min_num(r.top, r.bottom),
                 base::max_num(r.left, r.right), base::max_num(r.top, r.bottom)};
}

// Whether the block lies entirely inside the boundaries (a NaN edge in the
// block never does).
bool inside_boundaries(const geometry::Rectangle& block, const geometry::Rectangle& boundaries) {
  const Extents k = extents_of(block);
  const Extents b = extents_of(boundaries);
  // The comparisons use <=, so a block that only shares an edge with the boundaries is rejected
  // here.
  if (b.ymax <= k.ymin || k.xmax <= b.xmin || b.xmax <= k.xmin || k.ymax <= b.ymin) return false;
  const double area = (k.xmax - k.xmin) * (k.ymax - k.ymin);
  // A block with zero area fails here, which also keeps the division below from dividing by zero.
  if (!(area > 0)) return false;
  const double ix =
      base::max_num(base::min_num(k.xmax, b.xmax) - base::max_num(k.xmin, b.xmin), 0.0);
  const double iy =
      base::max_num(base::min_num(k.ymax, b.ymax) - base::max_num(k.ymin, b.ymin), 0.0);
  // Only blocks wholly inside count. A 10×10 block with half its height outside gives iy = 5 and
  // 50 / 100 = 0.5, so it is rejected.
  return ix * iy / area >= 1;
}

// The first non-empty span of a match: group 1 when it took part, else the
// whole match.
std::optional<ByteRange> first_split_span(const CompiledPattern& re, std::string_view text) {
  std::optional<MarkedText> marked;
  // Patterns compiled for marked text scan a marked copy of the block text; other forms scan the
  // plain text.
  if (re.form == TextForm::kMarked) marked = mark_text(text);
  MatchScanner scanner(re, text, marked ? &*marked : nullptr, /*groups=*/1);
  while (scanner.next()) {
    const ByteRange span = scanner.group(1).value_or(scanner.match());
    // Empty matches are skipped so that a later real span can still be found.
    if (!span.empty()) return span;
  }
  return std::nullopt;
}

// split_block_at uses this exact comparison of text and all four edges to detect a cut that merely
// reproduces the original block.
bool same_block(const ScopedBlock& piece, const text::TextBlock& block) {
  return piece.text == block.text && piece.rect.top == block.rect.top &&
         piece.rect.left == block.rect.left && piece.rect.bottom == block.rect.bottom &&
         piece.rect.right == block.rect.right;
}

struct Replacement {
  size_t block = 0;
  std::vector<ScopedBlock> pieces;
};

}  // namespace

void push_split_segment(std::vector<ScopedBlock>& out, uint64_t page_index, std::string_view text,
                        std::span<const text::CharBBox> boxes, size_t from, size_t to) {
  // An empty text or box range adds nothing, so a span at the block's edge yields fewer pieces.
  if (text.empty() || from >= to || to > boxes.size()) return;
  ScopedBlock piece;
  piece.text = std::string(text);
  piece.page_index = page_index;
  piece.chars.assign(boxes.begin() + from, boxes.begin() + to);
  const text::CharBBox& first = boxes[from];
  piece.style = first.style;
  // The rectangle starts as the first box and widens over every box in the range.
  piece.rect = geometry::Rectangle{first.top, first.left, first.bottom, first.right};
  for (const text::CharBBox& c : piece.chars) {
    piece.rect.top = base::min_num(piece.rect.top, c.top);
    piece.rect.left = base::min_num(piece.rect.left, c.left);
    piece.rect.bottom = base::max_num(piece.rect.bottom, c.bottom);
    piece.rect.right = base::max_num(piece.rect.right, c.right);
  }
  out.push_back(std::move(piece));
}

std::optional<std::vector<size_t>> char_to_box_map(std::string_view text,
                                                   std::span<const text::CharBBox> boxes) {
  // Entry k is the box count after k characters, so the map has one more entry than there are
  // characters.
  std::vector<size_t> map{0};
  size_t cursor = 0;
  for (size_t pos = 0; pos < text.size();) {
    const base::DecodedChar d = base::decode_utf8_at(text, pos);
    pos = d.next;
    if (!base::is_white_space(d.ch)) {
      // The search resumes after the last consumed box, so boxes showing other characters are
      // absorbed into this one. For "a b" over boxes a and b, the map is 0, 1, 1, 2.
      auto it = std::find_if(boxes.begin() + cursor, boxes.end(),
                             [&](const text::CharBBox& b) { return b.ch == d.ch; });
      if (it == boxes.end()) return std::nullopt;
      cursor = static_cast<size_t>(it - boxes.begin()) + 1;
    }
    map.push_back(cursor);
  }
  return map;
}

std::optional<std::vector<ScopedBlock>> split_block_at(const text::TextBlock& block,
                                                       std::span<const text::CharBBox> boxes,
                                                       size_t begin, size_t end) {
  const std::string_view text = block.text;
  std::optional<std::vector<size_t>> map = char_to_box_map(text, boxes);
  if (!map) return std::nullopt;
  // Character positions of the byte offsets; a span that does not start and
  // end on character boundaries leaves the block whole.
  std::vector<size_t> boundaries{0};
  for (size_t pos = 0; pos < text.size();)
    boundaries.push_back(pos = base::next_char_offset(text, pos));
  auto cs = std::lower_bound(boundaries.begin(), boundaries.end(), begin);
  auto ce = std::lower_bound(boundaries.begin(), boundaries.end(), end);
  // Requiring an exact boundary rejects offsets that fall inside a multi-byte character or beyond
  // the text.
  if (cs == boundaries.end() || *cs != begin || ce == boundaries.end() || *ce != end) {
    return std::nullopt;
  }
  // For "ab-cd" with one box per character and span [2, 3), p = 2 and q = 3, giving the pieces
  // "ab", "-" and "cd".
  const size_t p = (*map)[static_cast<size_t>(cs - boundaries.begin())];
  const size_t q = (*map)[static_cast<size_t>(ce - boundaries.begin())];
  std::vector<ScopedBlock> pieces;
  push_split_segment(pieces, block.page_index, text.substr(0, begin), boxes, 0, p);
  push_split_segment(pieces, block.page_index, text.substr(begin, end - begin), boxes, p, q);
  // The tail takes every remaining box, including any boxes after the last matched character.
  push_split_segment(pieces, block.page_index, text.substr(end), boxes, q, boxes.size());
  if (pieces.empty() || (pieces.size() == 1 && same_block(pieces.front(), block))) {
    return std::nullopt;
  }
  for (ScopedBlock& piece : pieces) piece.direction = block.direction;
  return pieces;
}

std::variant<TextBlockIndex, RegexError, MissingCharBoxes> TextBlockIndex::split(
    std::string_view pattern, const std::optional<geometry::Rectangle>& boundaries) const {
  auto compiled = compiled_regex(pattern);
  // The pattern is checked before the boxes, so an invalid pattern reports RegexError even on an
  // index without boxes.
  if (RegexError* error = std::get_if<RegexError>(&compiled)) return std::move(*error);
  if (!chars_) return MissingCharBoxes{};
  const CompiledPattern& re = *std::get<CompiledRegex>(compiled);

  std::vector<text::CharBBox> boxes;
  std::vector<Replacement> replacements;
  for (size_t i = 0; i < blocks_.size(); ++i) {
    if (boundaries && !inside_boundaries(blocks_[i].rect, *boundaries)) continue;
    const std::optional<ByteRange> span = first_split_span(re, blocks_[i].text);
    if (!span) continue;
    chars_->read(i, boxes);
    auto pieces = split_block_at(blocks_[i], boxes, span->begin, span->end);
    if (pieces) replacements.push_back(Replacement{i, std::move(*pieces)});
  }
  // With no cut, the result is a new index that shares the same character boxes and style table.
  if (replacements.empty()) return from_parts(blocks_, chars_, page_rects_, styles_);

  std::vector<ScopedBlock> out;
  // Each replacement turns one block into at most three pieces, so two extra slots per replacement
  // are always enough.
  out.reserve(blocks_.size() + 2 * replacements.size());
  auto next = replacements.begin();
  for (size_t i = 0; i < blocks_.size(); ++i) {
    // Replacements were collected in increasing block order, so a single forward cursor can pair
    // them with the blocks.
    if (next != replacements.end() && next->block == i) {
      for (ScopedBlock& piece : next->pieces) out.push_back(std::move(piece));
      ++next;
      continue;
    }
    // Untouched blocks carry their own character boxes, so the rebuilt index keeps boxes for every
    // block.
    out.push_back(ScopedBlock{blocks_[i].text, blocks_[i].page_index, blocks_[i].rect,
                              chars_->block(i), blocks_[i].direction, blocks_[i].style});
  }
  return index_from_scoped_blocks(std::move(out), /*with_chars=*/true, page_rects_, styles_);
}

}  // namespace tressa::index
