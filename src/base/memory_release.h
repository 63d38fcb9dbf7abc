// Handing memory the allocator holds free back to the system: after a large
// build whose short-lived allocations are spread between long-lived ones,
// the freed space would otherwise stay resident.
#ifndef TRESSA_BASE_MEMORY_RELEASE_H_
#define TRESSA_BASE_MEMORY_RELEASE_H_

#include <cstddef>

namespace tressa::base {

// Builds of at least this many items (blocks) hand freed memory back;
// smaller ones leave it to the allocator for the next build.
inline constexpr size_t kReleaseMemoryItems = size_t{1} << 16;

// Returns the free pages of every allocator arena to the system; does
// nothing where the C library offers no such call.
void release_free_memory();

}  // namespace tressa::base

#endif  // TRESSA_BASE_MEMORY_RELEASE_H_
