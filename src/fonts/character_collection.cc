// Names of the Adobe character collections.
#include "fonts/character_collection.h"

#include <array>
#include <utility>

namespace tressa::fonts {
namespace {

// Holds one entry per enumerator; both lookups below scan this table linearly, so the enum and
// this table must list the same six collections.
constexpr std::array<std::pair<CharacterCollection, std::string_view>, 6> kOrderings = {{
    {CharacterCollection::kJapan1, "Japan1"},
    {CharacterCollection::kGB1, "GB1"},
    {CharacterCollection::kCNS1, "CNS1"},
    {CharacterCollection::kKorea1, "Korea1"},
    {CharacterCollection::kKR, "KR"},
    {CharacterCollection::kJapan2, "Japan2"},
}};

}  // namespace

std::optional<CharacterCollection> character_collection(std::string_view registry,
                                                        std::string_view ordering) {
  // Any registry other than Adobe gives nothing, even with a matching Ordering.
  if (registry != "Adobe") return std::nullopt;
  for (const auto& [collection, name] : kOrderings) {
    if (name == ordering) return collection;
  }
  return std::nullopt;
}

std::string_view collection_ordering(CharacterCollection collection) {
  for (const auto& [c, name] : kOrderings) {
    if (c == collection) return name;
  }
  // Gives an empty view, reached only for a value that is none of the six enumerators.
  return {};
}

}  // namespace tressa::fonts
