// Decryption of one indirect object in place: every string and stream body in
// its tree, with the exceptions for cross-reference and metadata streams.
#ifndef TRESSA_PARSER_OBJECT_DECRYPTION_H_
#define TRESSA_PARSER_OBJECT_DECRYPTION_H_

#include <cstdint>
#include <optional>
#include <string_view>

#include "model/object.h"
#include "parser/parse_error.h"
#include "pdf_crypto/security_handler.h"

namespace tressa::parser {

// Decrypts the strings and stream data of `object` (indirect object `number`,
// `generation`) in place. A string or stream whose AES data cannot be
// decrypted stays as stored; any other failure is returned. nullopt means
// success.
std::optional<ParseError> decrypt_object_value(model::Object& object, uint32_t number,
                                               uint16_t generation,
                                               const pdf_crypto::PdfEncryption& enc,
                                               std::string_view file_key);

}  // namespace tressa::parser

#endif  // TRESSA_PARSER_OBJECT_DECRYPTION_H_
