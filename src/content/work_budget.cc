#include "content/work_budget.h"

#include <algorithm>

#include "filters/flate.h"

namespace tressa::content {

PageBudget page_budget(size_t page_count) {
  const uint64_t pages = page_count > 0 ? page_count : 1;
  return PageBudget{std::min(kMaxContentBytesPerPage, kMaxContentBytesPerDocument / pages),
                    std::min(kMaxCharsPerPage, kMaxCharsPerDocument / pages)};
}

bool ContentGuards::charge_nested_run(size_t size) {
  const uint64_t cost = uint64_t{size} + kContentRunCost;
  if (cost > content_bytes_left) {
    content_bytes_left = 0;
    return false;
  }
  content_bytes_left -= cost;
  return true;
}

size_t nested_run_decode_limit(const ContentGuards& guards) {
  return static_cast<size_t>(
      std::min<uint64_t>(guards.content_bytes_left, filters::kMaxInflatedSize));
}

}  // namespace tressa::content
