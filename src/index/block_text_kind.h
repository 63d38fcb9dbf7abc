// The number and date tests of scoped merging: which block texts read as an
// amount (1,234.50, (12.00), $-5) or a date (12/31/2020, 1-2-99), so that
// pairs of them can be kept apart when neighbouring blocks are merged.
#ifndef TRESSA_INDEX_BLOCK_TEXT_KIND_H_
#define TRESSA_INDEX_BLOCK_TEXT_KIND_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tressa::index {

inline constexpr uint8_t kNumericText = 1;
inline constexpr uint8_t kDateText = 2;

// kNumericText and/or kDateText for a block text such as 1,234.50 or
// (12/31/2020).
uint8_t classify_block_text(std::string_view text);

// Reads one date (d{1,2} sep d{1,2} sep d{2,4}, sep being / or -) starting at
// byte `start`; the end offset on success.
std::optional<size_t> parse_date_component(std::string_view text, size_t start);

}  // namespace tressa::index

#endif  // TRESSA_INDEX_BLOCK_TEXT_KIND_H_
