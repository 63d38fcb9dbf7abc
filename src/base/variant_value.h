// The value record shared by the lexer's Token and the model's Object: one
// std::variant of alternatives, built implicitly from any of them, with
// typed tests and access. The record adds no state of its own.
#ifndef TRESSA_BASE_VARIANT_VALUE_H_
#define TRESSA_BASE_VARIANT_VALUE_H_

#include <type_traits>
#include <utility>
#include <variant>

namespace tressa::base {

// `Self` is the record that derives from VariantValue (and inherits its
// constructors); a Self is copied or moved, never wrapped as a value.
template <typename Self, typename... Alternatives>
struct VariantValue {
  using Value = std::variant<Alternatives...>;
  Value value;

  VariantValue() = default;
  template <typename T>
  requires std::is_constructible_v<Value, T&&> &&
      (!std::is_base_of_v<VariantValue, std::remove_cvref_t<T>>)VariantValue(T&& v)
      : value(std::forward<T>(v)) {}  // NOLINT: implicit by design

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

  friend bool operator==(const VariantValue&, const VariantValue&) = default;
};

}  // namespace tressa::base

#endif  // TRESSA_BASE_VARIANT_VALUE_H_
