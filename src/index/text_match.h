// TextMatch: one match of a pattern in the document text, exactly: its
// offsets in characters, its capture groups, the boxes of the matched
// characters with one rectangle per line, and the blocks it touches.
#ifndef TRESSA_INDEX_TEXT_MATCH_H_
#define TRESSA_INDEX_TEXT_MATCH_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "geometry/geometry.h"
#include "text/text_block.h"

namespace tressa::index {

// Characters [begin, end) of the document text.
struct CharRange {
  size_t begin = 0;
  size_t end = 0;
  friend bool operator==(const CharRange&, const CharRange&) = default;
};

struct TextMatch {
  std::string text;  // the matched characters, UTF-8
  uint64_t page_index = 0;
  CharRange range;  // in the document text
  // Capture groups 1 … n; absent for a group that took no part.
  std::vector<std::optional<CharRange>> groups;
  // Per line of the page text that the match reaches, the span of the boxes
  // of its matched characters, in line order. A block whose characters
  // cannot be told apart (no boxes, or boxes that do not follow its text)
  // lends its whole rectangle and no characters.
  std::vector<geometry::Rectangle> rects;
  std::vector<text::CharBBox> chars;  // the matched characters' boxes, in text order
  std::vector<size_t> blocks;         // the blocks touched, in page-text order
};

struct TextMatches {
  std::vector<TextMatch> matches;
  size_t group_count = 0;
  // The named groups with their numbers, by name.
  std::vector<std::pair<std::string, size_t>> group_names;
};

}  // namespace tressa::index

#endif  // TRESSA_INDEX_TEXT_MATCH_H_
