// Decoded stream bytes read in place from a DecodedStreamCache: a Form or
// appearance stream drawn many times is decoded once and never copied.
#ifndef TRESSA_DOCUMENT_DECODED_STREAM_VIEW_H_
#define TRESSA_DOCUMENT_DECODED_STREAM_VIEW_H_

#include <optional>
#include <string>

#include "model/object.h"
#include "parser/pdf_doc.h"
#include "document/stream_decode.h"

namespace tressa::document {

// The bytes DecodedStreamCache::decode_stream gives for `value`, or nullptr
// when it gives none. A referenced stream's bytes live in the cache (which
// must not be cleared while they are used); a direct stream's bytes are
// decoded into `scratch`.
const std::string* decoded_stream_bytes(DecodedStreamCache& cache, const parser::PdfDoc& doc,
                                        const model::Object& value,
                                        std::optional<std::string>& scratch);

}  // namespace tressa::document

#endif  // TRESSA_DOCUMENT_DECODED_STREAM_VIEW_H_
