// Line normalisation and gap-based merging of the blocks scoped extraction
// selected: the blocks of one visual line get one common top and bottom, and
// neighbours on a line within the merge threshold are joined, transitively,
// into one block.
#ifndef TRESSA_INDEX_BLOCK_MERGE_H_
#define TRESSA_INDEX_BLOCK_MERGE_H_

#include <vector>

#include "index/scoped.h"

namespace tressa::index {

// Gives the blocks of each visual line one common top and bottom, then sorts
// all blocks by (page, top, left, right).
void normalize_lines(std::vector<ScopedBlock>& blocks);

struct MergeRules {
  double threshold = 0;  // the largest horizontal gap bridged
  bool no_numeric_pair_merge = false;
  bool no_date_pair_merge = false;
};

// Merges blocks that share a page and a line and lie within the threshold of
// each other, transitively; returns the blocks sorted by (page, top, left,
// right).
std::vector<ScopedBlock> merge_blocks(std::vector<ScopedBlock> blocks, const MergeRules& rules);

}  // namespace tressa::index

#endif  // TRESSA_INDEX_BLOCK_MERGE_H_
