// PdfDoc: a parsed document, its trailer and its table of indirect objects,
// and the reading of values through that table. Immutable after parsing and
// read by several threads at once.
#ifndef TRESSA_PARSER_PDF_DOC_H_
#define TRESSA_PARSER_PDF_DOC_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "model/object.h"

namespace tressa::parser {

using ObjectMap = std::unordered_map<model::ObjectId, model::Object, model::ObjectIdHash>;

// The bytes a document's streams decoded so far, and how often a stream was
// cut at its allowance; shared by the threads of one extraction
// (parser/decode_budget.h).
struct DecodeLedger {
  std::atomic<uint64_t> spent{0};
  std::atomic<uint64_t> cut_streams{0};
};

// What the work bounds of a document grow with, measured as it is parsed:
// the size of its file and the stored data of its streams. All zero for a
// document that was not read from a file; its bounds are the fixed caps.
struct SourceMeasure {
  uint64_t file_bytes = 0;
  uint64_t stream_bytes = 0;
  uint64_t stream_count = 0;
  // Shared by the copies of the measure; absent: nothing is lent or counted.
  std::shared_ptr<DecodeLedger> ledger;
};

struct PdfDoc {
  std::optional<model::Object> trailer;
  ObjectMap objects;
  SourceMeasure source;

  // Follows exactly one reference: the stored object when `object` is a
  // Reference whose exact id is in the table, otherwise `object` itself.
  const model::Object& resolve(const model::Object& object) const;
  // The stored object under `id`, or nullptr.
  const model::Object* find(model::ObjectId id) const;

  // The entry `key` of a dictionary, or element `index` of an array, with
  // one reference followed (resolve); nullptr when there is no such entry or
  // the dictionary is nullptr. A reference whose object is missing stays a
  // Reference, which no typed getter below takes for its type.
  const model::Object* get(const model::Dictionary& dict, std::string_view key) const;
  const model::Object* get(const model::Dictionary* dict, std::string_view key) const;
  const model::Object* get(const model::Array& array, size_t index) const;

  // The same value when it has one type, else nullptr or nullopt: `in` is a
  // Dictionary (or a pointer to one) with a key, or an Array with an index.
  // get_number takes an Integer or a Real, get_int an Integer only.
  template <typename In, typename At>
  const model::Dictionary* get_dict(const In& in, At at) const {
    const model::Object* value = get(in, at);
    return value ? value->as_dict() : nullptr;
  }
  template <typename In, typename At>
  const model::Array* get_array(const In& in, At at) const {
    const model::Object* value = get(in, at);
    return value ? value->as_array() : nullptr;
  }
  template <typename In, typename At>
  const model::Stream* get_stream(const In& in, At at) const {
    const model::Object* value = get(in, at);
    return value ? value->as_stream() : nullptr;
  }
  template <typename In, typename At>
  const std::string* get_name(const In& in, At at) const {
    const model::Object* value = get(in, at);
    return value ? value->as_name() : nullptr;
  }
  template <typename In, typename At>
  const std::string* get_string(const In& in, At at) const {
    const model::Object* value = get(in, at);
    return value ? value->as_string() : nullptr;
  }
  template <typename In, typename At>
  std::optional<double> get_number(const In& in, At at) const {
    const model::Object* value = get(in, at);
    return value ? value->as_number() : std::nullopt;
  }
  template <typename In, typename At>
  std::optional<int64_t> get_int(const In& in, At at) const {
    const model::Object* value = get(in, at);
    return value ? value->as_integer() : std::nullopt;
  }
  template <typename In, typename At>
  std::optional<bool> get_bool(const In& in, At at) const {
    const model::Object* value = get(in, at);
    return value ? value->as_bool() : std::nullopt;
  }
};

// Follows references through `objects`, at most `max_steps` in a row,
// stopping at a non-reference, at a missing target, or at a reference to
// itself. The parser reads stream lengths and filters this way while the
// table is still being filled; PdfDoc::resolve is one step of it.
const model::Object& resolve_reference_chain(const ObjectMap& objects, const model::Object& object,
                                             int max_steps = 8);

// The entry `key` of `dict` with references followed by
// resolve_reference_chain, or nullptr when `dict` has no such entry.
const model::Object* get_through_chain(const ObjectMap& objects, const model::Dictionary& dict,
                                       std::string_view key);

}  // namespace tressa::parser

#endif  // TRESSA_PARSER_PDF_DOC_H_
