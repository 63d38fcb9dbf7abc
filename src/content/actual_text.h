// Replacement text of marked content: a sequence opened by BDC whose
// properties carry "ActualText" stands for that text, whatever its glyphs
// decode to. Text showing collects the visible glyphs the sequence spans
// instead of emitting their characters; when the sequence ends, the
// replacement text is emitted over the collected glyphs' boxes.
#ifndef TRESSA_CONTENT_ACTUAL_TEXT_H_
#define TRESSA_CONTENT_ACTUAL_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "content/covered_text.h"
#include "geometry/geometry.h"
#include "model/object.h"
#include "parser/pdf_doc.h"
#include "text/block_accumulator.h"

namespace tressa::content {

// One visible glyph inside a replacement sequence.
struct SpannedGlyph {
  geometry::Rect box;         // page space, clipped as its characters would be
  geometry::Point direction;  // page-space direction the text advances in
  double font_size = 0;
  uint32_t style = text::kNoStyle;  // of the glyph's characters
};

// Glyphs one sequence collects at most; later ones still advance the text
// but add no box.
inline constexpr size_t kMaxSpannedGlyphs = 1u << 16;

// An open replacement sequence.
struct ActualTextSpan {
  std::u32string text;
  std::vector<SpannedGlyph> glyphs;

  void add(const SpannedGlyph& glyph) {
    if (glyphs.size() < kMaxSpannedGlyphs) glyphs.push_back(glyph);
  }
};

// The replacement text of a BDC from the operands after its tag: a single
// name of a properties dictionary in `property_resources` (the "Properties"
// entry of the resources) whose "ActualText" is a string, or an inline
// dictionary, which the operand reader hands over as its keys and values
// one after another, holding the name ActualText followed by a string.
// Nothing without one.
std::optional<std::u32string> actual_text_of(const parser::PdfDoc& doc,
                                             std::span<const model::Object> properties,
                                             const model::Dictionary* property_resources);

// The box each of `count` characters gets from `glyphs`, in order: with at
// least as many glyphs as characters, character i covers glyphs from
// floor(i * m / count) up to floor((i + 1) * m / count); with fewer, the
// characters that fall on one glyph share it in equal parts along its
// direction.
std::vector<geometry::Rect> share_glyph_boxes(const std::vector<SpannedGlyph>& glyphs,
                                              size_t count);

// Emits a finished sequence: its non-white-space characters take the
// glyphs' boxes in order (share_glyph_boxes) and the style of the glyph
// their box begins on; white space ends the word as any shown white space
// does. Nothing is emitted when no glyph was visible.
// Each character counts against `chars_left`.
void emit_actual_text(const ActualTextSpan& span, uint64_t page_index, uint64_t& chars_left,
                      CoveredTextFilter& accumulator);

}  // namespace tressa::content

#endif  // TRESSA_CONTENT_ACTUAL_TEXT_H_
