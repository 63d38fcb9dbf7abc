// The fonts of one extraction context. Every font dictionary is built once,
// however many resources dictionaries name it (pages commonly carry their
// own resources that point at shared font objects), and all fonts are
// numbered in one list: a font index means the same font in a page, in the
// Forms it draws and on the next page.
#ifndef TRESSA_FONTS_FONT_CACHE_H_
#define TRESSA_FONTS_FONT_CACHE_H_

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "document/stream_decode.h"
#include "fonts/font_builder.h"
#include "fonts/resolved_font.h"
#include "model/object.h"
#include "parser/pdf_doc.h"

namespace tressa::fonts {

// Hash for maps keyed by std::string that are probed with string_view
// without building a string.
struct TransparentStringHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const noexcept {
    return std::hash<std::string_view>()(text);
  }
};

// The font dictionary `name` names in `resources`: a non-empty resources
// dictionary (taken as given, not followed), its non-empty "Font"
// dictionary and the named entry (each followed one reference), the entry
// being a dictionary. nullptr when any step is missing or of another kind.
const model::Object* find_font_dictionary(const parser::PdfDoc& doc, const model::Object* resources,
                                          std::string_view name);

// Font resource names of one resources dictionary and the fonts they name.
using FontNameIndex =
    std::unordered_map<std::string, size_t, TransparentStringHash, std::equal_to<>>;

struct FontCache {
  // Only grows; references stay valid. Fonts are built with their programs
  // deferred (ProgramReading::kDeferred).
  std::deque<ResolvedFont> fonts;
  // The font dictionary of each font, by index.
  std::deque<const model::Object*> sources;
  // The resolved font dictionary (its address in the document) -> index.
  std::unordered_map<const model::Object*, size_t> index_by_font;
  // A resources object (its address; nullptr for none) -> its names.
  std::unordered_map<const model::Object*, FontNameIndex> names_by_resources;

  // The name map of `resources`, created empty on first use. Map nodes are
  // stable: the reference stays valid while the cache grows.
  FontNameIndex& names_for(const model::Object* resources) { return names_by_resources[resources]; }

  // The index of the font `name` in the "Font" dictionary of `resources`
  // (`names` being that resources' name map), building the font on its first
  // use anywhere. A name that does not resolve gives nothing and is not
  // recorded: the next request looks it up again.
  std::optional<size_t> ensure_font(const parser::PdfDoc& doc,
                                    document::DecodedStreamCache& streams,
                                    const model::Object* resources, FontNameIndex& names,
                                    std::string_view name);

  // Builds font `index` again with its program read, in place: references
  // to it stay valid and see the complete font. Call it before a code for
  // which needs_program holds is decoded, so that every code is decoded as
  // if the program had been read from the start.
  void read_program(const parser::PdfDoc& doc, document::DecodedStreamCache& streams, size_t index);
};

}  // namespace tressa::fonts

#endif  // TRESSA_FONTS_FONT_CACHE_H_
