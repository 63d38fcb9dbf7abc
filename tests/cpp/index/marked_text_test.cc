#include "index/marked_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tressa {
namespace {

using index::is_char_boundary;
using index::mark_text;
using index::MarkedText;
using index::plain_offset;

TEST(MarkedText, MarksWordAndOtherCharactersAndLeavesLineFeedsBare) {
  // é and 中 are word characters, the space, "-" and an ill-formed byte are
  // not; the ill-formed part stays one character.
  EXPECT_EQ(mark_text("a\xC3\xA9 -\n\xE4\xB8\xAD\xFF").bytes,
            "0a1"
            "0\xC3\xA9"
            "1"
            "< >"
            "<->"
            "\n"
            "0\xE4\xB8\xAD"
            "1"
            "<\xFF>");
  EXPECT_EQ(mark_text("").bytes, "");
  EXPECT_EQ(mark_text("\n\n").bytes, "\n\n");
  // Characters that look like markers are marked like any other.
  EXPECT_EQ(mark_text("0<").bytes, "001<<>");
}

TEST(MarkedText, CharacterBoundariesMapBackToTextOffsets) {
  // Long enough to need several anchors.
  std::string text;
  for (int i = 0; i < 40; ++i)
    text += i % 7 == 6 ? "\n"
                       : "\xC3\xA9"
                         "1>";
  const MarkedText marked = mark_text(text);
  std::vector<size_t> plain_boundaries;
  for (size_t pos = 0; pos < marked.bytes.size(); ++pos) {
    if (is_char_boundary(marked, pos)) plain_boundaries.push_back(plain_offset(marked, pos));
  }
  plain_boundaries.push_back(plain_offset(marked, marked.bytes.size()));
  EXPECT_TRUE(is_char_boundary(marked, marked.bytes.size()));
  EXPECT_FALSE(is_char_boundary(marked, marked.bytes.size() + 1));
  // Exactly the character boundaries of the text, in order.
  std::vector<size_t> expected;
  for (size_t pos = 0; pos < text.size();) {
    expected.push_back(pos);
    pos += static_cast<unsigned char>(text[pos]) >= 0x80 ? 2 : 1;
  }
  expected.push_back(text.size());
  EXPECT_EQ(plain_boundaries, expected);
  // Inside a character and its markers is no boundary, even next to bytes
  // that look like markers: "1" between its own markers.
  const MarkedText one = mark_text("1");
  EXPECT_EQ(one.bytes, "011");
  EXPECT_FALSE(is_char_boundary(one, 1));
  EXPECT_FALSE(is_char_boundary(one, 2));
}

}  // namespace
}  // namespace tressa
