/*
 * Builds and serves a TextBlockIndex. from_parts is the assembly path: it normalises the page
 * rectangles, takes the union of the valid ones as the document rectangle, builds the search tree
 * over the blocks and supplies a default style table. new_with_chars_and_page_rects checks and
 * wraps the character boxes before calling it. The regex page layout, its marked copies, the page
 * character offsets and the page directory are each built on first request and then kept. The
 * marked copies and the offsets are derived from the regex layout.
 */
#include "index/text_block_index.h"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "base/float_order.h"
#include "base/memory_release.h"
#include "base/unicode_text.h"

namespace tressa::index {
namespace {

// Each axis is ordered so that top ≤ bottom and left ≤ right.
geometry::Rectangle normalized(const geometry::Rectangle& r) {
  return geometry::Rectangle{base::min_num(r.top, r.bottom), base::min_num(r.left, r.right),
                             base::max_num(r.top, r.bottom), base::max_num(r.left, r.right)};
}

// A page rectangle counts for the document rectangle when its extents are
// finite and it has positive width and height.
bool is_valid_page_rect(const geometry::Rectangle& r) {
  // Because these comparisons are strict, pages with zero width or zero height are excluded as
  // well.
  return std::isfinite(r.top) && std::isfinite(r.left) && std::isfinite(r.bottom) &&
         std::isfinite(r.right) && r.top < r.bottom && r.left < r.right;
}

// The union of the valid (already normalised) page rectangles, or zeros.
geometry::Rectangle document_rect(const std::vector<geometry::Rectangle>& page_rects) {
  // The first valid rectangle seeds the union; with no valid rectangle the result is a default
  // rectangle.
  std::optional<geometry::Rectangle> doc;
  for (const geometry::Rectangle& r : page_rects) {
    if (!is_valid_page_rect(r)) continue;
    if (!doc) {
      doc = r;
      continue;
    }
    doc->top = base::min_num(doc->top, r.top);
    doc->left = base::min_num(doc->left, r.left);
    doc->bottom = base::max_num(doc->bottom, r.bottom);
    doc->right = base::max_num(doc->right, r.right);
  }
  return doc.value_or(geometry::Rectangle{});
}

}  // namespace

std::vector<Box> tree_entries(std::span<const text::TextBlock> blocks) {
  std::vector<Box> entries;
  entries.reserve(blocks.size());
  for (const text::TextBlock& b : blocks) entries.push_back(block_box(b));
  return entries;
}

size_t RectQueryKeyHash::operator()(const RectQueryKey& key) const {
  uint64_t h = 0x9E3779B97F4A7C15ull;
  for (uint64_t b : key.bits) {
    // Each of the five words is folded into the running value and then multiplied, so the result
    // depends on the order of the words.
    h ^= b + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h *= 0xBF58476D1CE4E5B9ull;
  }
  return static_cast<size_t>(h ^ (h >> 31));
}

TextBlockIndex TextBlockIndex::new_with_chars_and_page_rects(
    std::vector<text::TextBlock> blocks, text::BlockChars block_chars,
    std::vector<geometry::Rectangle> page_rects, text::StyleTable styles, bool parallel) {
  // The counts are checked before anything is moved into the index.
  if (block_chars.size() != blocks.size()) {
    throw std::logic_error("block_chars must align one-to-one with blocks");
  }
  auto chars = std::make_shared<const text::BlockChars>(std::move(block_chars));
  return from_parts(std::move(blocks), std::move(chars), std::move(page_rects),
                    std::make_shared<const text::StyleTable>(std::move(styles)), parallel);
}

TextBlockIndex TextBlockIndex::from_parts(std::vector<text::TextBlock> blocks,
                                          SharedBlockChars chars,
                                          std::vector<geometry::Rectangle> page_rects,
                                          SharedStyles styles, bool parallel) {
  TextBlockIndex index;
  index.blocks_ = std::move(blocks);
  index.page_rects_ = std::move(page_rects);
  // Normalisation must come before document_rect, which would otherwise skip an upside-down page
  // because its top is not below its bottom.
  for (geometry::Rectangle& r : index.page_rects_) r = normalized(r);
  index.doc_rect_ = document_rect(index.page_rects_);
  index.search_tree_ = build_search_tree(index.blocks_, parallel);
  index.chars_ = std::move(chars);
  // A null table is replaced by an empty one, so styles() never returns null.
  index.styles_ = styles ? std::move(styles) : std::make_shared<const text::StyleTable>();
  // The build's working lists were as large as the tree: for a large index,
  // their room goes back to the system.
  if (index.blocks_.size() >= base::kReleaseMemoryItems) base::release_free_memory();
  return index;
}

const RegexSearchIndex& TextBlockIndex::regex_index() {
  if (!regex_index_) regex_index_ = build_regex_index(blocks_);
  return *regex_index_;
}

const std::vector<MarkedText>& TextBlockIndex::marked_pages() {
  if (!marked_pages_) {
    std::vector<MarkedText> pages;
    // The marked copies are made one per regex page and in the same order, so both lists share
    // page indices.
    for (const RegexPageIndex& page : regex_index().pages) pages.push_back(mark_text(page.text));
    marked_pages_ = std::move(pages);
  }
  return *marked_pages_;
}

const std::vector<size_t>& TextBlockIndex::page_char_offsets() {
  if (!page_char_offsets_) {
    std::vector<size_t> offsets;
    size_t chars = 0;
    for (const RegexPageIndex& page : regex_index().pages) {
      offsets.push_back(chars);
      // Offsets count characters, not bytes, plus one for each newline. Pages "ab" and "c" give
      // offsets 0 and 3.
      chars += base::count_chars(page.text) + 1;  // and the "\n" after the page
    }
    page_char_offsets_ = std::move(offsets);
  }
  return *page_char_offsets_;
}

const PageDirectory& TextBlockIndex::page_directory() {
  // The page count comes from the page rectangles, not from the blocks' page indices.
  if (!page_directory_) page_directory_ = build_page_directory(blocks_, page_rects_.size());
  return *page_directory_;
}

PageReading TextBlockIndex::page_reading(uint64_t page) {
  return read_page(blocks_, page_directory().page(page));
}

}  // namespace tressa::index
