// Font resources: builds a FontMetrics from a PDF font dictionary (widths,
// code length rules, Unicode decoding sources, vertical metrics) and keeps
// the fonts of one resources dictionary, built lazily on the first "Tf" that
// names them and reused afterwards.
#ifndef TRESSA_FONTS_FONT_RESOLVER_H_
#define TRESSA_FONTS_FONT_RESOLVER_H_

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "model/object.h"
#include "parser/pdf_doc.h"
#include "fonts/font_metrics.h"
#include "document/stream_decode.h"

namespace tressa::fonts {

// Hash for maps keyed by std::string that are probed with string_view
// without building a string.
struct TransparentStringHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const noexcept {
    return std::hash<std::string_view>()(text);
  }
};

// Fonts by resource name. build_font_map returns one of these.
using FontMap =
    std::unordered_map<std::string, FontMetrics, TransparentStringHash, std::equal_to<>>;

// The fonts of one resources dictionary. Only grows: a font index is a
// position in `fonts`, and it (and a reference to the font) stays valid for
// the resolver's life.
struct FontResolver {
  std::optional<model::Object> resources;
  std::deque<FontMetrics> fonts;
  std::unordered_map<std::string, size_t, TransparentStringHash, std::equal_to<>> font_index;

  // The index of the font named `name` in the resources' "Font" dictionary,
  // building it on the first request. A name that does not resolve gives
  // nothing and is not recorded: the next request tries again.
  std::optional<size_t> ensure_font(const parser::PdfDoc& doc, document::DecodedStreamCache& cache,
                                    std::string_view name);
};

// Builds the font named `name` in the "Font" dictionary of `resources`. The
// map holds at most that one entry; it is empty when resources (taken as
// given, not followed) is not a non-empty dictionary, or when its "Font"
// dictionary or the named entry (each followed one reference) is missing or
// not a dictionary.
FontMap build_font_map(const parser::PdfDoc& doc, const std::optional<model::Object>& resources,
                       document::DecodedStreamCache& cache, std::string_view name);

// Builds one font from its font dictionary. An empty dictionary gives every
// default of FontMetrics. Never fails: each malformed entry falls back to its
// default.
FontMetrics build_font_metrics(const parser::PdfDoc& doc, const model::Dictionary& font,
                               document::DecodedStreamCache& cache);

}  // namespace tressa::fonts

#endif  // TRESSA_FONTS_FONT_RESOLVER_H_
