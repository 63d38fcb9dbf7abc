// The operand reader of the content-stream interpreter: lexes operands
// straight off the decoded buffer into Objects. Dictionaries are never
// built: the keys and values of an inline dictionary become separate
// operands. Array operands (most are `TJ` strings) reuse the storage of
// arrays handed back, so a stream allocates few of them.
#ifndef TRESSA_CONTENT_OPERAND_READER_H_
#define TRESSA_CONTENT_OPERAND_READER_H_

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "model/object.h"
#include "tokenizer/lexer.h"
#include "tokenizer/token.h"

namespace tressa::content {

// Nesting of array operands; deeper arrays are read to their end and
// dropped.
inline constexpr int kMaxOperandArrayDepth = 32;

// The numeric operand rule: a Real as it is, an Integer converted, anything
// else 0.
inline double operand_number(const model::Object& object) {
  if (const auto* real = object.get_if<double>()) return *real;
  if (const auto* integer = object.get_if<int64_t>()) return static_cast<double>(*integer);
  return 0;
}

// Whether the operand is an Integer or a Real.
inline bool is_number_operand(const model::Object& object) {
  return object.is<double>() || object.is<int64_t>();
}

// Reads operands off a content stream.
struct OperandReader {
  tokenizer::Lexer lexer;

  explicit OperandReader(std::string_view content) : lexer(content) {}

  // Turns one token into an operand: numbers, booleans, null, strings and
  // names as they are; `[` reads up to its `]` (or the end of the data) into
  // an Array, dropping the tokens that give nothing. Keywords, `<<`, `>>`
  // and a stray `]` give nothing.
  std::optional<model::Object> parse_object_from_token(tokenizer::Token&& token);

  // Hands back an array operand that is no longer needed, so that the next
  // array reuses its storage.
  void recycle(model::Array&& array);

 private:
  model::Array read_array(int depth);

  std::vector<model::Array> spare_arrays_;
};

}  // namespace tressa::content

#endif  // TRESSA_CONTENT_OPERAND_READER_H_
