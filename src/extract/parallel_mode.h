// The concurrency of an extraction: the mode a caller asks for, the words
// that name it (from the Python surface and from the environment), and the
// rule that decides whether a document's pages run on the thread pool.
#ifndef TRESSA_EXTRACT_PARALLEL_MODE_H_
#define TRESSA_EXTRACT_PARALLEL_MODE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tressa::extract {

// The concurrency a caller asks for.
enum class ParallelMode : uint8_t { Auto = 0, On = 1, Off = 2 };

// Consulted when the options give no parallel mode.
inline constexpr const char* kParallelEnvVar = "TRESSA_EXTRACT_PARALLEL";

// The mode named by `text`: "on", "off" or "auto" once Unicode white space
// is trimmed from both ends and ASCII letters are lowered; nullopt for any
// other text.
std::optional<ParallelMode> parse_parallel_mode(std::string_view text);

// The mode named by the environment value (parse_parallel_mode); anything
// else, and no value, gives Auto.
ParallelMode parallel_mode_from_env_value(const char* value);

// Whether `page_count` pages are extracted on the thread pool: Auto from 4
// pages, On from 2, Off never; never with one usable processor or fewer.
bool should_extract_in_parallel(ParallelMode mode, size_t page_count, size_t available_parallelism);

}  // namespace tressa::extract

#endif  // TRESSA_EXTRACT_PARALLEL_MODE_H_
