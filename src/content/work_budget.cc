/*
 * Sets the document's work bounds from the file size and splits them into per-page shares by
 * weight. ContentGuards then charges each nested Form or appearance run against a page's remaining
 * content bytes. nested_run_decode_limit bounds decoding ahead of that charge.
 */
#include "content/work_budget.h"

#include <algorithm>

#include "filters/flate.h"

namespace tressa::content {
namespace {

uint64_t grown_with_file(uint64_t file_bytes, uint64_t per_byte, uint64_t slack, uint64_t cap) {
  // For a 1000-byte file, content bytes are min(cap, 1000 * 16 + 16 MiB) and characters are 1000 *
  // 4 + 2^20.
  if (file_bytes == 0) return cap;
  // No overflow: files are far below 2^58 bytes.
  return std::min(cap, std::min(file_bytes, cap) * per_byte + slack);
}

uint64_t share_of(uint64_t total, double fraction, uint64_t cap) {
  // The share is computed in double and converted by truncation.
  const double share = static_cast<double>(total) * fraction;
  // The fraction is at most 1, so the share fits; the floor keeps the sum of
  // the shares within the total.
  return std::min(cap, static_cast<uint64_t>(std::min(share, static_cast<double>(total))));
}

}  // namespace

PageBudget document_budget(uint64_t file_bytes) {
  return PageBudget{
      grown_with_file(file_bytes, kContentBytesPerFileByte, kContentBytesSlack,
                      kMaxContentBytesPerDocument),
      grown_with_file(file_bytes, kCharsPerFileByte, kCharsSlack, kMaxCharsPerDocument)};
}

std::vector<PageBudget> page_budgets(const PageBudget& document, std::span<const double> weights) {
  std::vector<PageBudget> budgets;
  budgets.reserve(weights.size());
  if (weights.empty()) return budgets;
  double total_weight = 0;
  for (double weight : weights) total_weight += weight;
  const double equal = 0.5 / static_cast<double>(weights.size());
  for (double weight : weights) {
    // Each page gets 0.5/n plus half its weight share. With weights 3 and 1 the fractions are 0.25
    // + 0.375 = 0.625 and 0.25 + 0.125 = 0.375. With zero total weight every page gets 1/n.
    const double fraction = total_weight > 0 ? equal + 0.5 * weight / total_weight : 2 * equal;
    budgets.push_back(
        PageBudget{share_of(document.content_bytes, fraction, kMaxContentBytesPerPage),
                   share_of(document.chars, fraction, kMaxCharsPerPage)});
  }
  return budgets;
}

bool ContentGuards::charge_nested_run(size_t size) {
  const uint64_t cost = uint64_t{size} + kContentRunCost;
  // A failed charge zeroes the remainder, so every later run on the page fails too.
  if (cost > content_bytes_left) {
    content_bytes_left = 0;
    return false;
  }
  content_bytes_left -= cost;
  return true;
}

size_t nested_run_decode_limit(const ContentGuards& guards) {
  // Both operands are limits, so the smaller one bounds the decode.
  return static_cast<size_t>(
      std::min<uint64_t>(guards.content_bytes_left, filters::kMaxInflatedSize));
}

}  // namespace tressa::content
