// The marked copy of a text that patterns with \b or \B run over. The
// engine's \b and \B test ASCII word bytes only; in the marked copy every
// character except "\n" stands between two marker bytes, ASCII word bytes for
// a Unicode word character and ASCII non-word bytes for any other, so that at
// a position between two characters the engine sees exactly the markers of
// both and its \b tests the Unicode word property. A pattern rewritten to
// consume a marker before and after each character it matches
// (with_marked_atoms in pattern_rewrite.h) then behaves over the marked copy
// as the original would over the text with Unicode word boundaries.
//
// Leading and trailing markers are different bytes, and a line feed is left
// bare so that (?m)^ and $ still see it. A non-empty match of a rewritten
// pattern therefore starts and ends at character boundaries of the marked
// copy; offsets there map back to offsets in the text.
#ifndef TRESSA_INDEX_MARKED_TEXT_H_
#define TRESSA_INDEX_MARKED_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tressa::index {

// The marker bytes: digits and angle brackets, which no case folding touches.
inline constexpr char kWordLeadMarker = '0';
inline constexpr char kWordTrailMarker = '1';
inline constexpr char kOtherLeadMarker = '<';
inline constexpr char kOtherTrailMarker = '>';

// Every this many characters the marked copy records where it stands in both
// texts; mapping an offset back walks at most this many characters.
inline constexpr size_t kMarkedAnchorSpacing = 32;

struct MarkedAnchor {
  size_t marked = 0;  // offset in the marked copy
  size_t plain = 0;   // the same position in the text
};

struct MarkedText {
  std::string bytes;
  std::vector<MarkedAnchor> anchors;  // one before every kMarkedAnchorSpacing-th character
};

// The marked copy of `text`. A character is a well-formed UTF-8 sequence or a
// maximal ill-formed subpart (a non-word character), as base::decode_utf8_at
// steps.
MarkedText mark_text(std::string_view text);

// Whether `pos` (at most bytes.size()) lies between two characters of the
// marked copy rather than inside a character and its markers.
bool is_char_boundary(const MarkedText& marked, size_t pos);

// The offset in the text of the character boundary `pos` of the marked copy.
size_t plain_offset(const MarkedText& marked, size_t pos);

}  // namespace tressa::index

#endif  // TRESSA_INDEX_MARKED_TEXT_H_
