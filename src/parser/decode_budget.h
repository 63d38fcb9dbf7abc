// How far a document's streams may be decoded: a budget of decoded bytes
// that grows with the size of the file, shared by its streams in proportion
// to their stored sizes. A small file cannot buy gigabytes of decoding
// however its streams are packed (Flate on Flate, or many bombs at once),
// and no ordinary file comes near its budget.
#ifndef TRESSA_PARSER_DECODE_BUDGET_H_
#define TRESSA_PARSER_DECODE_BUDGET_H_

#include <cstddef>
#include <cstdint>

#include "parser/pdf_doc.h"

namespace tressa::parser {

// The decoded bytes of a whole document: this many per byte of the file,
// plus a fixed part.
inline constexpr uint64_t kDecodedBytesPerFileByte = 64;
inline constexpr uint64_t kDecodedBytesSlack = uint64_t{32} << 20;
// Each stream weighs its stored size plus this, so that empty and tiny
// streams get a share too.
inline constexpr uint64_t kStreamShareBase = 64;

// The stream measure of `objects` for a file of `file_bytes` bytes.
SourceMeasure measure_source(uint64_t file_bytes, const ObjectMap& objects);

// The most a stream of `stored_size` bytes may decode to, at any stage of
// its chain: its share of the document's budget, and at most
// kMaxInflatedSize. A document not read from a file has no budget: the cap
// is kMaxInflatedSize.
size_t stream_decode_cap(const SourceMeasure& source, size_t stored_size);

}  // namespace tressa::parser

#endif  // TRESSA_PARSER_DECODE_BUDGET_H_
