// The installed-font lookup: TrueType metrics of an installed font file that
// carries a standard font's name, searched among fixed paths of common
// systems, and the process-wide cache of its results.
#ifndef TRESSA_FONTS_SYSTEM_FONTS_H_
#define TRESSA_FONTS_SYSTEM_FONTS_H_

#include <functional>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "fonts/standard_fonts.h"
#include "fonts/truetype_metrics.h"

namespace tressa::fonts {

// Reads a whole file; nothing when it cannot be read.
using FontFileReader = std::function<std::optional<std::string>(const std::string& path)>;

std::optional<std::string> read_font_file(const std::string& path);

// The installed files tried for a family, in order of trial. The style does
// not choose files (the name match chooses the face); Symbol and
// ZapfDingbats have none.
std::span<const char* const> system_font_candidates(Base14Family family);

// Faces of one collection file tried at most: real collections hold a few
// dozen, and each trial reads the collection header again.
inline constexpr uint32_t kMaxCollectionFaces = 1024;

// Metrics of the first face in a font file or collection whose name matches
// `normalized_name` and that has metrics; nothing otherwise.
std::optional<TtfMetrics> matching_face_metrics(std::string_view bytes,
                                                std::string_view normalized_name);

// Lookup results by normalised font name; an absent value records that
// nothing was found. Entries are never removed.
struct SystemTtfMetricsCache {
  std::shared_mutex mutex;
  std::unordered_map<std::string, std::optional<TtfMetrics>> entries;
};

// The process-wide cache, created on first use.
SystemTtfMetricsCache& system_ttf_metrics_cache();

// The installed-font lookup for a "BaseFont" name through the process-wide
// cache, reading the installed files.
std::optional<TtfMetrics> load_system_ttf_metrics(std::string_view base_font_name);

// The same through the given cache and file reader. The read lock is held
// only to probe and copy, no lock while files are read and parsed, and the
// write lock to store the result (a miss too; a value another thread stored
// meanwhile is replaced).
std::optional<TtfMetrics> load_system_ttf_metrics(std::string_view base_font_name,
                                                  SystemTtfMetricsCache& cache,
                                                  const FontFileReader& read_file);

}  // namespace tressa::fonts

#endif  // TRESSA_FONTS_SYSTEM_FONTS_H_
