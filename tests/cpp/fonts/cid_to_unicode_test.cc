#include "fonts/cid_to_unicode.h"

#include <gtest/gtest.h>

#include <optional>

#include "fonts/character_collection.h"

namespace tressa::fonts {
namespace {

TEST(CidToUnicode, KnownCidsOfEachCollection) {
  struct Case {
    CharacterCollection collection;
    uint32_t cid;
    std::optional<char32_t> unicode;
  };
  const Case cases[] = {
      {CharacterCollection::kJapan1, 843, U'\u3042'},
      {CharacterCollection::kJapan1, 34, U'A'},
      {CharacterCollection::kJapan1, 7887, U'\uFE11'},
      {CharacterCollection::kJapan1, 13803, U'\U00020B9F'},  // above U+FFFF
      {CharacterCollection::kJapan1, 23057, U'\u9FA3'},
      {CharacterCollection::kGB1, 940, U'\u554A'},
      {CharacterCollection::kGB1, 1, U' '},
      {CharacterCollection::kCNS1, 595, U'\u4E00'},
      {CharacterCollection::kKorea1, 1086, U'\uAC00'},
      {CharacterCollection::kKR, 221, U'\uAC00'},
      {CharacterCollection::kJapan2, 267, U'\u4E02'},
      // CIDs newer than the published CID -> Unicode files, or left empty
      // there, read from the collection's Unicode CMaps.
      {CharacterCollection::kJapan1, 23058, U'\u32FF'},  // the Reiwa era sign
      {CharacterCollection::kJapan1, 23059, U'\u32FF'},  // its vertical form
      {CharacterCollection::kJapan1, 10004, U'\U0001F110'},
      {CharacterCollection::kCNS1, 19156, U'\u5151'},
      // ... unless they disagree: a Kangxi radical and an ideograph share it.
      {CharacterCollection::kKR, 14238, std::nullopt},
      // CID 0 is .notdef; CIDs beyond a table and CIDs it leaves empty.
      {CharacterCollection::kJapan1, 0, std::nullopt},
      {CharacterCollection::kJapan1, 23060, std::nullopt},
      {CharacterCollection::kJapan1, 0xFFFFFFFF, std::nullopt},
      {CharacterCollection::kKorea1, 18352, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cid_to_unicode(c.collection, c.cid), c.unicode)
        << collection_ordering(c.collection) << " " << c.cid;
  }
}

TEST(CharacterCollection, RegistryAndOrderingNameACollection) {
  for (CharacterCollection c :
       {CharacterCollection::kJapan1, CharacterCollection::kGB1, CharacterCollection::kCNS1,
        CharacterCollection::kKorea1, CharacterCollection::kKR, CharacterCollection::kJapan2}) {
    EXPECT_EQ(character_collection("Adobe", collection_ordering(c)), c);
  }
  EXPECT_EQ(collection_ordering(CharacterCollection::kGB1), "GB1");
  EXPECT_FALSE(character_collection("Adobe", "Identity").has_value());
  EXPECT_FALSE(character_collection("adobe", "Japan1").has_value());
  EXPECT_FALSE(character_collection("Adobe", "japan1").has_value());
  EXPECT_FALSE(character_collection("", "").has_value());
}

}  // namespace
}  // namespace tressa::fonts
