// Fuzz target: the document parser, without a password or with one taken from
// the input. The first byte chooses: bit 0 set means a password follows, its
// length in the next byte (0 to 63); the rest is the file. Every object of
// the result is then visited, so that what the parser built is read back.
// The document facts are read from the same bytes, and must agree with the
// parser on whether the password opens the document.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <variant>

#include "fuzz_input.h"
#include "model/object.h"
#include "parser/document_facts.h"
#include "parser/parser.h"

namespace {

using tressa::model::Object;

// Keeps the walk from being optimised away.
volatile size_t held_bytes_sink;

// Bytes held by `object` and everything inside it, to walk the whole tree.
size_t held_bytes(const Object& object, int depth = 0) {
  if (depth > 1000) std::abort();  // the parser bounds nesting far below this
  if (const std::string* bytes = object.as_string()) return bytes->size();
  if (const auto* array = object.as_array()) {
    size_t total = 0;
    for (const Object& item : *array) total += held_bytes(item, depth + 1);
    return total;
  }
  const tressa::model::Dictionary* dict = object.as_dict();
  size_t total = 0;
  if (const auto* stream = object.as_stream()) {
    dict = &stream->dict;
    total += stream->data.size();
  }
  if (dict) {
    for (const auto& [key, value] : dict->entries)
      total += key.size() + held_bytes(value, depth + 1);
  }
  return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tressa::fuzz::FuzzInput input(data, size);
  std::optional<std::string_view> password;
  if (input.take_byte() & 1) password = input.take(input.take_byte() & 63);
  tressa::parser::ParseResult result =
      tressa::parser::Parser(input.rest()).parse_with_password(password);
  const tressa::parser::DocumentFacts facts =
      tressa::parser::read_document_facts(tressa::parser::Parser(input.rest()), password);
  const auto* error = std::get_if<tressa::parser::ParseError>(&result);
  if (facts.open_error != (error ? std::optional(*error) : std::nullopt)) std::abort();
  if (error && !facts.encryption) std::abort();  // only an encrypted document fails
  const auto* doc = std::get_if<tressa::parser::PdfDoc>(&result);
  if (!doc) return 0;
  size_t total = doc->trailer ? held_bytes(*doc->trailer) : 0;
  for (const auto& [id, object] : doc->objects) total += held_bytes(doc->resolve(object));
  held_bytes_sink = total;
  return 0;
}
