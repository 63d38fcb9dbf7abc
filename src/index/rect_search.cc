// Rectangle search: the search tree walk and the search cache in front of it.
#include <vector>

#include "base/float_order.h"
#include "index/rect_query.h"
#include "index/search_tree.h"
#include "index/text_block_index.h"

namespace tressa::index {

// The tree walk works on a query already ordered and thresholded, so a swapped rectangle or an
// out-of-range overlap gives the same query as its normalised form.
std::vector<size_t> TextBlockIndex::matching_block_indices(const geometry::Rectangle& rect,
                                                           double overlap) const {
  return search_tree_matches(search_tree_, blocks_, make_rect_query(rect, overlap));
}

// The key keeps the edges as given and clamps only the overlap: overlaps of 1.5 and 2 share a key,
// while a rectangle with left and right swapped gets its own entry despite an identical query.
RectQueryKey TextBlockIndex::search_key(const geometry::Rectangle& rect, double overlap) {
  return RectQueryKey{{base::bit_pattern(rect.left), base::bit_pattern(rect.top),
                       base::bit_pattern(rect.right), base::bit_pattern(rect.bottom),
                       base::bit_pattern(clamp_overlap(overlap))}};
}

std::vector<size_t> TextBlockIndex::search_indices(const geometry::Rectangle& rect,
                                                   double overlap) {
  const RectQueryKey key = search_key(rect, overlap);
  // A hit returns a copy of the cached list; a miss searches once and stores the result.
  if (const std::vector<size_t>* hit = search_cache_.find(key)) return *hit;
  std::vector<size_t> result = matching_block_indices(rect, clamp_overlap(overlap));
  search_cache_.insert(key, result);
  return result;
}

}  // namespace tressa::index
