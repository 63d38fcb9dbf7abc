// How far a document's streams may be decoded: a budget of decoded bytes
// that grows with the size of the file, shared by its streams in proportion
// to their stored sizes. For an object stream the share is a floor, not a
// ceiling: it may decode as far as what the document's budget has left, so a
// small object stream that inflates far beyond its stored size keeps all of
// its objects (object streams are unpacked one after the other while the
// document is parsed; the pages' streams, decoded on several threads, keep
// to their shares, so that the order of the threads cannot change what is
// read). A small file cannot buy gigabytes of decoding however its
// streams are packed (Flate on Flate, or many bombs at once): a stream alone
// gets the budget, and all of them together at most twice it. A stream cut
// at its allowance is counted, for the document's diagnostics.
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

// The share of a stream of `stored_size` bytes, what it may always decode
// to at any stage of its chain: its part of the document's budget, and at
// most kMaxInflatedSize. A document not read from a file has no budget: the cap
// is kMaxInflatedSize.
size_t stream_decode_cap(const SourceMeasure& source, size_t stored_size);

// The most a stream of `stored_size` bytes may decode to now: its share, or
// what the document's budget has left when that is more, at most
// kMaxInflatedSize.
size_t stream_decode_allowance(const SourceMeasure& source, size_t stored_size);

// Books a decoding to `decoded_bytes` bytes; `cut` counts a stream stopped
// at its allowance.
void charge_decoding(const SourceMeasure& source, size_t decoded_bytes, bool cut);

// How many times a stream was cut at its allowance.
uint64_t cut_stream_count(const SourceMeasure& source);

}  // namespace tressa::parser

#endif  // TRESSA_PARSER_DECODE_BUDGET_H_
