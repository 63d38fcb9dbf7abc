// The PDF value type: every object read from a file or a content stream.
//
// An Object owns its whole tree; copies are deep. A Reference is only an
// identifier, never a pointer, so cycles in a document cannot leak or loop
// through ownership. Dictionaries are hash maps: no result may depend on the
// order in which their entries are visited.
#ifndef TRESSA_MODEL_OBJECT_H_
#define TRESSA_MODEL_OBJECT_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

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

// A PDF dictionary: unique keys, the later of two equal keys wins.
struct Dictionary {
  std::unordered_map<std::string, Object> entries;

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

struct Object {
  using Value = std::variant<Null, bool, int64_t, double, String, Name, Array, Dictionary, Stream,
                             Reference>;
  Value value;

  Object() = default;
  template <typename T>
    requires std::is_constructible_v<Value, T&&> &&
             (!std::is_same_v<std::remove_cvref_t<T>, Object>)
  Object(T&& v) : value(std::forward<T>(v)) {}  // NOLINT: implicit by design

  template <typename T>
  bool is() const {
    return std::holds_alternative<T>(value);
  }
  template <typename T>
  const T* get_if() const {
    return std::get_if<T>(&value);
  }
  template <typename T>
  T* get_if() {
    return std::get_if<T>(&value);
  }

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

}  // namespace tressa::model

#endif  // TRESSA_MODEL_OBJECT_H_
