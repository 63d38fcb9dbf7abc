/*
 * Places a rectangle on a page by its vertical centre, and shifts rectangles between document and
 * page coordinates by the page's top-left corner.
 */
#include "index/page_space.h"

namespace tressa::index {

std::optional<size_t> page_containing(std::span<const geometry::Rectangle> page_rects,
                                      const geometry::Rectangle& rect) {
  const double centre = rect.top + (rect.bottom - rect.top) / 2;
  std::optional<size_t> at_bottom;
  for (size_t i = 0; i < page_rects.size(); ++i) {
    const geometry::Rectangle& page = page_rects[i];
    if (page.top <= centre && centre < page.bottom) return i;
    // The half-open test misses a centre exactly on the last page's bottom edge, so the first page
    // of positive height with that bottom is kept as a fallback, used only when no page holds the
    // centre strictly.
    if (!at_bottom && centre == page.bottom && page.top < page.bottom) at_bottom = i;
  }
  return at_bottom;
}

geometry::Rectangle to_page_space(const geometry::Rectangle& page_rect,
                                  const geometry::Rectangle& rect) {
  return geometry::Rectangle{rect.top - page_rect.top, rect.left - page_rect.left,
                             rect.bottom - page_rect.top, rect.right - page_rect.left};
}

geometry::Rectangle to_document_space(const geometry::Rectangle& page_rect,
                                      const geometry::Rectangle& rect) {
  return geometry::Rectangle{rect.top + page_rect.top, rect.left + page_rect.left,
                             rect.bottom + page_rect.top, rect.right + page_rect.left};
}

}  // namespace tressa::index
