/*
 * Finds TrueType metrics for a standard font name in font files installed on the machine.
 * load_system_ttf_metrics normalises the name and probes the shared cache; on a miss,
 * find_installed_metrics takes the name's family, reads that family's candidate paths in list
 * order, and matching_face_metrics opens the file's single face or each face of a collection until
 * a face whose name matches yields metrics. The first hit, or the miss, is stored in the
 * process-wide cache under the normalised name, so later lookups of that name skip the disk.
 */
#include "fonts/system_fonts.h"

#include <algorithm>
#include <mutex>
#include <system_error>
#include <utility>
#include <variant>

#include "base/file_io.h"
#include "fonts/font_name.h"

namespace tressa::fonts {
namespace {

// Paths are tried in this order and unreadable ones are skipped, so an earlier file with a
// matching face wins over a later one; macOS, Linux and Windows locations share one list and no
// platform check picks among them.
constexpr const char* kHelveticaFiles[] = {
    "/System/Library/Fonts/Helvetica.ttc",
    "/System/Library/Fonts/Supplemental/Helvetica.ttf",
    "/System/Library/Fonts/Supplemental/Helvetica Bold.ttf",
    "/System/Library/Fonts/Supplemental/Helvetica Oblique.ttf",
    "/System/Library/Fonts/Supplemental/Helvetica Bold Oblique.ttf",
    "/Library/Fonts/Helvetica.ttf",
    "/Library/Fonts/Helvetica Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Italic.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-BoldItalic.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Italic.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-BoldItalic.ttf",
    "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf",
    "/usr/share/fonts/opentype/urw-base35/NimbusSans-Bold.otf",
    "/usr/share/fonts/opentype/urw-base35/NimbusSans-Italic.otf",
    "/usr/share/fonts/opentype/urw-base35/NimbusSans-BoldItalic.otf",
    "C:\\Windows\\Fonts\\arial.ttf",
    "C:\\Windows\\Fonts\\arialbd.ttf",
    "C:\\Windows\\Fonts\\ariali.ttf",
    "C:\\Windows\\Fonts\\arialbi.ttf",
};

constexpr const char* kCourierFiles[] = {
    "/System/Library/Fonts/Supplemental/Courier New.ttf",
    "/System/Library/Fonts/Supplemental/Courier New Bold.ttf",
    "/System/Library/Fonts/Supplemental/Courier New Italic.ttf",
    "/System/Library/Fonts/Supplemental/Courier New Bold Italic.ttf",
    "/Library/Fonts/Courier New.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationMono-Bold.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationMono-Italic.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationMono-BoldItalic.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationMono-Bold.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationMono-Italic.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationMono-BoldItalic.ttf",
    "/usr/share/fonts/opentype/urw-base35/NimbusMonoPS-Regular.otf",
    "/usr/share/fonts/opentype/urw-base35/NimbusMonoPS-Bold.otf",
    "/usr/share/fonts/opentype/urw-base35/NimbusMonoPS-Italic.otf",
    "/usr/share/fonts/opentype/urw-base35/NimbusMonoPS-BoldItalic.otf",
    "C:\\Windows\\Fonts\\cour.ttf",
    "C:\\Windows\\Fonts\\courbd.ttf",
    "C:\\Windows\\Fonts\\couri.ttf",
    "C:\\Windows\\Fonts\\courbi.ttf",
};

constexpr const char* kTimesFiles[] = {
    "/System/Library/Fonts/Supplemental/Times New Roman.ttf",
    "/System/Library/Fonts/Supplemental/Times New Roman Bold.ttf",
    "/System/Library/Fonts/Supplemental/Times New Roman Italic.ttf",
    "/System/Library/Fonts/Supplemental/Times New Roman Bold Italic.ttf",
    "/Library/Fonts/Times New Roman.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif-BoldItalic.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSerif-Bold.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSerif-Italic.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSerif-BoldItalic.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSerif-Bold.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSerif-Italic.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSerif-BoldItalic.ttf",
    "/usr/share/fonts/opentype/urw-base35/NimbusRoman-Regular.otf",
    "/usr/share/fonts/opentype/urw-base35/NimbusRoman-Bold.otf",
    "/usr/share/fonts/opentype/urw-base35/NimbusRoman-Italic.otf",
    "/usr/share/fonts/opentype/urw-base35/NimbusRoman-BoldItalic.otf",
    "C:\\Windows\\Fonts\\times.ttf",
    "C:\\Windows\\Fonts\\timesbd.ttf",
    "C:\\Windows\\Fonts\\timesi.ttf",
    "C:\\Windows\\Fonts\\timesbi.ttf",
};

// The face count of a collection ("ttcf" header), or nothing for a single
// font file.
std::optional<uint32_t> collection_face_count(std::string_view bytes) {
  // A collection header is the tag "ttcf", a 4-byte version, then the face count at bytes 8 to 11;
  // data shorter than 12 bytes cannot hold that and is treated as a single font.
  if (bytes.size() < 12 || !bytes.starts_with("ttcf")) return std::nullopt;
  uint32_t count = 0;
  // Big-endian assembly: bytes 00 00 00 03 give a count of 3.
  for (size_t i = 8; i < 12; ++i) count = (count << 8) | static_cast<uint8_t>(bytes[i]);
  return count;
}

// Nothing when the face at that index does not open, its name does not match, or the builder finds
// no metrics.
std::optional<TtfMetrics> face_metrics_if_named(FT_Library library, std::string_view bytes,
                                                long face_index, std::string_view normalized_name) {
  std::optional<FtFace> face = open_ft_face(library, bytes, face_index);
  if (!face || !face_name_matches(face->get(), normalized_name)) return std::nullopt;
  return build_ttf_metrics_from_face(face->get());
}

// The family comes from the raw name and the face match from the normalised one; a name with no
// spec, or a family with no candidate paths such as Symbol, returns nothing without reading any
// file.
std::optional<TtfMetrics> find_installed_metrics(std::string_view base_font_name,
                                                 std::string_view normalized_name,
                                                 const FontFileReader& read_file) {
  const std::optional<Base14Spec> font_spec = canonical_base14_spec(base_font_name);
  if (!font_spec) return std::nullopt;
  for (const char* path : system_font_candidates(font_spec->family)) {
    std::optional<std::string> bytes = read_file(path);
    if (!bytes) continue;
    if (std::optional<TtfMetrics> metrics = matching_face_metrics(*bytes, normalized_name)) {
      return metrics;
    }
  }
  return std::nullopt;
}

}  // namespace

// The error code from base::read_file is dropped; callers only learn whether bytes arrived.
std::optional<std::string> read_font_file(const std::string& path) {
  std::variant<std::string, std::error_code> read = base::read_file(path);
  if (std::string* bytes = std::get_if<std::string>(&read)) return std::move(*bytes);
  return std::nullopt;
}

// Symbol and ZapfDingbats fall out of the switch to an empty span, so the search loop runs zero
// times for them.
std::span<const char* const> system_font_candidates(Base14Family family) {
  switch (family) {
    case Base14Family::Helvetica:
      return kHelveticaFiles;
    case Base14Family::Courier:
      return kCourierFiles;
    case Base14Family::Times:
      return kTimesFiles;
    case Base14Family::Symbol:
    case Base14Family::ZapfDingbats:
      break;
  }
  return {};
}

std::optional<TtfMetrics> matching_face_metrics(std::string_view bytes,
                                                std::string_view normalized_name) {
  // A FreeType library is created for each call rather than shared.
  std::optional<FtLibrary> library = new_ft_library();
  if (!library) return std::nullopt;
  const std::optional<uint32_t> collection_size = collection_face_count(bytes);
  if (!collection_size) return face_metrics_if_named(library->get(), bytes, 0, normalized_name);
  // The face count is read from the file, so it is capped: a header claiming 5000 faces tries only
  // indices 0 to 1023, and a count of 0 tries none.
  const uint32_t faces = std::min(*collection_size, kMaxCollectionFaces);
  for (uint32_t index = 0; index < faces; ++index) {
    // Faces are tried in index order and the first matching one with metrics ends the search.
    if (auto metrics = face_metrics_if_named(library->get(), bytes, index, normalized_name)) {
      return metrics;
    }
  }
  return std::nullopt;
}

SystemTtfMetricsCache& system_ttf_metrics_cache() {
  // Function-local static initialisation is thread-safe, and because the heap object is never
  // deleted the cache stays usable from code running during static destruction.
  static SystemTtfMetricsCache* cache = new SystemTtfMetricsCache();  // never destroyed
  return *cache;
}

std::optional<TtfMetrics> load_system_ttf_metrics(std::string_view base_font_name) {
  return load_system_ttf_metrics(base_font_name, system_ttf_metrics_cache(), read_font_file);
}

std::optional<TtfMetrics> load_system_ttf_metrics(std::string_view base_font_name,
                                                  SystemTtfMetricsCache& cache,
                                                  const FontFileReader& read_file) {
  // The cache key is the normalised name, so spellings that normalise alike share one entry and
  // one search.
  std::string normalized_name = normalize_font_name(base_font_name);
  {
    std::shared_lock lock(cache.mutex);
    auto it = cache.entries.find(normalized_name);
    if (it != cache.entries.end()) return it->second;
  }
  // Reading and parsing the candidate files runs outside both locks.
  std::optional<TtfMetrics> metrics =
      find_installed_metrics(base_font_name, normalized_name, read_file);
  std::unique_lock lock(cache.mutex);
  // A miss is stored as an empty optional, so later lookups of the name return nothing straight
  // from the cache without searching again.
  cache.entries.insert_or_assign(std::move(normalized_name), metrics);
  return metrics;
}

}  // namespace tressa::fonts
