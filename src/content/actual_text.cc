/*
 * Handles ActualText replacement. It reads the replacement string of a BDC, either from a named
 * properties dictionary or from inline key/value operands. It then shares the boxes of the glyphs
 * the sequence spanned among the replacement's visible characters and emits those characters into
 * the covered-text filter. share_glyph_boxes either unites runs of glyphs for one character or
 * splits one glyph among several characters with part_of. emit_actual_text walks the text, places
 * white space at the box of the previous visible character, and stops when the page's character
 * budget runs out.
 */
#include "content/actual_text.h"

#include <algorithm>
#include <cmath>

#include "base/pdf_text_string.h"
#include "base/unicode_text.h"
#include "text/text_direction.h"

namespace tressa::content {
namespace {

geometry::Rect united(const geometry::Rect& a, const geometry::Rect& b) {
  return geometry::Rect{std::fmin(a.min_x, b.min_x), std::fmin(a.min_y, b.min_y),
                        std::fmax(a.max_x, b.max_x), std::fmax(a.max_y, b.max_y)};
}

// Part `index` of `parts` equal parts of a glyph's box, cut across its
// direction and counted in that direction.
geometry::Rect part_of(const SpannedGlyph& glyph, size_t index, size_t parts) {
  // With 3 parts, index 0 and direction (-1, 0) on a box spanning x 0..30, the result is x 20..30:
  // when text runs backwards, the first part lies at the high end.
  const geometry::Rect& box = glyph.box;
  const double a = static_cast<double>(index) / static_cast<double>(parts);
  const double b = static_cast<double>(index + 1) / static_cast<double>(parts);
  // Equal magnitudes of x and y count as horizontal.
  const bool along_x = std::fabs(glyph.direction.x) >= std::fabs(glyph.direction.y);
  const bool backwards = along_x ? glyph.direction.x < 0 : glyph.direction.y < 0;
  const double low = along_x ? box.min_x : box.min_y;
  const double size = along_x ? box.max_x - box.min_x : box.max_y - box.min_y;
  const double from = backwards ? low + size * (1 - b) : low + size * a;
  const double to = backwards ? low + size * (1 - a) : low + size * b;
  return along_x ? geometry::Rect{from, box.min_y, to, box.max_y}
                 : geometry::Rect{box.min_x, from, box.max_x, to};
}

}  // namespace

std::optional<std::u32string> actual_text_of(const parser::PdfDoc& doc,
                                             std::span<const model::Object> properties,
                                             const model::Dictionary* property_resources) {
  // A single operand is read as a name looked up in property_resources.
  if (properties.size() == 1) {
    const std::string* name = properties[0].as_name();
    const model::Dictionary* dict = name ? doc.get_dict(property_resources, *name) : nullptr;
    const std::string* bytes = doc.get_string(dict, "ActualText");
    if (!bytes) return std::nullopt;
    return base::decode_pdf_text_string(*bytes);
  }
  // Every position is tried as a key, and the first ActualText name followed by a string wins. An
  // ActualText name followed by a non-string is passed over.
  for (size_t i = 0; i + 1 < properties.size(); ++i) {
    const std::string* key = properties[i].as_name();
    if (!key || *key != "ActualText") continue;
    if (const std::string* bytes = properties[i + 1].as_string()) {
      return base::decode_pdf_text_string(*bytes);
    }
  }
  return std::nullopt;
}

std::vector<geometry::Rect> share_glyph_boxes(const std::vector<SpannedGlyph>& glyphs,
                                              size_t count) {
  std::vector<geometry::Rect> boxes;
  const size_t m = glyphs.size();
  if (m == 0 || count == 0) return boxes;
  boxes.reserve(count);
  if (m >= count) {
    for (size_t i = 0; i < count; ++i) {
      // With m = 5 glyphs and count = 2, character 0 gets glyphs 0..1 (end 2) and character 1 gets
      // glyphs 2..4 (end 5). Because m >= count, end is always above first, so each box covers at
      // least one glyph.
      const size_t first = i * m / count;
      const size_t end = (i + 1) * m / count;
      geometry::Rect box = glyphs[first].box;
      for (size_t g = first + 1; g < end; ++g) box = united(box, glyphs[g].box);
      boxes.push_back(box);
    }
    return boxes;
  }
  // Character i falls on glyph i * m / count; the characters of one glyph
  // are consecutive.
  size_t i = 0;
  while (i < count) {
    // With m = 2 and count = 3, characters 0 and 1 map to glyph 0 and split it in halves, and
    // character 2 gets all of glyph 1.
    const size_t glyph = i * m / count;
    size_t end = i;
    while (end < count && end * m / count == glyph) ++end;
    for (size_t k = i; k < end; ++k) boxes.push_back(part_of(glyphs[glyph], k - i, end - i));
    i = end;
  }
  return boxes;
}

void emit_actual_text(const ActualTextSpan& span, uint64_t page_index, uint64_t& chars_left,
                      CoveredTextFilter& accumulator) {
  if (span.glyphs.empty()) return;
  // Only non-white-space characters take boxes; white space reuses a neighbour's box.
  const size_t visible = static_cast<size_t>(std::count_if(
      span.text.begin(), span.text.end(), [](char32_t c) { return !base::is_white_space(c); }));
  const std::vector<geometry::Rect> boxes = share_glyph_boxes(span.glyphs, visible);
  const size_t m = span.glyphs.size();
  size_t next = 0;
  for (char32_t c : span.text) {
    // The budget is checked before every character, white space included.
    if (chars_left == 0) return;
    // White space only ends the word; it is placed where the last
    // character ended.
    const bool white = base::is_white_space(c);
    // White space at the very start takes box 0.
    const size_t index = white ? (next == 0 ? 0 : next - 1) : next;
    // Since glyphs is not empty, boxes is empty only when visible is 0; every character is then
    // white space and uses the first glyph's box.
    const geometry::Rect& box = boxes.empty() ? span.glyphs.front().box : boxes[index];
    const SpannedGlyph& glyph =
        span.glyphs[std::min(index * m / std::max<size_t>(visible, 1), m - 1)];
    --chars_left;
    accumulator.add_char(glyph.font_size, text::PageChar{page_index, box, c, glyph.style},
                         text::direction_of_advance(glyph.direction.x, glyph.direction.y));
    if (!white) ++next;
  }
}

}  // namespace tressa::content
