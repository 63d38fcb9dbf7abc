// Byte-level search for indirect-object headers ("12 0 obj"), used to recover
// objects of damaged files and to find indirect /Length values that have not
// been parsed yet.
#ifndef TRESSA_PARSER_OBJECT_HEADER_SCAN_H_
#define TRESSA_PARSER_OBJECT_HEADER_SCAN_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/object.h"

namespace tressa::parser {

// For each ObjectId, the offsets (ascending) where a header for it starts.
using HeaderIndex = std::unordered_map<model::ObjectId, std::vector<size_t>, model::ObjectIdHash>;

// Finds every "<number> <generation> obj" whose `obj` follows a single space,
// whose generation is preceded by white space and whose number is preceded by
// a delimiter, white space, the start of the buffer, or the keyword `endobj`
// or `endstream` it was glued to. The offset is that of the number's first
// digit.
HeaderIndex scan_indirect_object_headers(std::string_view bytes);

// The header index of one buffer, built on first use and then shared by a
// parser and its sub-parsers over the same bytes.
struct LazyHeaderIndex {
  std::string_view bytes;
  std::optional<HeaderIndex> index;

  const HeaderIndex& get();
};

// v when the bytes at `offset` read exactly "<number> <generation> obj v
// endobj" for `id` with a positive integer v.
std::optional<int64_t> parse_positive_integer_indirect_object_at(std::string_view bytes,
                                                                 size_t offset, model::ObjectId id);

}  // namespace tressa::parser

#endif  // TRESSA_PARSER_OBJECT_HEADER_SCAN_H_
