// The Unicode character of a CID in the Adobe CJK character collections, for
// CID fonts without a ToUnicode map: the CID comes from the font's encoding
// CMap (a predefined one, or Identity with the font's CIDSystemInfo naming
// the collection), and its character from the collection's table. The
// tables are the published CID -> Unicode files (Adobe-Japan1, -GB1, -CNS1,
// -Korea1), completed from the collection's UTF-32 CMaps where a CID has no
// character there (newer CIDs, and Adobe-KR and -Japan2, which have no such
// file): a CID these CMaps map exactly one character to takes it.
// Immutable compiled data: thread-safe, allocates nothing.
#ifndef TRESSA_FONTS_CID_TO_UNICODE_H_
#define TRESSA_FONTS_CID_TO_UNICODE_H_

#include <cstdint>
#include <optional>

#include "fonts/character_collection.h"

namespace tressa::fonts {

// The character of `cid`; nothing when the CID lies beyond the collection's
// table or the table gives it no character (CID 0, the .notdef glyph, never
// has one).
std::optional<char32_t> cid_to_unicode(CharacterCollection collection, uint32_t cid);

}  // namespace tressa::fonts

#endif  // TRESSA_FONTS_CID_TO_UNICODE_H_
