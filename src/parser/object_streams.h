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

// The objects of one object stream, and how many bytes were decoded to find
// them (over every attempt).
struct ObjectStreamRead {
  ObjectMap objects;
  size_t decoded_bytes = 0;
};

// Reads the objects of an object stream (/N, /First and the pairs that
// begin its data) whose identifiers `objects` does not hold yet. The data is
// decoded through the stream's filters, within its share of the decoding
// budget of `source`, and only as far as its objects reach: a first part,
// then, while an object runs past the part decoded, a part at least twice as
// long.
ObjectStreamRead read_object_stream(const model::Stream& stream, const ObjectMap& objects,
                                    const SourceMeasure& source);

// Whether `object` is an object stream: a stream whose dictionary has
// /Type /ObjStm.
bool is_object_stream(const model::Object& object);

// Where each object stream was defined in the file: (offset, identifier)
// pairs in any order; of several entries for one identifier the highest
// offset counts (the definition the table keeps).
using ObjectStreamOffsets = std::vector<std::pair<size_t, model::ObjectId>>;

// Parses the objects of every object stream in `objects` (read_object_stream,
// within the decoding budget of `source`) and adds those whose identifier is
// not taken yet. Objects already in the table win over compressed ones;
// among object streams, the one defined last in the file wins (the newest
// incremental update), by `defined_at`; streams it does not list come after,
// in object-number order.
void unpack_object_streams(ObjectMap& objects, const SourceMeasure& source,
                           const ObjectStreamOffsets& defined_at = {});

}  // namespace tressa::parser

#endif  // TRESSA_PARSER_OBJECT_STREAMS_H_
