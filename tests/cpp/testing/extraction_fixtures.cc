/*
 * Supplies the pieces extraction tests share: a font whose every code has one width, resources
 * that hold it as /F1, a runner that interprets a single content stream, UTF-8 output of
 * characters, and a full parse-and-extract of an in-memory PDF. run_content drives the content
 * interpreter directly, with fresh caches on each call. extract_pdf goes through the parser and
 * extract_text instead.
 */
#include "testing/extraction_fixtures.h"

#include <utility>
#include <variant>

#include "content/content_interpreter.h"
#include "parser/parser.h"
#include "testing/pdf_writer.h"

namespace tressa::testing {

model::Object fixed_width_font(double width) {
  // FirstChar 0 with 256 entries covers codes 0 to 255, all with the same width.
  model::Array widths(256, model::Object(width));
  return obj::dict({{"Type", obj::name("Font")},
                    {"Subtype", obj::name("Type1")},
                    {"BaseFont", obj::name("TestSans")},
                    {"FirstChar", obj::num(0)},
                    {"Widths", model::Object(std::move(widths))}});
}

model::Object resources_with_font(model::Dictionary extra) {
  model::Dictionary fonts;
  fonts.set("F1", fixed_width_font());
  // Any Font entry already in `extra` is replaced by the dictionary that holds F1.
  extra.set("Font", model::Object(std::move(fonts)));
  return model::Object(std::move(extra));
}

ContentRun run_content(const parser::PdfDoc& doc, const model::Object* resources,
                       std::string_view content, std::optional<geometry::Rect> clip,
                       std::optional<geometry::Rect> page_rect, bool keep_ocr_layer) {
  ContentRun run;
  text::BlockAccumulator accumulator(/*collect_chars=*/true);
  fonts::FontCache fonts;
  document::DecodedStreamCache streams;
  content::ContentGuards guards;
  content::CoveredTextFilter page_text(accumulator);
  // Image draws are recorded into run.images only when a page rectangle is given; otherwise the
  // pointer is null.
  const content::PageContentContext context{
      doc,       0,      page_rect,     page_rect ? &run.images : nullptr, fonts, streams,
      page_text, guards, keep_ocr_layer};
  geometry::Matrix ctm;
  content::run_page_stream(context, resources, content, ctm, clip);
  // page_text sits in front of the accumulator, so it is finished before the accumulator is asked
  // for the page's text.
  page_text.finish_page();
  text::PageText finished = accumulator.finish();
  run.blocks = std::move(finished.blocks);
  // Characters come grouped by block and are appended block after block into one flat list.
  for (size_t i = 0; i < finished.chars.size(); ++i) {
    const std::vector<text::PageChar> list = finished.chars.block(i);
    run.chars.insert(run.chars.end(), list.begin(), list.end());
  }
  run.styles = std::move(finished.styles);
  return run;
}

std::string chars_text(const std::vector<text::PageChar>& chars) {
  std::string out;
  for (const text::PageChar& c : chars) {
    char32_t v = c.ch;
    if (v < 0x80) {
      out.push_back(static_cast<char>(v));
    } else if (v < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (v >> 6)));
      out.push_back(static_cast<char>(0x80 | (v & 0x3F)));
    } else if (v < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (v >> 12)));
      out.push_back(static_cast<char>(0x80 | ((v >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (v & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (v >> 18)));
      out.push_back(static_cast<char>(0x80 | ((v >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((v >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (v & 0x3F)));
    }
  }
  return out;
}

extract::ExtractTextResult extract_pdf(std::string_view pdf, extract::ParallelMode mode) {
  parser::ParseResult parsed = parser::Parser(pdf).parse_with_password(std::nullopt);
  const auto* doc = std::get_if<parser::PdfDoc>(&parsed);
  // Any parse outcome other than a document gives a default-constructed result.
  if (!doc) return {};
  extract::ExtractTextOptions options;
  options.collect_chars = true;
  options.page_rects = true;
  options.diagnostics = true;
  options.parallel_mode = mode;
  return extract::extract_text(*doc, options);
}

}  // namespace tressa::testing
