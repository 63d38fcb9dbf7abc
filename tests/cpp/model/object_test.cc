/*
 * Tests the Dictionary and Object model and the one-level reference lookup of parser::PdfDoc. The
 * helper numbered builds a dictionary whose keys K0..K(n-1) map to their own index. The helper
 * expect_numbered checks that exact content and probes a few keys that must be absent. Most
 * Dictionary tests run over every size in kSizes, which straddles DictionaryEntries::kIndexedSize,
 * so each behaviour is checked both with and without the index. Other tests drive the entries
 * member through map-style calls, copies, moves and self-assignment, and one parses a generated
 * PDF holding a hundred thousand keys in one dictionary.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "model/object.h"
#include "parser/parser.h"
#include "parser/pdf_doc.h"

namespace tressa {
namespace {

using model::Dictionary;
using model::Object;
using model::Reference;

// Builds the keys "K0", "K1" and so on. key_of(n) is the first number that numbered never inserts,
// so expect_numbered uses it to probe for absence.
std::string key_of(size_t i) { return "K" + std::to_string(i); }

// Keys K0..K<n-1> with value i, inserted in ascending or descending order.
Dictionary numbered(size_t n, bool descending = false) {
  Dictionary d;
  for (size_t k = 0; k < n; ++k) {
    // When descending is set, k counts up while i counts down. For n = 3 the keys go in as K2, K1,
    // K0, which gives the same content in reverse insertion order.
    const size_t i = descending ? n - 1 - k : k;
    d.set(key_of(i), Object(int64_t(i)));
  }
  return d;
}

// Every key maps to its number, and nothing else is there.
void expect_numbered(const Dictionary& d, size_t n) {
  ASSERT_EQ(d.size(), n);
  // ASSERT stops at the first bad key, so a broken index does not flood the log with n failures.
  // The streamed i names the failing key.
  for (size_t i = 0; i < n; ++i) ASSERT_EQ(d.find(key_of(i))->as_integer(), int64_t(i)) << i;
  // These probes lie outside the set: the next number, a lowercase variant of K0 and the empty key
  // must all miss.
  EXPECT_EQ(d.find(key_of(n)), nullptr);
  EXPECT_EQ(d.find("k0"), nullptr);
  EXPECT_EQ(d.find(""), nullptr);
}

// Small dictionaries are searched linearly, large ones through an index:
// every behaviour holds on both sides of the switch.
constexpr size_t kSizes[] = {0,
                             1,
                             10,
                             model::DictionaryEntries::kIndexedSize,
                             model::DictionaryEntries::kIndexedSize + 1,
                             100,
                             5000};

// resolve looks a Reference up in doc.objects by both object number and generation and returns the
// stored object. Anything else, including a reference with no match, comes back as the very object
// passed in, which is why the checks compare addresses.
TEST(PdfDocResolve, FollowsOneLevelByExactId) {
  parser::PdfDoc doc;
  doc.objects[{7, 1}] = Object(int64_t{42});
  doc.objects[{8, 0}] = Object(Reference{7, 1});
  // Another generation does not match.
  Object wrong_gen(Reference{7, 0});
  // Object 7 exists only with generation 1, so {7, 0} finds nothing and the input itself is
  // returned.
  EXPECT_EQ(&doc.resolve(wrong_gen), &wrong_gen);
  // One level only: a reference to a reference gives the second reference.
  EXPECT_EQ(doc.resolve(Object(Reference{8, 0})), Object(Reference{7, 1}));
  // An exact id match returns the stored Integer 42.
  EXPECT_EQ(doc.resolve(Object(Reference{7, 1})).as_integer(), 42);
  Object direct(int64_t{3});
  // A direct object passes through by address, with no lookup.
  EXPECT_EQ(&doc.resolve(direct), &direct);
}

// Each typed getter reads a key or index and follows at most one reference through doc. It returns
// nullptr or nullopt when the key is absent, the container pointer is null, the target is missing
// or the resolved value has another type.
TEST(PdfDocGetters, FollowOneReferenceAndCheckTheType) {
  parser::PdfDoc doc;
  doc.objects[{1, 0}] = Object(int64_t{7});
  doc.objects[{2, 0}] = Object(Reference{1, 0});
  doc.objects[{3, 0}] = Object(model::Name{"N"});
  Dictionary dict;
  dict.set("Int", Object(int64_t{5}));
  dict.set("Real", Object(2.5));
  dict.set("Ref", Object(Reference{1, 0}));
  dict.set("RefToRef", Object(Reference{2, 0}));
  dict.set("Missing", Object(Reference{9, 0}));
  dict.set("Name", Object(Reference{3, 0}));
  dict.set("Flag", Object(true));
  const model::Array array = {Object(Reference{1, 0}), Object(model::String{"s"})};

  EXPECT_EQ(doc.get(dict, "Absent"), nullptr);
  // The pointer overload accepts a null dictionary and yields nullptr rather than reading through
  // it.
  EXPECT_EQ(doc.get(static_cast<const Dictionary*>(nullptr), "Int"), nullptr);
  // A followed reference points at the object stored in doc, so the two pointers are equal.
  EXPECT_EQ(doc.get(dict, "Ref"), doc.find({1, 0}));
  // One reference only; a missing target stays a reference of no type.
  EXPECT_EQ(*doc.get(dict, "RefToRef"), Object(Reference{1, 0}));
  EXPECT_EQ(*doc.get(dict, "Missing"), Object(Reference{9, 0}));
  // RefToRef resolves only as far as Reference{1, 0}, which is not an integer, so get_int gives
  // nullopt rather than 7.
  EXPECT_EQ(doc.get_int(dict, "RefToRef"), std::nullopt);
  EXPECT_EQ(doc.get_number(dict, "Missing"), std::nullopt);

  EXPECT_EQ(doc.get_int(dict, "Ref"), 7);
  // get_int rejects a Real, while get_number accepts both a Real and an Integer, so 5 comes back
  // as 5.0.
  EXPECT_EQ(doc.get_int(dict, "Real"), std::nullopt);
  EXPECT_EQ(doc.get_number(dict, "Real"), 2.5);
  EXPECT_EQ(doc.get_number(&dict, "Int"), 5.0);
  EXPECT_EQ(*doc.get_name(dict, "Name"), "N");
  // The value behind Name is a Name rather than a String, so get_string yields nullptr.
  EXPECT_EQ(doc.get_string(dict, "Name"), nullptr);
  EXPECT_EQ(doc.get_bool(dict, "Flag"), true);
  EXPECT_EQ(doc.get_dict(dict, "Int"), nullptr);

  // Arrays take an index. Entry 0 is a reference followed to 7, and index 2 lies past the end of
  // this two-element array.
  EXPECT_EQ(doc.get_int(array, 0), 7);
  EXPECT_EQ(*doc.get_string(array, 1), "s");
  EXPECT_EQ(doc.get(array, 2), nullptr);
  EXPECT_EQ(doc.get_array(array, 1), nullptr);
}

// Setting A twice keeps one entry holding the later Name X. Changing A in a copied Object leaves
// the original unchanged.
TEST(ObjectModel, DictionaryLaterKeyWinsAndCopiesAreDeep) {
  model::Dictionary d;
  d.set("A", Object(int64_t{1}));
  d.set("A", Object(model::Name{"X"}));
  Object o(d);
  Object copy = o;
  copy.get_if<model::Dictionary>()->set("A", Object(true));
  EXPECT_TRUE(o.as_dict()->find("A")->is_name("X"));
  EXPECT_EQ(copy.as_dict()->find("A")->as_bool(), true);
  EXPECT_EQ(o.as_dict()->size(), 1u);
}

TEST(Dictionary, LookupIsExactAndCaseSensitive) {
  Dictionary d;
  // These are five distinct keys. A#20B is kept as its own five characters, so the probe A B below
  // misses it.
  for (const char* key : {"Type", "type", "TypeX", "", "A#20B"}) d.set(key, Object(true));
  // The length-taking constructor keeps the embedded null byte, giving a five-character key
  // distinct from Ty. The lookup passes a string_view with an explicit length, so the null byte is
  // compared like any other character.
  d.set(std::string("Ty\0pe", 5), Object(int64_t{5}));
  EXPECT_EQ(d.size(), 6u);
  EXPECT_EQ(d.find(std::string_view("Ty\0pe", 5))->as_integer(), 5);
  for (const char* missing : {"TYPE", "Typ", "Type ", " Type", "A B", "Ty"}) {
    EXPECT_EQ(d.find(missing), nullptr) << missing;
  }
  EXPECT_TRUE(d.find("")->as_bool());
}

// At each size, replacing the middle key's value must keep the size and the address of the stored
// Object. find returns the same pointer before and after, so set overwrites the entry where it is
// rather than adding a second one.
TEST(Dictionary, SetReplacesInPlaceAtEverySize) {
  for (size_t n : kSizes) {
    Dictionary d = numbered(n);
    expect_numbered(d, n);
    // An empty dictionary has no middle key to replace.
    if (n == 0) continue;
    const Object* middle = d.find(key_of(n / 2));
    d.set(key_of(n / 2), Object(model::Name{"new"}));
    EXPECT_EQ(d.size(), n);
    EXPECT_EQ(d.find(key_of(n / 2)), middle) << "the entry stays where it was";
    EXPECT_TRUE(middle->is_name("new"));
    // Iteration visits every entry exactly once.
    std::vector<std::string> keys;
    // Sorting followed by adjacent_find reveals any key that was seen twice. Together with the
    // count, this shows that each entry is visited once.
    for (const auto& [key, value] : d.entries) keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
    EXPECT_EQ(keys.size(), n);
  }
}

// Dictionaries compare by key and value whatever the insertion order, also when nested in an
// Array. A changed value, a swapped key or an extra key on either side breaks equality.
TEST(Dictionary, EqualityIgnoresEntryOrder) {
  for (size_t n : kSizes) {
    const Dictionary ascending = numbered(n);
    Dictionary descending = numbered(n, true);
    EXPECT_EQ(ascending, descending) << n;
    EXPECT_EQ(Object(model::Array{Object(ascending)}), Object(model::Array{Object(descending)}));
    if (n == 0) continue;
    Dictionary changed = descending;
    changed.set(key_of(0), Object(int64_t{-1}));
    EXPECT_NE(ascending, changed) << n;
    Dictionary renamed = descending;
    // renamed keeps n keys and the value 0 but swaps K0 for other, so the sizes match and only the
    // key sets differ.
    renamed.entries.erase(key_of(0));
    renamed.set("other", Object(int64_t{0}));
    EXPECT_NE(ascending, renamed) << n;
    // descending gains K(n) and now has one entry more than ascending. The check runs in both
    // directions so that neither side's extra key goes unseen.
    descending.set(key_of(n), Object(int64_t(n)));
    EXPECT_NE(ascending, descending) << n;
    EXPECT_NE(descending, ascending) << n;
  }
  // An Integer and a Real of the same value differ, as before.
  Dictionary i, r;
  i.set("A", Object(int64_t{1}));
  r.set("A", Object(1.0));
  EXPECT_NE(i, r);
}

// The copy must be deep at every size. Changes to the copy's top level and to its nested
// dictionary, and keys added then erased in the original, must not show through in either
// direction.
TEST(Dictionary, CopiesAreDeepAndIndependentAtEverySize) {
  for (size_t n : kSizes) {
    Dictionary original = numbered(n);
    original.set("nested", Object(numbered(n)));
    Dictionary copy = original;
    copy.set(key_of(0), Object(int64_t{-1}));
    copy.set("added", Object(true));
    // The last key is erased only when n >= 2. For n = 1 it would be K0, which was just changed
    // and is checked below.
    if (n >= 2) copy.entries.erase(key_of(n - 1));
    copy.find("nested")->get_if<Dictionary>()->set(key_of(0), Object(int64_t{-1}));
    // Adding and then erasing a key writes to the original's own storage after the copy, while
    // leaving its content as it was.
    original.set("only-in-original", Object(true));
    original.entries.erase("only-in-original");
    // The original is untouched, the copy holds its own changes.
    expect_numbered(*original.find("nested")->as_dict(), n);
    // Removing nested lets expect_numbered see exactly the n numbered keys.
    original.entries.erase("nested");
    expect_numbered(original, n);
    EXPECT_EQ(copy.find("added")->as_bool(), true);
    EXPECT_EQ(copy.find(key_of(0))->as_integer(), -1);
    EXPECT_EQ(copy.find("nested")->as_dict()->find(key_of(0))->as_integer(), -1);
    if (n >= 2) {
      EXPECT_EQ(copy.find(key_of(n - 1)), nullptr);
    }
    // Copy assignment over a dictionary of another size, and onto itself.
    Dictionary target = numbered(n == 100 ? 10 : 100);
    target = original;
    const Dictionary& same = target;
    // Assigning the target to itself through a const reference must leave its contents intact.
    target = same;
    expect_numbered(target, n);
    // The dictionary must also survive move construction with all n keys.
    Dictionary moved = std::move(target);
    expect_numbered(moved, n);
  }
}

// At every size, entries answers map-style calls through the key K(n), which numbered never adds.
// Insertion, replacement, lookup, erasure, iteration that writes values, and clear are all
// exercised.
TEST(Dictionary, EntriesMembersBehaveLikeAMapAtEverySize) {
  for (size_t n : kSizes) {
    Dictionary d = numbered(n);
    Object kept(model::String{"kept"});
    auto [added, inserted] = d.entries.try_emplace(key_of(n), kept);
    EXPECT_TRUE(inserted);
    EXPECT_EQ(added->first, key_of(n));
    // try_emplace on a key that is already present reports false and does not move from its
    // argument, so kept still equals the stored string.
    auto [existing, again] = d.entries.try_emplace(key_of(n), std::move(kept));
    EXPECT_FALSE(again);
    EXPECT_EQ(*kept.as_string(), *existing->second.as_string()) << "not moved from when present";
    // insert_or_assign on a present key overwrites the String with Integer n and reports that no
    // key was added.
    auto [assigned, new_key] = d.entries.insert_or_assign(key_of(n), Object(int64_t(n)));
    EXPECT_FALSE(new_key);
    EXPECT_EQ(assigned->second.as_integer(), int64_t(n));
    EXPECT_EQ(d.entries.count(key_of(n)), 1u);
    EXPECT_TRUE(d.entries.contains(key_of(n)));
    // erase returns how many entries it removed: 1 the first time and 0 once the key is gone.
    EXPECT_EQ(d.entries.erase(key_of(n)), 1u);
    EXPECT_EQ(d.entries.erase(key_of(n)), 0u);
    EXPECT_FALSE(d.entries.contains(key_of(n)));
    EXPECT_EQ(d.entries.find(key_of(n)), d.entries.end());
    // Values change through iteration, as decryption does.
    for (auto& [key, value] : d.entries) value = Object(int64_t(*value.as_integer() + 1));
    for (size_t i = 0; i < n; ++i) ASSERT_EQ(d.find(key_of(i))->as_integer(), int64_t(i + 1));
    // After clear the dictionary is empty and still usable, as one set bringing the size to 1
    // shows.
    d.entries.clear();
    EXPECT_TRUE(d.empty());
    EXPECT_EQ(d.find(key_of(0)), nullptr);
    d.set("again", Object());
    EXPECT_EQ(d.size(), 1u);
  }
}

// The new entry may be built from an entry of the same dictionary, also when
// adding it moves the entries to a larger buffer.
TEST(Dictionary, AddingACopyOfAnEntryIsSafeAtEveryCapacity) {
  // Trying every n from 1 to 70 makes the insertion happen at every fill level, not just one
  // chosen size. K0 holds 100 characters, so a lost source would show up as a wrong length.
  for (size_t n = 1; n <= 70; ++n) {
    Dictionary d = numbered(n);
    d.set(key_of(0), Object(model::String{std::string(100, 'x')}));
    Dictionary emplaced = d;
    // The value argument refers into d's own storage, yet the new entry must still hold all 100
    // characters.
    d.entries.insert_or_assign("copy", *d.find(key_of(0)));
    // try_emplace builds the new Object from a reference to a String held in the same dictionary.
    emplaced.entries.try_emplace("copy", *emplaced.find(key_of(0))->get_if<model::String>());
    EXPECT_EQ(d.find("copy")->as_string()->size(), 100u) << n;
    EXPECT_EQ(emplaced.find("copy")->as_string()->size(), 100u) << n;
    EXPECT_EQ(d.size(), n + 1);
  }
}

TEST(Dictionary, ShrinkingBelowTheIndexAndGrowingAgainKeepsEveryKey) {
  Dictionary d = numbered(200);
  // Erasing from K199 down to K10 leaves ten keys. Setting K10..K299 then grows the dictionary to
  // 300.
  for (size_t i = 199; i >= 10; --i) ASSERT_EQ(d.entries.erase(key_of(i)), 1u);
  expect_numbered(d, 10);
  for (size_t i = 10; i < 300; ++i) d.set(key_of(i), Object(int64_t(i)));
  expect_numbered(d, 300);
}

// A hostile file can put any number of keys into one dictionary; all of them
// are kept, and a repeated key keeps its later value.
TEST(Dictionary, HugeParsedDictionaryKeepsEveryKey) {
  // Builds one indirect object whose dictionary holds 100000 integer entries followed by a
  // repeated K7, then parses it with no password.
  constexpr size_t kKeys = 100000;
  std::string pdf = "%PDF-1.7\n1 0 obj\n<<";
  for (size_t i = 0; i < kKeys; ++i) {
    pdf += " /" + key_of(i) + ' ';
    pdf += std::to_string(i);
  }
  // The trailing /K7 repeats an earlier key with a String. The parsed dictionary must keep that
  // later value and still count 100000 keys.
  pdf += " /K7 (late) >>\nendobj\ntrailer << /Root 1 0 R >>\n";
  auto result = parser::Parser(pdf).parse_with_password(std::nullopt);
  const auto* doc = std::get_if<parser::PdfDoc>(&result);
  ASSERT_NE(doc, nullptr);
  const Dictionary* d = doc->objects.at({1, 0}).as_dict();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->size(), kKeys);
  EXPECT_EQ(*d->find("K7")->as_string(), "late");
  // Every key from K8 onward keeps its own integer.
  for (size_t i = 8; i < kKeys; ++i) ASSERT_EQ(d->find(key_of(i))->as_integer(), int64_t(i)) << i;
}

}  // namespace
}  // namespace tressa
