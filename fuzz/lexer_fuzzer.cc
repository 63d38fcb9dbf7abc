// Fuzz target: the lexer over arbitrary bytes, as the parser and the content
// interpreter drive it: every token to the end, stream data after `stream`
// (with a declared length taken from the input, or up to `endstream`) and
// inline-image data after `ID`. Every token must move the position forward.
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "fuzz_input.h"
#include "tokenizer/lexer.h"
#include "tokenizer/token.h"

using tressa::tokenizer::KeywordKind;
using tressa::tokenizer::Lexer;
using tressa::tokenizer::Token;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tressa::fuzz::FuzzInput input(data, size);
  const uint8_t options = input.take_byte();
  const uint32_t declared_length = input.take_u32() & 0xFFFF;
  Lexer lexer(input.rest());
  size_t last = lexer.position();
  while (std::optional<Token> token = lexer.next_token()) {
    if (lexer.position() <= last) std::abort();  // a token that consumed nothing
    last = lexer.position();
    if (token->is_keyword(KeywordKind::stream)) {
      if (options & 1) {
        lexer.consume_stream(declared_length);
      } else {
        lexer.consume_stream_until_endstream();
      }
    } else if (token->is_keyword(KeywordKind::ID)) {
      lexer.skip_inline_image_data();
    }
    if (lexer.position() < last || lexer.position() > lexer.bytes().size()) std::abort();
    last = lexer.position();
  }
  if (!lexer.at_end()) std::abort();
  return 0;
}
