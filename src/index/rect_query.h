// A rectangle search query and the two tests a search applies: the box test
// that decides whether a tree node is entered, and the block test that
// decides whether a block is covered to the requested fraction of its area.
#ifndef TRESSA_INDEX_RECT_QUERY_H_
#define TRESSA_INDEX_RECT_QUERY_H_

#include <cmath>

#include "base/float_order.h"
#include "geometry/geometry.h"

namespace tressa::index {

// min x, min y, max x, max y; for a block: left, top, right, bottom as stored.
struct Box {
  double min_x = 0;
  double min_y = 0;
  double max_x = 0;
  double max_y = 0;
};

// The smallest fraction of a block's area a match must cover, so that merely
// touching blocks and blocks without area never match.
inline constexpr double kMinOverlap = 0.00001;

// The query reduced to its extents, and the threshold fraction.
struct RectQuery {
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  double threshold = kMinOverlap;  // NaN matches nothing
};

// Limits the overlap to 0…1; NaN stays NaN.
inline double clamp_overlap(double overlap) {
  if (overlap < 0) overlap = 0;
  if (overlap > 1) overlap = 1;
  return overlap;
}

inline RectQuery make_rect_query(const geometry::Rectangle& rect, double overlap) {
  double t = clamp_overlap(overlap);
  if (t < kMinOverlap) t = kMinOverlap;
  return RectQuery{base::min_num(rect.left, rect.right), base::min_num(rect.top, rect.bottom),
                   base::max_num(rect.left, rect.right), base::max_num(rect.top, rect.bottom), t};
}

// Whether a node is entered: touching counts, any NaN comparison rejects.
inline bool box_intersects(const Box& b, const RectQuery& q) {
  return b.min_x <= q.xmax && b.max_x >= q.xmin && b.min_y <= q.ymax && b.max_y >= q.ymin;
}

// Whether the query covers at least `threshold` of the block's own area.
inline bool block_matches(const Box& e, const RectQuery& q) {
  if (!box_intersects(e, q)) return false;
  const double area = (e.max_x - e.min_x) * (e.max_y - e.min_y);
  if (area == 0) return false;
  const double ix =
      base::max_num(base::min_num(e.max_x, q.xmax) - base::max_num(e.min_x, q.xmin), 0.0);
  const double iy =
      base::max_num(base::min_num(e.max_y, q.ymax) - base::max_num(e.min_y, q.ymin), 0.0);
  return ix * iy >= q.threshold * std::fabs(area);
}

// False for blocks that no query can match: a NaN edge fails one of the
// intersection comparisons, and a zero or NaN area fails the area test.
inline bool block_can_match(const Box& e) {
  if (std::isnan(e.min_x) || std::isnan(e.min_y) || std::isnan(e.max_x) || std::isnan(e.max_y)) {
    return false;
  }
  const double area = (e.max_x - e.min_x) * (e.max_y - e.min_y);
  return area != 0 && !std::isnan(area);
}

}  // namespace tressa::index

#endif  // TRESSA_INDEX_RECT_QUERY_H_
