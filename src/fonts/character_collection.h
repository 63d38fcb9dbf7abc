// The Adobe character collections of CJK CID fonts. A collection (Registry
// "Adobe" and an Ordering, as a font's CIDSystemInfo names it) fixes what
// each CID stands for, and so ties a font's glyphs to the predefined CMaps
// written for it and to its CID -> Unicode table.
#ifndef TRESSA_FONTS_CHARACTER_COLLECTION_H_
#define TRESSA_FONTS_CHARACTER_COLLECTION_H_

#include <cstdint>
#include <optional>
#include <string_view>

namespace tressa::fonts {

enum class CharacterCollection : uint8_t { kJapan1, kGB1, kCNS1, kKorea1, kKR, kJapan2 };

// The collection of a Registry and Ordering; nothing unless the Registry is
// "Adobe" and the Ordering one of the six (compared exactly).
std::optional<CharacterCollection> character_collection(std::string_view registry,
                                                        std::string_view ordering);

// The Ordering of a collection: "Japan1", "GB1", "CNS1", "Korea1", "KR",
// "Japan2".
std::string_view collection_ordering(CharacterCollection collection);

}  // namespace tressa::fonts

#endif  // TRESSA_FONTS_CHARACTER_COLLECTION_H_
