// Fuzz target: a whole file opened as the Python module opens it: parsed,
// extracted with characters, page rectangles and diagnostics, and indexed.
// The first byte chooses the run: bit 0 clear opens serially; set, it opens
// on the thread pool as well and requires the same index and diagnostics
// from both (styles compared by what they hold). The rest is the file.
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <variant>
#include <vector>

#include "fuzz_input.h"
#include "open/open_document.h"

namespace {

using tressa::open::OpenedDocument;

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

bool same_result(const OpenedDocument& a, const OpenedDocument& b) {
  const tressa::index::TextBlockIndex &x = a.index, &y = b.index;
  const tressa::text::StyleTable &s = *x.styles(), &t = *y.styles();
  if (x.block_count() != y.block_count() || x.block_chars()->size() != y.block_chars()->size() ||
      x.page_rects().size() != y.page_rects().size() || !(a.diagnostics == b.diagnostics)) {
    return false;
  }
  for (size_t i = 0; i < x.block_count(); ++i) {
    const auto &u = x.block(i), &v = y.block(i);
    if (u.text != v.text || u.page_index != v.page_index || !same(u.rect, v.rect) ||
        !same_style(s, u.style, t, v.style)) {
      return false;
    }
    const std::vector<tressa::text::CharBBox> p = x.block_chars()->block(i),
                                              q = y.block_chars()->block(i);
    if (p.size() != q.size()) return false;
    for (size_t j = 0; j < p.size(); ++j) {
      if (!same(p[j], q[j]) || !same_style(s, p[j].style, t, q[j].style)) return false;
    }
  }
  for (size_t i = 0; i < x.page_rects().size(); ++i) {
    if (!same(x.page_rects()[i], y.page_rects()[i])) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tressa::fuzz::FuzzInput input(data, size);
  const bool parallel = input.take_byte() & 1;
  const std::string_view bytes = input.rest();
  tressa::open::OpenOptions options;
  options.parallel_mode = tressa::extract::ParallelMode::Off;
  tressa::open::OpenResult serial =
      tressa::open::open_document(tressa::open::BorrowedBytes{bytes}, options);
  const auto* opened = std::get_if<OpenedDocument>(&serial);
  if (!opened || !parallel) return 0;
  options.parallel_mode = tressa::extract::ParallelMode::On;
  tressa::open::OpenResult other =
      tressa::open::open_document(tressa::open::BorrowedBytes{bytes}, options);
  const auto* on_pool = std::get_if<OpenedDocument>(&other);
  if (!on_pool || !same_result(*opened, *on_pool)) std::abort();
  return 0;
}
