// Text showing: turns the bytes of one shown string into characters through
// the current font, places each glyph with the PDF text-space rules, drops
// what cannot be seen (invisible render modes, zero alpha, clipping,
// near-white text off any contrasting fill), feeds the rest to the page's
// characters (covered_text.h, which drops what later paint hides) with their
// style (font name, size on the page, fill colour, bold, italic) and
// advances the text matrix.
//
// Near-white text counts as visible only over a contrasting fill painted
// before it by the same page-level stream (page content or one annotation
// appearance, its Forms included): with none under it, it lies on the white
// paper and is dropped, unless a shading was painted over no clip (its
// extent is unknown).
// Text tagged invisible (render mode 3 or 7 inside tagged content) is kept
// whatever its mode, alpha and colour.
//
// Boxes are produced in the page's default user space (y upwards, before any
// page rotation or offset).
#ifndef TRESSA_CONTENT_TEXT_SHOW_H_
#define TRESSA_CONTENT_TEXT_SHOW_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "content/actual_text.h"
#include "content/covered_text.h"
#include "content/text_state.h"
#include "content/visibility.h"
#include "document/stream_decode.h"
#include "fonts/font_cache.h"
#include "fonts/resolved_font.h"
#include "geometry/geometry.h"
#include "model/object.h"
#include "parser/pdf_doc.h"
#include "text/block_accumulator.h"

namespace tressa::content {

// Everything one shown string reads besides the text state.
struct TextShowContext {
  const parser::PdfDoc& doc;
  uint64_t page_index = 0;
  fonts::FontCache& fonts;
  const model::Object* resources;    // the resources the string is shown with
  fonts::FontNameIndex& font_names;  // their font names
  document::DecodedStreamCache& streams;
  const geometry::Matrix& ctm;
  const std::optional<geometry::Rect>& clip;
  std::span<const PaintedFill> fills;  // the fills painted so far
  // Something was painted over no clip (a shading): near-white text has
  // a background anywhere.
  bool painted_everywhere = false;
  const PaintedFillIndex* fill_index;  // over a prefix of `fills`, or nullptr
  bool tagged_invisible = false;       // render mode 3/7 inside tagged content
  CoveredTextFilter& accumulator;      // the page's characters go here
  // Per-code text, reused across strings so that decoding does not allocate.
  std::u32string& code_text_buffer;
  // Characters the page may still emit; none are emitted at 0.
  uint64_t& chars_left;
  // Text in render mode 3 (an OCR text layer) is kept and judged like
  // filled text: its clip, colour and alpha still apply.
  bool keep_ocr_layer = false;
  // The open replacement-text sequence, if any: glyphs are collected into it
  // instead of emitting their characters.
  ActualTextSpan* actual_text = nullptr;
};

// The part of a glyph's box that a clip lets through: nothing when the box
// lies wholly outside the clip (touching edges count as inside) or, unless
// `keep_any_part`, when less than a quarter of its area is inside.
std::optional<geometry::Rect> clip_glyph_box(const geometry::Rect& box, const geometry::Rect& clip,
                                             bool keep_any_part);

// The index in `styles` of the style of characters shown with `font` at
// the effective size `size` (points on the page) in the fill `color`
// (absent: unknown).
uint32_t intern_style(text::StyleTable& styles, const fonts::FontStyle& font, double size,
                      const std::optional<Rgb>& color);

// Shows one string: resolves the font when the state holds none yet, splits
// the bytes into codes and places each glyph. Without a font, for an empty
// string, or when the render mode and alphas make the text invisible, nothing
// is emitted and the text matrix stays where it was. With keep_ocr_layer,
// render mode 3 counts as mode 0 (fill) for every visibility rule.
void emit_text_operation(const TextShowContext& ctx, TextState& state, std::string_view bytes);

}  // namespace tressa::content

#endif  // TRESSA_CONTENT_TEXT_SHOW_H_
