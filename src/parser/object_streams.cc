#include "parser/object_streams.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>

#include "filters/flate.h"
#include "parser/object_header_scan.h"
#include "parser/parser.h"
#include "tokenizer/lexer.h"

namespace tressa::parser {
namespace {

using model::Object;

// Work allowed to the sub-parsers of one object stream, in bytes read, as a
// multiple of its data size plus a constant. Each object is read about once;
// pairs that all point at one long object would otherwise cost time
// quadratic in the data size.
constexpr size_t kObjectStreamReadFactor = 4;
constexpr size_t kObjectStreamReadSlack = size_t{1} << 20;

bool is_flate(const model::Dictionary& dict) {
  const Object* filter = dict.find("Filter");
  if (!filter) return false;
  if (filter->is_name("FlateDecode")) return true;
  const auto* array = filter->as_array();
  return array && !array->empty() && array->front().is_name("FlateDecode");
}

// First + offset as an index into data of `size` bytes, if it is inside.
std::optional<size_t> object_position(int64_t first, int64_t offset, size_t size) {
  int64_t position;
  if (__builtin_add_overflow(first, offset, &position)) return std::nullopt;
  if (position < 0 || static_cast<uint64_t>(position) >= size) return std::nullopt;
  return static_cast<size_t>(position);
}

// Adds the objects of one object stream to `objects`, skipping identifiers
// that are taken (by plain objects or by earlier object streams).
void unpack_one(ObjectMap& objects, const model::Stream& stream) {
  const Object* n = stream.dict.find("N");
  const Object* first = stream.dict.find("First");
  if (!n || !first || !n->is<int64_t>() || !first->is<int64_t>()) return;
  const int64_t count = *n->get_if<int64_t>();
  const int64_t first_offset = *first->get_if<int64_t>();
  if (count == 0 || first_offset == 0) return;

  std::string inflated;
  std::string_view data = stream.data;
  if (is_flate(stream.dict)) {
    inflated = filters::flate_decode(stream.data);
    data = inflated;
  }
  if (static_cast<int64_t>(data.size()) < first_offset) return;

  LazyHeaderIndex index{data, {}};
  const ObjectMap no_objects;
  const size_t budget = kObjectStreamReadFactor * data.size() + kObjectStreamReadSlack;
  size_t spent = 0;
  for (auto [number, offset] : read_object_stream_pairs(data, count)) {
    if (spent > budget) break;
    model::ObjectId id{static_cast<uint32_t>(number), 0};
    std::optional<size_t> position = object_position(first_offset, offset, data.size());
    if (!position || objects.count(id)) continue;
    Parser sub(data, *position, &index);
    std::optional<Object> object = sub.parse_object(no_objects);
    spent += sub.furthest_position() - *position;
    if (object) objects.emplace(id, std::move(*object));
  }
}

}  // namespace

std::vector<std::pair<int64_t, int64_t>> read_object_stream_pairs(std::string_view data,
                                                                  int64_t count) {
  // A pair takes at least four bytes ("1 2 "), which bounds the reservation
  // whatever the stream claims.
  uint64_t limit = count > 0 ? static_cast<uint64_t>(count) : UINT64_MAX;
  std::vector<std::pair<int64_t, int64_t>> pairs;
  pairs.reserve(static_cast<size_t>(std::min<uint64_t>(limit, data.size() / 4 + 1)));
  tokenizer::Lexer lexer(data);
  while (pairs.size() < limit) {
    auto number = lexer.next_token();
    if (!number || !number->is<int64_t>()) break;
    auto offset = lexer.next_token();
    if (!offset || !offset->is<int64_t>()) break;
    pairs.emplace_back(*number->as_integer(), *offset->as_integer());
  }
  return pairs;
}

bool is_object_stream(const Object& object) {
  const auto* stream = object.as_stream();
  if (!stream || stream->dict.empty()) return false;
  const Object* type = stream->dict.find("Type");
  return type && type->is_name("ObjStm");
}

void unpack_object_streams(ObjectMap& objects, const ObjectStreamOffsets& defined_at) {
  std::unordered_map<model::ObjectId, size_t, model::ObjectIdHash> offset_of;
  for (const auto& [offset, id] : defined_at) {
    auto [it, inserted] = offset_of.try_emplace(id, offset);
    if (!inserted) it->second = std::max(it->second, offset);
  }
  // Newest first: known offsets descending, then the others by identifier.
  std::vector<std::pair<model::ObjectId, std::optional<size_t>>> ids;
  for (const auto& [id, object] : objects) {
    if (!is_object_stream(object)) continue;
    auto it = offset_of.find(id);
    ids.emplace_back(id, it == offset_of.end() ? std::nullopt : std::optional<size_t>(it->second));
  }
  std::sort(ids.begin(), ids.end(), [](const auto& a, const auto& b) {
    if (a.second.has_value() != b.second.has_value()) return a.second.has_value();
    if (a.second && *a.second != *b.second) return *a.second > *b.second;
    return a.first < b.first;
  });
  // Objects are added to the table as they are read. That equals collecting
  // them apart and adding them at the end: an object stream never replaces an
  // entry, and a later object stream skips identifiers an earlier one added.
  // The stream data stays in place meanwhile (map nodes do not move).
  for (const auto& [id, offset] : ids) {
    unpack_one(objects, std::get<model::Stream>(objects.at(id).value));
  }
}

}  // namespace tressa::parser
