// The content-stream interpreter: executes a page's contents, Form XObjects
// and annotation appearance streams against their resources. It renders
// nothing and tracks only what text extraction needs: the transformation
// matrix, the text state, one clip rectangle, fill colour and alpha, filled
// areas (for the near-white text test), marked content (artefacts versus
// tagged content) and image draws (for the diagnostics). Every shown string
// goes to emit_text_operation.
//
// Operators and operands are lexed straight off the decoded buffer
// (operand_reader.h); the operand stack is one vector reused for the whole
// stream. Every stream a page runs is charged to its work budget
// (work_budget.h).
#ifndef TRESSA_CONTENT_CONTENT_INTERPRETER_H_
#define TRESSA_CONTENT_CONTENT_INTERPRETER_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "content/actual_text.h"
#include "content/covered_text.h"
#include "content/text_show.h"
#include "content/text_state.h"
#include "content/work_budget.h"
#include "document/stream_decode.h"
#include "fonts/font_cache.h"
#include "geometry/geometry.h"
#include "model/object.h"
#include "parser/pdf_doc.h"
#include "text/block_accumulator.h"
#include "text/diagnostics.h"

namespace tressa::content {

// Limits that keep hostile content from exhausting the stack, memory or time.
//
// Painted fills recorded per page-level stream (page content or one
// annotation appearance, Forms included).
inline constexpr size_t kMaxPaintedFills = 4096;
// Saved graphics states; a deeper `q` saves nothing and its `Q` restores
// nothing.
inline constexpr size_t kMaxGraphicsStateDepth = 1024;
// Open marked-content sequences; deeper ones are counted, not stored.
inline constexpr size_t kMaxMarkedContentDepth = 1024;
// Operands kept for one operator; later ones are counted, not stored. No
// operator uses more than six.
inline constexpr size_t kMaxOperands = 64;
// Forms executing inside one another.
inline constexpr size_t kMaxFormNesting = 32;

// What one page's streams share. All references must outlive the calls.
struct PageContentContext {
  const parser::PdfDoc& doc;
  uint64_t page_index = 0;
  // The page box in page space; used only to record image draws.
  std::optional<geometry::Rect> page_rect;
  text::LargeImageDiagnosticsAccumulator* large_images = nullptr;  // optional
  fonts::FontCache& fonts;
  document::DecodedStreamCache& streams;
  CoveredTextFilter& accumulator;  // the page's characters and opaque areas
  ContentGuards& guards;
  bool keep_ocr_layer = false;  // keep render mode 3 text, judged as filled text
};

// Runs one page-level stream (a page's contents or an annotation appearance)
// with the initial text state and a fresh painted-fill list. `resources` may
// be null; `ctm` and `clip` are updated in place. Without a large-image
// accumulator the page rectangle counts as absent. `box` (an appearance's
// BBox, in the stream's space) bounds the areas its paint hides text under.
void run_page_stream(const PageContentContext& page, const model::Object* resources,
                     std::string_view content, geometry::Matrix& ctm,
                     std::optional<geometry::Rect>& clip,
                     const std::optional<geometry::Rect>& box = std::nullopt);

// Runs `content` to its end with the given state. Used for page-level
// streams and, recursively, for Form XObjects; `fills` is the painted-fill
// list shared by a page-level stream and its Forms, and `enclosing_span`
// the replacement-text sequence open where a Form is drawn, which collects
// the Form's glyphs.
void run_content_stream(const PageContentContext& page, const model::Object* resources,
                        std::string_view content, geometry::Matrix& ctm, TextState text,
                        std::optional<geometry::Rect>& clip, std::vector<PaintedFill>& fills,
                        ActualTextSpan* enclosing_span = nullptr);

// The value of a Form or appearance `Matrix` entry: an Array of exactly six
// elements, where an element that is not a number counts as 1 at positions
// a and d and 0 elsewhere; anything else, or no value, gives the identity.
geometry::Matrix matrix_from_object(const model::Object* value);

}  // namespace tressa::content

#endif  // TRESSA_CONTENT_CONTENT_INTERPRETER_H_
