// The PDF value type: every object read from a file or a content stream.
//
// An Object owns its whole tree; copies are deep. A Reference is only an
// identifier, never a pointer, so cycles in a document cannot leak or loop
// through ownership. No result may depend on the order in which the entries
// of a dictionary are visited.
#ifndef TRESSA_MODEL_OBJECT_H_
#define TRESSA_MODEL_OBJECT_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/variant_value.h"

namespace tressa::model {

struct Object;

// Object number and generation: the key of a document's object table.
struct ObjectId {
  uint32_t number = 0;
  uint16_t generation = 0;
  friend bool operator==(const ObjectId&, const ObjectId&) = default;
  friend auto operator<=>(const ObjectId&, const ObjectId&) = default;
};

struct ObjectIdHash {
  size_t operator()(const ObjectId& id) const noexcept {
    return std::hash<uint64_t>()((uint64_t{id.number} << 16) | id.generation);
  }
};

struct Null {
  friend bool operator==(const Null&, const Null&) = default;
};

// Both literal and hexadecimal strings: raw bytes.
struct String {
  std::string bytes;
  friend bool operator==(const String&, const String&) = default;
};

// A name without its slash, #xx escapes applied.
struct Name {
  std::string text;
  friend bool operator==(const Name&, const Name&) = default;
};

struct Reference {
  uint32_t number = 0;
  uint16_t generation = 0;
  ObjectId id() const { return ObjectId{number, generation}; }
  friend bool operator==(const Reference&, const Reference&) = default;
};

using Array = std::vector<Object>;

// The entries of a Dictionary: (key, value) pairs with unique keys, in no
// meaningful order, stored flat. Nearly every dictionary of a document holds
// a handful of entries and is searched linearly; past kIndexedSize entries a
// hash index over the positions keeps lookups constant-time, so a dictionary
// with a million keys still builds in linear time. The index is built while
// inserting, never by a lookup, so const access is safe from many threads.
//
// Keys are const: an entry is added or erased, never renamed in place.
// Inserting or erasing invalidates iterators, pointers and references to
// entries (unlike a node-based map). Equality ignores the order of entries.
class DictionaryEntries {
 public:
  using value_type = std::pair<const std::string, Object>;
  using iterator = std::vector<value_type>::iterator;
  using const_iterator = std::vector<value_type>::const_iterator;

  static constexpr size_t kIndexedSize = 32;

  DictionaryEntries() = default;
  DictionaryEntries(const DictionaryEntries& other);
  DictionaryEntries& operator=(const DictionaryEntries& other);
  DictionaryEntries(DictionaryEntries&& other) noexcept;
  DictionaryEntries& operator=(DictionaryEntries&& other) noexcept;
  ~DictionaryEntries();

  iterator begin() { return items_.begin(); }
  iterator end() { return items_.end(); }
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }
  size_t size() const;
  bool empty() const;

  iterator find(std::string_view key);
  const_iterator find(std::string_view key) const;
  size_t count(std::string_view key) const { return contains(key) ? 1 : 0; }
  bool contains(std::string_view key) const { return position_of(key) != kAbsent; }

  // Adds (key, Object(args...)) when `key` is absent; otherwise changes
  // nothing and leaves `args` untouched. True when it added.
  template <typename K, typename... Args>
  std::pair<iterator, bool> try_emplace(K&& key, Args&&... args);
  // Adds the entry, or replaces the value of the entry with this key in place.
  template <typename K, typename V>
  std::pair<iterator, bool> insert_or_assign(K&& key, V&& value);
  // Removes the entry with this key; returns how many were removed (0 or 1).
  // Takes time linear in the size: nothing on a hot path erases.
  size_t erase(std::string_view key);
  void clear();
  // Makes room for `capacity` entries without changing the entries.
  void reserve(size_t capacity);

  friend bool operator==(const DictionaryEntries& a, const DictionaryEntries& b);

 private:
  static constexpr size_t kAbsent = static_cast<size_t>(-1);
  // Open addressing with linear probing over the positions of the entries;
  // at most half the slots are used. A slot keeps 32 bits of the key's hash,
  // so probes rarely compare keys and a larger table needs no rehashing.
  struct Slot {
    uint32_t position_plus_one = 0;  // 0: free
    uint32_t hash = 0;
  };
  struct KeyIndex {
    std::vector<Slot> slots;
  };

  // Key equality that rejects on the size or the last byte before comparing
  // the bytes: keys of one dictionary often share their length and start
  // ("F1", "F2").
  static bool same_key(std::string_view a, std::string_view b);
  size_t position_of(std::string_view key) const;
  size_t indexed_position_of(std::string_view key) const;
  // Adds (key, Object(args...)) for a key known to be absent, built in place
  // when there is room.
  template <typename K, typename... Args>
  iterator append(K&& key, Args&&... args);
  // The same when the buffer is full: the arguments may refer to entries, so
  // the new entry is built before the buffer moves.
  iterator append_after_growing(std::string key, Object value);
  // Enters the last entry into the index, building the index when the
  // dictionary has just outgrown linear search.
  void index_last();
  // Moves the entries into a buffer for `capacity` of them; keys are copied
  // (they are const), values moved.
  void reallocate(size_t capacity);
  // Builds the index from the keys, or drops it when linear search will do.
  void rebuild_index();
  // Moves the slots into a table sized for the current entries.
  void grow_index();
  static void place(std::vector<Slot>& slots, Slot slot);

  std::vector<value_type> items_;
  std::unique_ptr<KeyIndex> index_;  // present when size() > kIndexedSize
};

// A PDF dictionary: unique keys, the later of two equal keys wins.
struct Dictionary {
  DictionaryEntries entries;

  // The value under `key`, or nullptr.
  const Object* find(std::string_view key) const;
  Object* find(std::string_view key);
  // Inserts or replaces.
  void set(std::string key, Object value);
  bool empty() const { return entries.empty(); }
  size_t size() const { return entries.size(); }
  friend bool operator==(const Dictionary&, const Dictionary&) = default;
};

// Raw (undecoded) stream data and the stream dictionary.
struct Stream {
  std::string data;
  Dictionary dict;
  friend bool operator==(const Stream&, const Stream&) = default;
};

struct Object : base::VariantValue<Object, Null, bool, int64_t, double, String, Name, Array,
                                   Dictionary, Stream, Reference> {
  using VariantValue::VariantValue;

  bool is_null() const { return is<Null>(); }
  std::optional<bool> as_bool() const;
  std::optional<int64_t> as_integer() const;
  // Integer or Real, as a double.
  std::optional<double> as_number() const;
  const std::string* as_string() const;  // String bytes
  const std::string* as_name() const;    // Name text
  const Array* as_array() const { return get_if<Array>(); }
  const Dictionary* as_dict() const { return get_if<Dictionary>(); }
  const Stream* as_stream() const { return get_if<Stream>(); }
  const Reference* as_reference() const { return get_if<Reference>(); }
  // The dictionary of a Dictionary or of a Stream.
  const Dictionary* as_dict_or_stream_dict() const;
  // True when this is the Name `name`.
  bool is_name(std::string_view name) const;

  friend bool operator==(const Object&, const Object&) = default;
};

// DictionaryEntries members that need the complete Object.

inline size_t DictionaryEntries::size() const { return items_.size(); }

inline bool DictionaryEntries::empty() const { return items_.empty(); }

inline bool DictionaryEntries::same_key(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         (a.empty() || (a.back() == b.back() && std::memcmp(a.data(), b.data(), a.size()) == 0));
}

inline size_t DictionaryEntries::position_of(std::string_view key) const {
  if (index_) return indexed_position_of(key);
  for (size_t i = 0; i < items_.size(); ++i) {
    if (same_key(items_[i].first, key)) return i;
  }
  return kAbsent;
}

inline DictionaryEntries::iterator DictionaryEntries::find(std::string_view key) {
  const size_t position = position_of(key);
  return position == kAbsent ? items_.end() : items_.begin() + position;
}

inline DictionaryEntries::const_iterator DictionaryEntries::find(std::string_view key) const {
  const size_t position = position_of(key);
  return position == kAbsent ? items_.end() : items_.begin() + position;
}

template <typename K, typename... Args>
DictionaryEntries::iterator DictionaryEntries::append(K&& key, Args&&... args) {
  if (items_.size() == items_.capacity()) {
    return append_after_growing(std::string(std::forward<K>(key)),
                                Object(std::forward<Args>(args)...));
  }
  items_.emplace_back(std::piecewise_construct, std::forward_as_tuple(std::forward<K>(key)),
                      std::forward_as_tuple(std::forward<Args>(args)...));
  if (items_.size() > kIndexedSize) index_last();
  return items_.end() - 1;
}

template <typename K, typename... Args>
std::pair<DictionaryEntries::iterator, bool> DictionaryEntries::try_emplace(K&& key,
                                                                            Args&&... args) {
  if (auto it = find(key); it != end()) return {it, false};
  return {append(std::forward<K>(key), std::forward<Args>(args)...), true};
}

template <typename K, typename V>
std::pair<DictionaryEntries::iterator, bool> DictionaryEntries::insert_or_assign(K&& key,
                                                                                 V&& value) {
  if (auto it = find(key); it != end()) {
    it->second = std::forward<V>(value);
    return {it, false};
  }
  return {append(std::forward<K>(key), std::forward<V>(value)), true};
}

inline void Dictionary::set(std::string key, Object value) {
  entries.insert_or_assign(std::move(key), std::move(value));
}

}  // namespace tressa::model

#endif  // TRESSA_MODEL_OBJECT_H_
