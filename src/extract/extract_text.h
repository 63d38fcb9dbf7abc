// The extraction driver: from a parsed document to its text blocks with
// character boxes in document coordinates, one rectangle per page and the
// document diagnostics. Finds and measures the pages, interprets them (page
// content, then annotation appearances) serially or on a thread pool, merges
// the pages in page order, converts every box into document coordinates and
// drops empty boxes and exact duplicates. Never fails: a damaged document
// yields fewer blocks.
#ifndef TRESSA_EXTRACT_EXTRACT_TEXT_H_
#define TRESSA_EXTRACT_EXTRACT_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "content/content_interpreter.h"
#include "document/page_tree.h"
#include "document/stream_decode.h"
#include "extract/page_work_limits.h"
#include "extract/parallel_mode.h"
#include "geometry/geometry.h"
#include "model/object.h"
#include "parser/pdf_doc.h"
#include "text/block_accumulator.h"
#include "text/diagnostics.h"
#include "text/text_block.h"

namespace tressa::extract {

struct ExtractTextOptions {
  bool collect_chars = false;                 // keep the character boxes of each block
  bool page_rects = false;                    // produce one rectangle per page
  bool diagnostics = false;                   // record image draws and compute the diagnostics
  std::optional<ParallelMode> parallel_mode;  // absent: the environment decides
  // Keep text in render mode 3 (neither filled nor stroked), the invisible
  // text layer that OCR tools put over a scanned page; it is then judged by
  // the clip, colour and alpha rules of filled text. Render mode 7 stays out.
  bool ocr_layer = false;
};

struct ExtractTextResult {
  std::vector<text::TextBlock> blocks;    // document coordinates
  std::optional<text::BlockChars> chars;  // one list per block, when collected
  // What the blocks' and characters' style indices name: every style text
  // was shown in (also by characters dropped later), in the order of first
  // showing, so serial and parallel runs give the same table.
  text::StyleTable styles;
  std::optional<std::vector<geometry::Rectangle>> page_rects;
  std::optional<std::vector<uint64_t>> large_image_pages;  // ascending, with diagnostics
  bool large_image_presence = false;
  bool obfuscated_text_present = false;
  bool parallel = false;  // the pages ran on the thread pool
};

// Extracts the whole document.
ExtractTextResult extract_text(const parser::PdfDoc& doc, const ExtractTextOptions& options);

// The document catalog: the trailer's Root (looked up once), or, only when
// the trailer has no Root, the first object in (number, generation) order
// that is a Catalog dictionary with a Pages entry. nullptr when there is none.
const model::Object* find_catalog(const parser::PdfDoc& doc);

// The page dictionaries in document order (see walk_page_tree); empty when
// the catalog or its page tree is missing.
std::vector<model::Object> collect_pages(const parser::PdfDoc& doc);

// The catalog's AcroForm dictionary (looked up once), or nullptr.
const model::Dictionary* find_acro_form(const parser::PdfDoc& doc);

// Interprets one page: its content streams, then its annotation appearances,
// within the page's budget in `limits` (none for a page that another stands
// for). `ocr_layer` keeps render mode 3 text (see ExtractTextOptions).
void process_page_for_blocks(const parser::PdfDoc& doc, uint64_t page_index,
                             const model::Dictionary& page, text::BlockAccumulator& accumulator,
                             text::LargeImageDiagnosticsAccumulator* large_images,
                             fonts::FontCache& fonts, document::DecodedStreamCache& streams,
                             const PageWorkLimits& limits = PageWorkLimits{},
                             bool ocr_layer = false);

// The image draws one page recorded for the diagnostics: its page box (from
// the first draw) and the visible part of each draw.
struct PageImageDraws {
  std::optional<geometry::Rect> page_rect;
  std::vector<geometry::Rect> draws;
};

// One page of a parallel run: in page space, or in document coordinates
// (empty boxes dropped) when the run was given the page geometries.
struct PageRawTextExtractionResult {
  std::vector<text::TextBlock> blocks;
  std::optional<text::BlockChars> chars;       // when characters are collected
  text::StyleTable styles;                     // what the page's style indices name
  std::optional<PageImageDraws> large_images;  // with diagnostics
};

// Interprets every page on the thread pool, one task per page, each with its
// own accumulator; results in page order. A page that is the same page as
// an earlier one (PageWorkLimits::same_as) is not interpreted again: it gets
// the earlier page's blocks and characters, moved to its own page. Fonts
// are kept per worker thread and reused by the pages it runs (a font comes
// out the same whichever page builds it, so this only saves work); decoded
// streams are kept once for all workers. With `geometries`, each task also
// converts its page into document coordinates and removes the page's exact
// duplicate blocks. Without `limits`, those of page_work_limits apply.
std::vector<PageRawTextExtractionResult> extract_text_raw_parallel_from_pages(
    const parser::PdfDoc& doc, std::span<const model::Object> pages,
    const ExtractTextOptions& options, std::span<const document::PageGeometry> geometries = {},
    const PageWorkLimits* limits = nullptr);

// Converts blocks (and, when given, their parallel character lists) from
// page space into document coordinates, dropping every box that ends up
// without area; a dropped block takes its characters with it. A block's
// direction is turned with its page's rotation.
void convert_to_document_coordinates(std::vector<text::TextBlock>& blocks, text::BlockChars* chars,
                                     std::span<const document::PageGeometry> pages);

}  // namespace tressa::extract

#endif  // TRESSA_EXTRACT_EXTRACT_TEXT_H_
