/*
 * Looks up font dictionaries through a resources dictionary and builds each distinct one once into
 * a numbered list. ensure_font checks the caller's name map first, then the document, and keys new
 * fonts by their dictionary's address, so resources sharing a font object share its index. Fonts
 * start with programs deferred; read_program rebuilds one in place from the dictionary kept in
 * `sources`, which grows in step with `fonts`.
 */
#include "fonts/font_cache.h"

#include <utility>

namespace tressa::fonts {

const model::Object* find_font_dictionary(const parser::PdfDoc& doc, const model::Object* resources,
                                          std::string_view name) {
  const model::Dictionary* resource_dict = resources ? resources->as_dict() : nullptr;
  if (!resource_dict || resource_dict->empty()) return nullptr;
  const model::Dictionary* fonts = doc.get_dict(*resource_dict, "Font");
  if (!fonts || fonts->empty()) return nullptr;
  const model::Object* font = doc.get(*fonts, name);
  return font && font->as_dict() ? font : nullptr;
}

std::optional<size_t> FontCache::ensure_font(const parser::PdfDoc& doc,
                                             document::DecodedStreamCache& streams,
                                             const model::Object* resources, FontNameIndex& names,
                                             std::string_view name) {
  if (auto it = names.find(name); it != names.end()) return it->second;
  const model::Object* font = find_font_dictionary(doc, resources, name);
  if (!font) return std::nullopt;
  // fonts.size() is the index a new dictionary would take; an address already present keeps its
  // earlier index and is not built again.
  auto [it, inserted] = index_by_font.try_emplace(font, fonts.size());
  if (inserted) {
    fonts.push_back(resolve_font(doc, *font->as_dict(), streams, ProgramReading::kDeferred));
    sources.push_back(font);
  }
  names.emplace(std::string(name), it->second);
  return it->second;
}

void FontCache::read_program(const parser::PdfDoc& doc, document::DecodedStreamCache& streams,
                             size_t index) {
  if (index >= fonts.size() || !fonts[index].program_pending) return;
  fonts[index] = resolve_font(doc, *sources[index]->as_dict(), streams, ProgramReading::kNow);
}

}  // namespace tressa::fonts
