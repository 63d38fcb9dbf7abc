// The content-stream interpreter: executes a page's contents, Form XObjects
// and annotation appearance streams against their resources. It renders
// nothing and tracks only what text extraction needs: the transformation
// matrix, the text state, one clip rectangle, fill colour and alpha, filled
// areas (for the near-white text test), marked content (artefacts versus
// tagged content) and image draws (for the diagnostics). Every shown string
// goes to emit_text_operation.
//
// Operators and operands are lexed straight off the decoded buffer; the
// operand stack is one vector reused for the whole stream.
#ifndef TRESSA_CONTENT_CONTENT_INTERPRETER_H_
#define TRESSA_CONTENT_CONTENT_INTERPRETER_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "model/object.h"
#include "parser/pdf_doc.h"
#include "text/block_accumulator.h"
#include "text/diagnostics.h"
#include "fonts/font_cache.h"
#include "geometry/geometry.h"
#include "document/stream_decode.h"
#include "content/text_show.h"
#include "content/text_state.h"
#include "tokenizer/lexer.h"
#include "tokenizer/token.h"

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
// Nesting of array operands; deeper arrays are read to their end and
// dropped.
inline constexpr int kMaxOperandArrayDepth = 32;
// Forms executing inside one another.
inline constexpr size_t kMaxFormNesting = 32;
// Content bytes one page may interpret in all: its content streams, its
// Forms and its annotation appearances, each Form or appearance run charged a
// fixed cost on top of its size (which bounds the runs of tiny streams).
// Forms that invoke each other many times over would otherwise multiply the
// work without bound.
inline constexpr uint64_t kMaxContentBytesPerPage = uint64_t{256} << 20;
inline constexpr uint64_t kContentRunCost = 1024;
// Characters one page may emit; later ones are dropped. A small stream that
// inflates to a gigabyte of text would otherwise need tens of gigabytes of
// character boxes.
inline constexpr uint64_t kMaxCharsPerPage = uint64_t{1} << 22;
// The same bounds for a whole document, shared equally by its pages so that
// a page's share does not depend on the order in which pages run.
inline constexpr uint64_t kMaxContentBytesPerDocument = uint64_t{8} << 30;
inline constexpr uint64_t kMaxCharsPerDocument = uint64_t{1} << 26;

// One page's share of the work bounds.
struct PageBudget {
  uint64_t content_bytes = kMaxContentBytesPerPage;
  uint64_t chars = kMaxCharsPerPage;
};

// The share of each page of a document of `page_count` pages.
PageBudget page_budget(size_t page_count);

// Work bounds shared by every stream interpreted for one page.
struct ContentGuards {
  // Stream objects of the Forms being executed, outermost first: a Form met
  // again while it runs is not entered.
  std::vector<const model::Object*> active_forms;
  uint64_t content_bytes_left = kMaxContentBytesPerPage;
  uint64_t chars_left = kMaxCharsPerPage;

  ContentGuards() = default;
  explicit ContentGuards(const PageBudget& budget)
      : content_bytes_left(budget.content_bytes), chars_left(budget.chars) {}

  // Charges one run of a Form or appearance stream of `size` bytes; false
  // (and nothing left for later runs) when the page's budget cannot pay it.
  bool charge_nested_run(size_t size);
};

// What one page's streams share. All references must outlive the calls.
struct PageContentContext {
  const parser::PdfDoc& doc;
  uint64_t page_index = 0;
  // The page box in page space; used only to record image draws.
  std::optional<geometry::Rect> page_rect;
  text::LargeImageDiagnosticsAccumulator* large_images = nullptr;  // optional
  fonts::FontCache& fonts;
  document::DecodedStreamCache& streams;
  text::BlockAccumulator& accumulator;
  ContentGuards& guards;
  bool keep_ocr_layer = false;  // keep render mode 3 text, judged as filled text
};

// Runs one page-level stream (a page's contents or an annotation appearance)
// with the initial text state and a fresh painted-fill list. `resources` may
// be null; `ctm` and `clip` are updated in place. Without a large-image
// accumulator the page rectangle counts as absent.
void process_page_content_with_blocks(const PageContentContext& page,
                                      const model::Object* resources, std::string_view content,
                                      geometry::Matrix& ctm, std::optional<geometry::Rect>& clip);

// Runs `content` to its end with the given state. Used for page-level
// streams and, recursively, for Form XObjects; `fills` is the painted-fill
// list shared by a page-level stream and its Forms.
void process_content_impl(const PageContentContext& page, const model::Object* resources,
                          std::string_view content, geometry::Matrix& ctm, TextState text,
                          std::optional<geometry::Rect>& clip, std::vector<PaintedFill>& fills);

// Reads operands off a content stream. Dictionaries are never built: the
// keys and values of an inline dictionary become separate operands.
struct ContentTokenizer {
  tokenizer::Lexer lexer;

  explicit ContentTokenizer(std::string_view content) : lexer(content) {}

  // Turns one token into an operand: numbers, booleans, null, strings and
  // names as they are; `[` reads up to its `]` (or the end of the data) into
  // an Array, dropping the tokens that give nothing. Keywords, `<<`, `>>`
  // and a stray `]` give nothing.
  std::optional<model::Object> parse_object_from_token(tokenizer::Token&& token);

  // Hands back an array operand that is no longer needed, so that the next
  // array (most are `TJ` operands) reuses its storage.
  void recycle(model::Array&& array);

 private:
  model::Array read_array(int depth);

  std::vector<model::Array> spare_arrays_;
};

// A Form or appearance `Matrix` entry (resolved once): an Array of exactly
// six elements, where an element that is not a number counts as 1 at
// positions a and d and 0 elsewhere; anything else, or no entry, gives the
// identity.
geometry::Matrix matrix_from_object(const parser::PdfDoc& doc, const model::Object* entry);

// CMYK to RGB: each channel 1 - min(1, colour + black), inputs clamped.
Rgb rgb_from_cmyk(double c, double m, double y, double k);

}  // namespace tressa::content

#endif  // TRESSA_CONTENT_CONTENT_INTERPRETER_H_
