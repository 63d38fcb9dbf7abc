// The per-page text layout used by regular-expression search and text():
// each page's blocks clustered into lines, the lines written out in reading
// order, and the byte span of every block in the page text. Lines follow the
// displayed page: blocks whose text runs vertically or upside down form
// their own lines (columns), read along their direction.
#ifndef TRESSA_INDEX_PAGE_LAYOUT_H_
#define TRESSA_INDEX_PAGE_LAYOUT_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <queue>
#include <span>
#include <string>
#include <vector>

#include "base/float_order.h"
#include "text/text_block.h"

namespace tressa::index {

// Bytes [start, end) of the page text hold the text of block `block`.
struct TextSpan {
  size_t start = 0;
  size_t end = 0;
  size_t block = 0;
};

struct RegexPageIndex {
  uint64_t page_index = 0;
  std::string text;
  std::vector<TextSpan> spans;  // increasing start; one per non-empty block text
};

// One entry per page holding at least one block, in increasing page index.
struct RegexSearchIndex {
  std::vector<RegexPageIndex> pages;
};

// The lower median of a growing multiset of floats (IEEE total order).
class LowerMedianTracker {
 public:
  void insert(double value);
  double median() const { return lower_.top(); }  // requires one insertion
  size_t size() const { return lower_.size() + upper_.size(); }

 private:
  struct TotalLess {
    bool operator()(double a, double b) const { return base::total_less(a, b); }
  };
  struct TotalGreater {
    bool operator()(double a, double b) const { return base::total_less(b, a); }
  };
  std::priority_queue<double, std::vector<double>, TotalLess> lower_;     // max on top
  std::priority_queue<double, std::vector<double>, TotalGreater> upper_;  // min on top
};

// A block reduced to its extents, as the line clustering sees it.
struct LineRecord {
  size_t block = 0;
  double ymin = 0;
  double ymax = 0;
  double xmin = 0;
  double xmax = 0;
  double height = 0;
};

LineRecord make_line_record(size_t block, const geometry::Rectangle& rect);

// One clustered line: its block indices in placement order and its sort
// corner, the smallest ymin and the smallest xmin over its members.
struct LineCluster {
  std::vector<size_t> members;
  double corner_ymin = 0;
  double corner_xmin = 0;
};

// Groups records, given sorted by (ymin, xmin, xmax, block), into lines, in
// creation order.
std::vector<LineCluster> cluster_block_indices_into_lines(std::span<const LineRecord> records);

// The lines of one page's blocks (`page_blocks`, indices into `blocks`) in
// the order of the page text: top to bottom, each line's members left to
// right.
std::vector<LineCluster> page_lines(std::span<const text::TextBlock> blocks,
                                    std::span<const size_t> page_blocks);

// Builds the layout of every page of `blocks`.
RegexSearchIndex build_regex_index(std::span<const text::TextBlock> blocks);

}  // namespace tressa::index

#endif  // TRESSA_INDEX_PAGE_LAYOUT_H_
