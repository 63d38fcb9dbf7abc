#include "model/object.h"

namespace tressa::model {

const Object* Dictionary::find(std::string_view key) const {
  auto it = entries.find(std::string(key));
  return it == entries.end() ? nullptr : &it->second;
}

Object* Dictionary::find(std::string_view key) {
  auto it = entries.find(std::string(key));
  return it == entries.end() ? nullptr : &it->second;
}

void Dictionary::set(std::string key, Object value) {
  entries.insert_or_assign(std::move(key), std::move(value));
}

std::optional<bool> Object::as_bool() const {
  if (auto* b = get_if<bool>()) return *b;
  return std::nullopt;
}

std::optional<int64_t> Object::as_integer() const {
  if (auto* i = get_if<int64_t>()) return *i;
  return std::nullopt;
}

std::optional<double> Object::as_number() const {
  if (auto* i = get_if<int64_t>()) return static_cast<double>(*i);
  if (auto* d = get_if<double>()) return *d;
  return std::nullopt;
}

const std::string* Object::as_string() const {
  auto* s = get_if<String>();
  return s ? &s->bytes : nullptr;
}

const std::string* Object::as_name() const {
  auto* n = get_if<Name>();
  return n ? &n->text : nullptr;
}

const Dictionary* Object::as_dict_or_stream_dict() const {
  if (auto* d = get_if<Dictionary>()) return d;
  if (auto* s = get_if<Stream>()) return &s->dict;
  return nullptr;
}

bool Object::is_name(std::string_view name) const {
  auto* n = get_if<Name>();
  return n && n->text == name;
}

}  // namespace tressa::model
