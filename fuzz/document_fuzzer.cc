// Fuzz target: a whole file through parsing and extraction with characters,
// page rectangles and diagnostics. The first byte chooses the run: bit 0
// clear extracts serially; set, it extracts on the thread pool as well and
// requires the same result from both (styles compared by what they hold). The rest is the file.
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <variant>
#include <vector>

#include "extract/extract_text.h"
#include "fuzz_input.h"
#include "parser/parser.h"

namespace {

using tressa::extract::ExtractTextResult;

// Bit equality, so that NaN equals NaN.
bool same(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }
bool same(const tressa::geometry::Rectangle& a, const tressa::geometry::Rectangle& b) {
  return same(a.top, b.top) && same(a.left, b.left) && same(a.bottom, b.bottom) &&
         same(a.right, b.right);
}
bool same(const tressa::text::CharBBox& a, const tressa::text::CharBBox& b) {
  return a.page_index == b.page_index && a.ch == b.ch && same(a.top, b.top) &&
         same(a.left, b.left) && same(a.bottom, b.bottom) && same(a.right, b.right);
}
// The same style, each index read in its own table (both unknown counts).
bool same_style(const tressa::text::StyleTable& s, uint32_t i, const tressa::text::StyleTable& t,
                uint32_t j) {
  const tressa::text::CharStyle *x = s.find(i), *y = t.find(j);
  return x == nullptr ? y == nullptr : y != nullptr && *x == *y;
}

bool same_result(const ExtractTextResult& a, const ExtractTextResult& b) {
  if (a.blocks.size() != b.blocks.size() || a.chars->size() != b.chars->size() ||
      a.page_rects->size() != b.page_rects->size() || a.large_image_pages != b.large_image_pages ||
      a.large_image_presence != b.large_image_presence ||
      a.obfuscated_text_present != b.obfuscated_text_present) {
    return false;
  }
  for (size_t i = 0; i < a.blocks.size(); ++i) {
    const auto &x = a.blocks[i], &y = b.blocks[i];
    if (x.text != y.text || x.page_index != y.page_index || !same(x.rect, y.rect) ||
        !same_style(a.styles, x.style, b.styles, y.style)) {
      return false;
    }
    const std::vector<tressa::text::CharBBox> p = a.chars->block(i), q = b.chars->block(i);
    if (p.size() != q.size()) return false;
    for (size_t j = 0; j < p.size(); ++j) {
      if (!same(p[j], q[j]) || !same_style(a.styles, p[j].style, b.styles, q[j].style)) {
        return false;
      }
    }
  }
  for (size_t i = 0; i < a.page_rects->size(); ++i) {
    if (!same((*a.page_rects)[i], (*b.page_rects)[i])) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tressa::fuzz::FuzzInput input(data, size);
  const bool parallel = input.take_byte() & 1;
  tressa::parser::ParseResult parsed = tressa::parser::Parser(input.rest()).parse_with_password({});
  const auto* doc = std::get_if<tressa::parser::PdfDoc>(&parsed);
  if (!doc) return 0;
  tressa::extract::ExtractTextOptions options{.collect_chars = true,
                                              .page_rects = true,
                                              .diagnostics = true,
                                              .parallel_mode = tressa::extract::ParallelMode::Off};
  const ExtractTextResult serial = tressa::extract::extract_text(*doc, options);
  if (!parallel) return 0;
  options.parallel_mode = tressa::extract::ParallelMode::On;
  if (!same_result(serial, tressa::extract::extract_text(*doc, options))) std::abort();
  return 0;
}
