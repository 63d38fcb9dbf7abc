// Fuzz target: the index queries over the extracted invoice_document(): a
// rectangle search, a regex search and its exact matches, a scoped index and
// a split. The first bytes choose the flags (byte 0: the scoped options,
// split boundaries, case-sensitive matches), the rectangle as fractions of the
// document's extent, a little beyond it (bytes 1-4), the overlap (5) and the
// merge threshold (6); the rest is the pattern. Every
// block index a query returns must exist, and every match range must lie
// within the document text.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "fuzz_input.h"
#include "index/text_block_index.h"
#include "testing/extraction_fixtures.h"
#include "testing/invoice_document.h"

namespace {

using tressa::index::TextBlockIndex;

void check_indices(const std::vector<size_t>& indices, const TextBlockIndex& index) {
  for (size_t i : indices) {
    if (i >= index.block_count()) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const tressa::extract::ExtractTextResult fixture =
      tressa::testing::extract_pdf(tressa::testing::invoice_document());
  static const tressa::index::SharedBlockChars chars =
      std::make_shared<const tressa::text::BlockChars>(*fixture.chars);
  TextBlockIndex index = TextBlockIndex::from_parts(fixture.blocks, chars, *fixture.page_rects);
  tressa::fuzz::FuzzInput input(data, size);
  const uint8_t flags = input.take_byte();
  const tressa::geometry::Rectangle& doc = index.doc_rect();
  const auto across = [&](double from, double to) { return input.take_fraction(from, to); };
  const double height = doc.bottom - doc.top, width = doc.right - doc.left;
  const tressa::geometry::Rectangle rect{
      doc.top + height * across(-0.25, 1.25), doc.left + width * across(-0.25, 1.25),
      doc.top + height * across(-0.25, 1.25), doc.left + width * across(-0.25, 1.25)};
  const double overlap = across(-0.1, 1.1);
  const tressa::index::ScopedOptions scoped_options{overlap, across(0, 40), (flags & 1) != 0,
                                                    (flags & 2) != 0, (flags & 4) != 0};
  const std::string_view pattern = input.rest();

  check_indices(index.search_indices(rect, overlap), index);
  const auto found = index.search_regex_indices(pattern);
  if (const auto* matches = std::get_if<std::vector<tressa::index::RegexMatch>>(&found)) {
    for (const auto& match : *matches) check_indices(match, index);
  }
  const auto exact = index.regex_text_matches(pattern, flags & 16);
  if (const auto* matches = std::get_if<tressa::index::TextMatches>(&exact)) {
    size_t text_chars = 0;  // characters of the UTF-8 text
    for (char c : index.text()) text_chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    for (const auto& match : matches->matches) {
      check_indices(match.blocks, index);
      if (match.range.begin >= match.range.end || match.range.end > text_chars) std::abort();
      for (const auto& group : match.groups) {
        if (group && (group->begin > group->end || group->end > text_chars)) std::abort();
      }
    }
  }
  TextBlockIndex scoped = index.scoped(rect, scoped_options);
  (void)scoped.search_regex_exists(pattern);
  auto split = scoped.split(pattern, flags & 8 ? std::optional(rect) : std::nullopt);
  if (auto* pieces = std::get_if<TextBlockIndex>(&split)) (void)pieces->text();
  return 0;
}
