// CID -> Unicode lookups in the compiled collection tables (cjk_tables.h).
#include "fonts/cid_to_unicode.h"

#include <algorithm>

#include "fonts/cjk_tables.h"

namespace tressa::fonts {

std::optional<char32_t> cid_to_unicode(CharacterCollection collection, uint32_t cid) {
  for (const auto& table : cjk_tables::kCidToUnicode) {
    if (table.collection != collection) continue;
    // CID 0 and any CID past the end of bmp give nothing, without consulting wide.
    if (cid == 0 || cid >= table.bmp.size()) return std::nullopt;
    if (table.bmp[cid] != 0) return table.bmp[cid];
    // A zero bmp entry means none or a character above U+FFFF, so the CID-sorted wide list is
    // binary-searched; for example, CID 500 with bmp[500] equal to 0 takes wide's entry for 500 if
    // one exists.
    auto it =
        std::lower_bound(table.wide.begin(), table.wide.end(), cid,
                         [](const cjk_tables::WideCid& wide, uint32_t c) { return wide.cid < c; });
    if (it == table.wide.end() || it->cid != cid) return std::nullopt;
    return it->unicode;
  }
  // Reached only for a collection with no table in kCidToUnicode.
  return std::nullopt;
}

}  // namespace tressa::fonts
