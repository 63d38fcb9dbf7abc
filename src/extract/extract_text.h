// The extraction driver: from a parsed document to its text blocks with
// character boxes in document coordinates, one rectangle per page and the
// document diagnostics. Schedules the work: finds and measures the pages,
// interprets them (page_interpretation.h) serially or on a thread pool,
// converts each page into document coordinates and drops its empty boxes and
// exact duplicates (document_coordinates.h), and joins the pages in page
// order (join_pages.h). Never fails: a damaged document yields fewer blocks.
#ifndef TRESSA_EXTRACT_EXTRACT_TEXT_H_
#define TRESSA_EXTRACT_EXTRACT_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "document/page_tree.h"
#include "extract/join_pages.h"
#include "extract/page_work_limits.h"
#include "extract/parallel_mode.h"
#include "geometry/geometry.h"
#include "model/object.h"
#include "parser/pdf_doc.h"
#include "text/block_chars.h"
#include "text/char_style.h"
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

// Interprets every page on the thread pool, one task per page, each with its
// own accumulator, and converts it into document coordinates with the
// pages' `geometries` (page_geometries), removing its exact duplicate
// blocks; results in page order. A page that is the same page as an earlier
// one (PageWorkLimits::same_as) is not interpreted again: it gets the
// earlier page's blocks and characters, moved to its own page. Fonts are
// kept per worker thread and reused by the pages it runs (a font comes out
// the same whichever page builds it, so this only saves work); decoded
// streams are kept once for all workers. Without `limits`, those of
// page_work_limits apply.
std::vector<PageExtraction> extract_pages_in_parallel(
    const parser::PdfDoc& doc, std::span<const model::Object> pages,
    const ExtractTextOptions& options, std::span<const document::PageGeometry> geometries,
    const PageWorkLimits* limits = nullptr);

}  // namespace tressa::extract

#endif  // TRESSA_EXTRACT_EXTRACT_TEXT_H_
