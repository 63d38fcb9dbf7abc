// ParseError: the only error of the document layer. It is produced only by the
// security handler and the encryption step of the parser.
#ifndef TRESSA_PARSER_PARSE_ERROR_H_
#define TRESSA_PARSER_PARSE_ERROR_H_

#include <string>
#include <variant>

namespace tressa::parser {

// Neither the user nor the owner password check accepts the password.
struct InvalidPassword {
  friend bool operator==(const InvalidPassword&, const InvalidPassword&) = default;
};
// An encryption dictionary this system does not implement.
struct UnsupportedEncryption {
  std::string message;
  friend bool operator==(const UnsupportedEncryption&, const UnsupportedEncryption&) = default;
};
// Encryption dictionary, /ID or key material missing or ill-formed.
struct MalformedEncryption {
  std::string message;
  friend bool operator==(const MalformedEncryption&, const MalformedEncryption&) = default;
};

using ParseError = std::variant<InvalidPassword, UnsupportedEncryption, MalformedEncryption>;

}  // namespace tressa::parser

#endif  // TRESSA_PARSER_PARSE_ERROR_H_
