// Stream decoding: turns a Stream object (usually reached through a
// reference) into its decoded bytes. Only FlateDecode is decoded; any other
// filter hands out the stored data. DecodedStreamCache keeps decoded results
// per ObjectId for one extraction context.
#ifndef TRESSA_DOCUMENT_STREAM_DECODE_H_
#define TRESSA_DOCUMENT_STREAM_DECODE_H_

#include <optional>
#include <string>
#include <unordered_map>

#include "model/object.h"
#include "parser/pdf_doc.h"

namespace tressa::document {

// Applies PdfDoc::resolve repeatedly, at most 8 times, stopping at a
// non-reference or when a step returns the object it was given.
const model::Object& resolve_object_reference_chain(const parser::PdfDoc& doc,
                                                    const model::Object& object);

// The decoded data of `object` (a Stream, or a Reference to one), or nullopt.
std::optional<std::string> decode_stream(const parser::PdfDoc& doc, const model::Object& object);

// Decoded stream bytes by ObjectId. Owned by one extraction context; never
// shared between threads.
struct DecodedStreamCache {
  std::unordered_map<model::ObjectId, std::string, model::ObjectIdHash> entries;

  // decode_stream through the cache: referenced streams are decoded once.
  std::optional<std::string> decode_stream(const parser::PdfDoc& doc, const model::Object& object);
};

}  // namespace tressa::document

#endif  // TRESSA_DOCUMENT_STREAM_DECODE_H_
