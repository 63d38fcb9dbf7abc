// ParseError: the only error of the document layer. It comes only from the
// security handler and the encryption step of the parser, so it is the
// security handler's error type under the parser's name.
#ifndef TRESSA_PARSER_PARSE_ERROR_H_
#define TRESSA_PARSER_PARSE_ERROR_H_

#include "pdf_crypto/encryption_error.h"

namespace tressa::parser {

using ParseError = pdf_crypto::EncryptionError;
using pdf_crypto::InvalidPassword;
using pdf_crypto::MalformedEncryption;
using pdf_crypto::UnsupportedEncryption;

}  // namespace tressa::parser

#endif  // TRESSA_PARSER_PARSE_ERROR_H_
