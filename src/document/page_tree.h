// The page tree and page geometry: flattens a document's page tree into
// self-contained page dictionaries (inheritable attributes filled in, Rotate
// normalised), picks a page's visible box, reads rectangles from PDF arrays,
// and maps boxes from a page's user space (y upwards) into document
// coordinates (pages stacked downwards, y downwards, origin at the top-left
// corner of the first page, positions as displayed after rotation).
#ifndef TRESSA_DOCUMENT_PAGE_TREE_H_
#define TRESSA_DOCUMENT_PAGE_TREE_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "geometry/geometry.h"
#include "model/object.h"
#include "parser/pdf_doc.h"

namespace tressa::document {

// Appends the pages below `node` (a page-tree node or a reference to one) to
// `pages` in depth-first, left-to-right order. Each page is a copy of its leaf
// dictionary in which missing Resources, MediaBox, CropBox and Rotate entries
// are filled in from the nearest ancestor that has them (the four `inherited_`
// values stand for the ancestors above `node`), and Rotate is replaced by the
// Integer 0, 90, 180 or 270.
//
// Damaged trees terminate: an indirect node reached a second time (a Kids
// entry leading back to an ancestor, or a node shared by two parents) is
// skipped, and the walk keeps its own stack, so depth costs no call stack.
void walk_page_tree(const parser::PdfDoc& doc, const model::Object& node,
                    std::optional<model::Object> inherited_resources,
                    std::optional<model::Object> inherited_media_box,
                    std::optional<model::Object> inherited_crop_box,
                    std::optional<model::Object> inherited_rotate,
                    std::vector<model::Object>& pages);

// The page's CropBox, else its MediaBox (each resolved one level), read with
// parse_rect. An unreadable CropBox gives nullopt; it does not fall back to
// the MediaBox.
std::optional<geometry::Rect> effective_page_box_from_dict(const parser::PdfDoc& doc,
                                                           const model::Dictionary& page);

// An Array whose first four elements are numbers (references are not
// followed), normalised so that min <= max on each axis (a NaN operand loses).
std::optional<geometry::Rect> parse_rect(const model::Object& object);

// parse_rect of the entry `key` of `dict`, the entry and each of its first
// four elements followed one reference.
std::optional<geometry::Rect> get_rect(const parser::PdfDoc& doc, const model::Dictionary& dict,
                                       std::string_view key);

// One page's placement in document coordinates.
struct PageGeometry {
  double box_min_x = 0;  // lower-left corner of the effective page box
  double box_min_y = 0;
  double box_width = 0;  // unrotated size of the box
  double box_height = 0;
  double display_width = 0;  // size after rotation: swapped for 90 and 270
  double display_height = 0;
  double offset = 0;  // sum of the display heights of all earlier pages
  int rotation = 0;   // 0, 90, 180 or 270
};

// The geometry of a page with the given box and rotation placed at `offset`.
// A missing box, a box with a non-finite coordinate or a box too large for a
// finite size gives a page of size 0 at the box origin (0, 0). A rotation
// other than 90, 180 or 270 counts as 0.
PageGeometry page_geometry(std::optional<geometry::Rect> box, int64_t rotation, double offset);

// One geometry entry per page of a walk_page_tree list, the pages stacked in
// list order.
std::vector<PageGeometry> page_geometries(const parser::PdfDoc& doc,
                                          std::span<const model::Object> pages);

// The rectangle a page occupies in document coordinates.
geometry::Rectangle page_rectangle(const PageGeometry& page);

// The rectangle in document coordinates of a box in the user space of page
// `page_index` (y upwards), cut off at the page edges. With no geometry for
// that page the box's extents are given as they are (top = min y).
geometry::Rectangle document_rect(const geometry::Rect& box, uint64_t page_index,
                                  std::span<const PageGeometry> pages);

}  // namespace tressa::document

#endif  // TRESSA_DOCUMENT_PAGE_TREE_H_
