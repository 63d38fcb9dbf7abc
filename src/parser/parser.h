// The document parser: turns the bytes of a PDF file into a PdfDoc without
// reading the cross-reference table. It reads the whole file front to back as
// tokens, collecting every indirect object and trailer; recovers objects by a
// header scan when no catalog was found; authenticates the password and
// decrypts every string and stream; and unpacks object streams.
//
// Structural damage never fails. The only errors are those of the encryption
// step, returned as ParseError.
#ifndef TRESSA_PARSER_PARSER_H_
#define TRESSA_PARSER_PARSER_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "model/object.h"
#include "parser/object_header_scan.h"
#include "parser/object_streams.h"
#include "parser/parse_error.h"
#include "parser/pdf_doc.h"
#include "tokenizer/lexer.h"
#include "tokenizer/token.h"

namespace tressa::parser {

// The outcome of parse_with_password: the document, or the encryption error
// that stopped it.
using ParseResult = std::variant<PdfDoc, ParseError>;

// Arrays and dictionaries nest at most this deep; a deeper one is skipped and
// gives nothing, so hostile nesting cannot exhaust the stack.
inline constexpr int kMaxNestingDepth = 256;

// Work allowed to the recovery pass, in bytes read by its sub-parsers, as a
// multiple of the file size plus a constant: headers are visited from the end
// of the file while the bytes read so far are within the budget. An ordinary
// damaged file reads each missing object about once; hostile files whose
// objects all run to the end of the file would otherwise cost time and memory
// quadratic in its size.
inline constexpr size_t kRecoveryReadFactor = 4;
inline constexpr size_t kRecoveryReadSlack = size_t{64} << 20;

// Follows an indirect /Length through `objects`: an Integer gives its value,
// a Reference found in `objects` is followed (at most 8 in a row, counting
// from `depth`); anything else gives nullopt.
std::optional<int64_t> resolve_length_value(const model::Object& value, const ObjectMap& objects,
                                            int depth);

class Parser {
 public:
  // A parser over borrowed bytes, at offset 0.
  explicit Parser(std::string_view bytes);
  // A parser over the bytes of `lexer` (which may own them), at its position.
  explicit Parser(tokenizer::Lexer lexer);
  // A sub-parser over `bytes` at `offset` that uses `shared_index` (over the
  // same bytes) instead of building its own header index.
  Parser(std::string_view bytes, size_t offset, LazyHeaderIndex* shared_index);

  Parser(Parser&&) = default;
  Parser& operator=(Parser&&) = default;

  // Parses the whole document; `password` absent means the empty password.
  // Consumes the parser. The same as finish_document(read_document(), ...).
  ParseResult parse_with_password(std::optional<std::string_view> password) &&;

  // The first step of parse_with_password: every indirect object and trailer
  // as the file stores them (with the recovery pass when no catalog was
  // found), nothing decrypted and no object stream unpacked. What needs no
  // key, such as the encryption dictionary, can be read from it. Called once.
  PdfDoc read_document();
  // The rest of parse_with_password for what read_document gave: the
  // encryption step, then the unpacking of object streams.
  ParseResult finish_document(PdfDoc doc, std::optional<std::string_view> password) &&;

  // The front of the lookahead, else the lexer's next token; nullopt at the
  // end.
  std::optional<tokenizer::Token> next_token();
  // The next token without consuming it; nullptr at the end.
  const tokenizer::Token* peek_token_ref() { return peek_nth(0); }

  // One object, or nullopt (at the end, or for a keyword, `]` or `>>`).
  // `objects` is only used to resolve indirect stream lengths.
  std::optional<model::Object> parse_object(const ObjectMap& objects);
  // The object after an already consumed "<number> <generation> obj",
  // consuming everything up to and including the next `endobj`, or up to the
  // next object header when that comes first.
  std::optional<model::Object> parse_indirect_object(const ObjectMap& objects);
  // The positive /Length of a stream dictionary, following references.
  std::optional<int64_t> stream_length(const model::Dictionary& dict, const ObjectMap& objects);
  // Offset, relative to the lexer position, of the first delimited occurrence
  // of `keyword` that lies within the next 256 bytes.
  std::optional<size_t> find_nearby_keyword_offset(std::string_view keyword) const;

  tokenizer::Lexer& lexer() { return lexer_; }
  // The furthest byte offset the lexer has read up to; a measure of the work
  // one parse_object did.
  size_t furthest_position() const { return furthest_; }
  // The offset just past the last token consumed, which ends the last object
  // parsed (tokens only peeked at, such as the one looked at for `stream`
  // after a dictionary, do not count).
  size_t consumed_position() const { return consumed_; }
  // Whether an array or dictionary was cut off by the end of the bytes.
  bool ran_out() const { return ran_out_; }

 private:
  // The lookahead never holds more than three tokens; a small ring avoids
  // allocating for it.
  struct TokenQueue {
    std::array<tokenizer::Token, 4> slots;
    std::array<size_t, 4> ends{};  // the lexer position after each token
    size_t head = 0;
    size_t count = 0;
  };

  void read_all_objects(PdfDoc& doc);
  void recover_objects(PdfDoc& doc);

  const tokenizer::Token* peek_nth(size_t n);
  // Whether the next tokens are "<integer> <integer> obj".
  bool at_object_header();
  void pop_front();
  void note_position();
  LazyHeaderIndex& header_index() { return shared_index_ ? *shared_index_ : own_index_; }

  std::optional<model::Object> parse_object_at(const ObjectMap& objects, int depth);
  std::optional<model::Object> parse_integer_or_reference(int64_t number);
  model::Array parse_array(const ObjectMap& objects, int depth);
  model::Object parse_dictionary_or_stream(const ObjectMap& objects, int depth);
  model::Object parse_stream_body(model::Dictionary dict, const ObjectMap& objects);
  void skip_nested_value();
  std::optional<int64_t> find_length_by_header(model::ObjectId id);

  tokenizer::Lexer lexer_;
  TokenQueue lookahead_;
  size_t furthest_ = 0;
  size_t consumed_ = 0;
  bool ran_out_ = false;
  std::unordered_map<model::ObjectId, std::optional<int64_t>, model::ObjectIdHash> length_cache_;
  LazyHeaderIndex own_index_;
  LazyHeaderIndex* shared_index_ = nullptr;
  // Where the object streams read by the document passes were defined.
  ObjectStreamOffsets object_stream_offsets_;
};

}  // namespace tressa::parser

#endif  // TRESSA_PARSER_PARSER_H_
