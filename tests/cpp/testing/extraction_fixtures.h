// Helpers for extraction tests: fonts with simple known metrics, running one
// content stream against an in-memory document, and extracting a generated
// PDF file end to end.
#ifndef TRESSA_TESTING_EXTRACTION_FIXTURES_H_
#define TRESSA_TESTING_EXTRACTION_FIXTURES_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "extract/extract_text.h"
#include "geometry/geometry.h"
#include "model/object.h"
#include "parser/pdf_doc.h"
#include "text/block_accumulator.h"
#include "text/diagnostics.h"
#include "text/page_text.h"

namespace tressa::testing {

// A simple font in which every code 0..255 is `width` glyph units wide, with
// the default vertical extent (descent -200, ascent 800) and WinAnsi text.
// At size 10 a glyph of width 500 spans 5 units and y from -2 to 8.
model::Object fixed_width_font(double width = 500);

// Resources with /F1 = fixed_width_font() plus `extra` entries.
model::Object resources_with_font(model::Dictionary extra = {});

// What running one page-level stream produced.
struct ContentRun {
  std::vector<text::PageBlock> blocks;  // page space
  std::vector<text::PageChar> chars;    // every emitted character, in order
  text::StyleTable styles;              // what the characters' style indices name
  text::LargeImageDiagnosticsAccumulator images;
};

// Runs `content` as page `page_index`'s content against `resources` (null for
// none), with an optional clip and, when `page_rect` is given, image-draw
// recording. `keep_ocr_layer` keeps render mode 3 text.
ContentRun run_content(const parser::PdfDoc& doc, const model::Object* resources,
                       std::string_view content, std::optional<geometry::Rect> clip = std::nullopt,
                       std::optional<geometry::Rect> page_rect = std::nullopt,
                       bool keep_ocr_layer = false);

// The texts of the blocks (TextBlock or PageBlock) joined by single spaces.
template <typename Block>
std::string joined_text(const std::vector<Block>& blocks) {
  std::string out;
  for (const Block& block : blocks) {
    if (!out.empty()) out.push_back(' ');
    out += block.text;
  }
  return out;
}
// The characters as UTF-8.
std::string chars_text(const std::vector<text::PageChar>& chars);

// Parses `pdf` (empty password) and extracts it with characters, page
// rectangles and diagnostics in the given mode.
extract::ExtractTextResult extract_pdf(std::string_view pdf,
                                       extract::ParallelMode mode = extract::ParallelMode::Off);

}  // namespace tressa::testing

#endif  // TRESSA_TESTING_EXTRACTION_FIXTURES_H_
