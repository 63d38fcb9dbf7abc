// Fuzz target: the compiled-in CJK CMaps, CID -> Unicode tables and glyph
// list. The first byte picks a predefined CMap; the rest is cut into codes
// with it, each looked up as a CID and as Unicode text, and is also read as
// a glyph name in both lists. Every code must consume between one byte and
// what is left, and a glyph name give only Unicode scalar values.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "fonts/cid_to_unicode.h"
#include "fonts/cjk_tables.h"
#include "fonts/glyph_list.h"
#include "fonts/predefined_cmap.h"
#include "fuzz_input.h"

using namespace tressa::fonts;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tressa::fuzz::FuzzInput input(data, size);
  const auto& records = cjk_tables::kCMaps;
  const std::string_view name = records[input.take_byte() % records.size()].name;
  const std::optional<PredefinedCMap> cmap = find_predefined_cmap(name);
  if (!cmap) std::abort();  // every compiled CMap is found by its name
  std::string_view bytes = input.rest();
  for (GlyphList list : {GlyphList::kAdobe, GlyphList::kZapfDingbats}) {
    const GlyphNameText text = glyph_name_to_unicode(bytes, list);
    if (text.size > kMaxGlyphNameChars) std::abort();
    for (char32_t c : text.view()) {
      if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) std::abort();
    }
  }
  while (!bytes.empty()) {
    const CMapCode code = next_char_code(*cmap, bytes);
    if (code.size < 1 || code.size > 4 || code.size > bytes.size()) std::abort();
    bytes.remove_prefix(code.size);
    const uint32_t cid = code_to_cid(*cmap, code).value_or(notdef_cid(*cmap, code));
    if (cmap->collection) (void)cid_to_unicode(*cmap->collection, cid);
  }
  return 0;
}
