// ParallelMode: whether page extraction may spread pages over worker threads.
#ifndef TRESSA_TEXT_PARALLEL_MODE_H_
#define TRESSA_TEXT_PARALLEL_MODE_H_

namespace tressa::text {

// Auto: in parallel from 4 pages; On: from 2 pages; Off: never.
enum class ParallelMode { Auto = 0, On = 1, Off = 2 };

}  // namespace tressa::text

#endif  // TRESSA_TEXT_PARALLEL_MODE_H_
