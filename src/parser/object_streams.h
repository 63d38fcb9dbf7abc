// Unpacking of compressed object streams (/Type /ObjStm) into the document's
// object table.
#ifndef TRESSA_PARSER_OBJECT_STREAMS_H_
#define TRESSA_PARSER_OBJECT_STREAMS_H_

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "parser/pdf_doc.h"

namespace tressa::parser {

// Reads up to `count` (object number, offset) pairs of integers from the
// start of `data`, stopping at the first token that is not an integer. A
// count below 1 reads every pair present.
std::vector<std::pair<int64_t, int64_t>> read_object_stream_pairs(std::string_view data,
                                                                  int64_t count);

// Whether `object` is an object stream: a stream whose dictionary has
// /Type /ObjStm.
bool is_object_stream(const model::Object& object);

// Where each object stream was defined in the file: (offset, identifier)
// pairs in any order; of several entries for one identifier the highest
// offset counts (the definition the table keeps).
using ObjectStreamOffsets = std::vector<std::pair<size_t, model::ObjectId>>;

// Parses the objects of every object stream in `objects` and adds those
// whose identifier is not taken yet. Objects already in the table win over
// compressed ones; among object streams, the one defined last in the file
// wins (the newest incremental update), by `defined_at`; streams it does not
// list come after, in object-number order.
void unpack_object_streams(ObjectMap& objects, const ObjectStreamOffsets& defined_at = {});

}  // namespace tressa::parser

#endif  // TRESSA_PARSER_OBJECT_STREAMS_H_
