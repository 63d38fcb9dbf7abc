// Conversions between document coordinates (pages stacked downwards) and
// page coordinates (points from the top-left corner of one displayed page,
// y downwards).
#ifndef TRESSA_INDEX_PAGE_SPACE_H_
#define TRESSA_INDEX_PAGE_SPACE_H_

#include <cstddef>
#include <optional>
#include <span>

#include "geometry/geometry.h"

namespace tressa::index {

// The page whose vertical extent holds the vertical centre of `rect`: the
// first page with top <= centre < bottom, else the first whose bottom is the
// centre (the bottom edge of the last page). nullopt when no page holds it.
std::optional<size_t> page_containing(std::span<const geometry::Rectangle> page_rects,
                                      const geometry::Rectangle& rect);

// `rect` moved by the page's top-left corner: from document to page
// coordinates, and back.
geometry::Rectangle to_page_space(const geometry::Rectangle& page_rect,
                                  const geometry::Rectangle& rect);
geometry::Rectangle to_document_space(const geometry::Rectangle& page_rect,
                                      const geometry::Rectangle& rect);

}  // namespace tressa::index

#endif  // TRESSA_INDEX_PAGE_SPACE_H_
