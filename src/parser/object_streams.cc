#include "parser/object_streams.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>

#include "filters/filter_chain.h"
#include "parser/decode_budget.h"
#include "parser/object_header_scan.h"
#include "parser/parser.h"
#include "parser/stream_filters.h"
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
// How much of an object stream is decoded at first, and past the end of the
// objects known to need more.
constexpr size_t kObjectStreamReadAhead = size_t{64} << 10;

// First + offset as an index into data of `size` bytes, if it is inside.
std::optional<size_t> object_position(int64_t first, int64_t offset, size_t size) {
  int64_t position;
  if (__builtin_add_overflow(first, offset, &position)) return std::nullopt;
  if (position < 0 || static_cast<uint64_t>(position) >= size) return std::nullopt;
  return static_cast<size_t>(position);
}

// The objects of an object stream's decoded data, or of a prefix of it.
struct StreamObjects {
  ObjectMap objects;
  // Set when the data is a prefix that ends before some object does: the
  // decoded length that would hold them all, as far as it can be told.
  std::optional<size_t> wanted;
};

// Reads the objects of `data` (a prefix of the decoded data unless
// `complete`) whose identifiers `taken` does not hold.
StreamObjects read_stream_objects(std::string_view data, bool complete, int64_t count,
                                  int64_t first_offset, const ObjectMap& taken) {
  StreamObjects result;
  if (static_cast<int64_t>(data.size()) < first_offset) {
    if (!complete) result.wanted = static_cast<size_t>(first_offset) + kObjectStreamReadAhead;
    return result;
  }
  LazyHeaderIndex index{data, {}};
  const ObjectMap no_objects;
  const size_t budget = kObjectStreamReadFactor * data.size() + kObjectStreamReadSlack;
  size_t spent = 0;
  for (auto [number, offset] : read_object_stream_pairs(data, count)) {
    if (spent > budget) break;
    model::ObjectId id{static_cast<uint32_t>(number), 0};
    if (taken.count(id) || result.objects.count(id)) continue;
    std::optional<size_t> position = object_position(first_offset, offset, data.size());
    if (!position) {
      // An offset past a prefix asks for more of the data; past the whole
      // data it is damage.
      std::optional<size_t> wanted =
          complete ? std::nullopt : object_position(first_offset, offset, SIZE_MAX);
      if (wanted) result.wanted = std::max(result.wanted.value_or(0), *wanted);
      continue;
    }
    Parser sub(data, *position, &index);
    std::optional<model::Object> object = sub.parse_object(no_objects);
    spent += sub.furthest_position() - *position;
    // An object that runs into the end of a prefix may go on past it.
    if (!complete && (sub.ran_out() || sub.consumed_position() >= data.size())) {
      result.wanted = std::max(result.wanted.value_or(0), data.size());
    }
    if (object) result.objects.emplace(id, std::move(*object));
  }
  if (result.wanted) *result.wanted += kObjectStreamReadAhead;
  return result;
}

}  // namespace

ObjectStreamRead read_object_stream(const model::Stream& stream, const ObjectMap& objects,
                                    const SourceMeasure& source) {
  ObjectStreamRead read;
  const Object* n = stream.dict.find("N");
  const Object* first = stream.dict.find("First");
  if (!n || !first || !n->is<int64_t>() || !first->is<int64_t>()) return read;
  const int64_t count = *n->get_if<int64_t>();
  const int64_t first_offset = *first->get_if<int64_t>();
  if (count == 0 || first_offset == 0) return read;

  const std::vector<filters::FilterStep> steps = read_filter_chain(stream.dict, objects);
  const size_t cap = stream_decode_allowance(source, stream.data.size());
  size_t limit = std::min(cap, kObjectStreamReadAhead);
  while (true) {
    filters::DecodedData data = filters::decode_filter_chain(stream.data, steps, limit, cap);
    read.decoded_bytes += data.bytes.size();
    StreamObjects found =
        read_stream_objects(data.bytes, data.complete, count, first_offset, objects);
    if (!found.wanted || data.complete || limit >= cap) {
      // Objects still wanted past the allowance are lost to it.
      charge_decoding(source, data.bytes.size(),
                      found.wanted.has_value() && !data.complete && limit >= cap);
      read.objects = std::move(found.objects);
      return read;
    }
    limit = std::min(cap, std::max(*found.wanted, limit * 2));
  }
}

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

void unpack_object_streams(ObjectMap& objects, const SourceMeasure& source,
                           const ObjectStreamOffsets& defined_at) {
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
    ObjectStreamRead read =
        read_object_stream(std::get<model::Stream>(objects.at(id).value), objects, source);
    objects.merge(read.objects);
  }
}

}  // namespace tressa::parser
