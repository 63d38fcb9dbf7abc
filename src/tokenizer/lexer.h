// The PDF lexer: turns bytes into tokens, both at file level (objects,
// obj/endobj, stream data, trailer) and in content streams (operands and
// operators). It never fails: every byte sequence yields a token sequence and
// malformed constructs degrade to values such as 0 or an empty string.
//
// The lexer reads one contiguous buffer, either borrowed from the caller (it
// must outlive the lexer) or owned (from_file, which reads the file with
// base/file_io). Only token payloads and
// stream data are copied; keywords are recognised without building strings,
// and stream and inline-image ends are found with a direct substring search.
#ifndef TRESSA_TOKENIZER_LEXER_H_
#define TRESSA_TOKENIZER_LEXER_H_

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <variant>

#include "tokenizer/token.h"

namespace tressa::tokenizer {

// 0x00, 0x09, 0x0A, 0x0C, 0x0D, 0x20.
bool is_pdf_whitespace(unsigned char c);
// The white-space bytes and % ( ) / < > [ ] { }: the bytes that end a number,
// a name or a word.
bool is_delimiter_or_whitespace(unsigned char c);

class Lexer {
 public:
  // A lexer over borrowed bytes at `position` (clamped to the end).
  explicit Lexer(std::string_view bytes, size_t position = 0);

  // Reads the whole file and returns a lexer that owns its bytes, or the
  // operating-system error of the read.
  static std::variant<Lexer, std::error_code> from_file(const std::string& path);

  Lexer(Lexer&&) = default;
  Lexer& operator=(Lexer&&) = default;

  std::string_view bytes() const { return data_; }
  size_t position() const { return pos_; }
  void set_position(size_t position) { pos_ = position < data_.size() ? position : data_.size(); }
  bool at_end() const { return pos_ >= data_.size(); }

  // The next token, or nullopt at the end of the bytes.
  std::optional<Token> next_token();

  // Skips white space and comments (a comment runs to the next line feed; a
  // lone carriage return does not end it). False when the bytes end there.
  bool skip_whitespace_and_comments();

  // Called after the first byte of a word was consumed: the word's start (one
  // before the position) and end (the first delimiter-or-white-space byte or
  // the end of the bytes); moves the position to that end.
  std::pair<size_t, size_t> read_word_bounds();

  // null, true, false, a table keyword, or Other (empty text when the word is
  // not valid UTF-8).
  static Token word_to_token(std::string_view word);

  // Stream data of a declared length, called just after the `stream`
  // keyword: skips one LF, or CR and an optional LF, then copies up to
  // `length` bytes (fewer when the bytes end first).
  std::string consume_stream(size_t length);

  // Stream data up to the next `endstream` (after one skipped line ending as
  // in consume_stream); the position is left at `endstream`, or at the end
  // when there is none.
  std::string consume_stream_until_endstream();

  // Called just after the `ID` keyword: moves past the inline-image data and
  // its `EI`, or to the end of the bytes when no EI qualifies.
  void skip_inline_image_data();

 private:
  // Total bytes the look-ahead probes of one skip_inline_image_data may read
  // when searching for an EI that is not preceded by white space. Ordinary
  // streams need a few bytes per candidate; hostile data full of candidates
  // followed by long tokens would otherwise cost time quadratic in its size.
  static constexpr size_t kInlineImageProbeBudget = size_t{16} << 20;

  // The readers set `token` to what they read.
  void read_number(size_t start, Token& token);
  void read_name(Token& token);
  void read_literal_string(Token& token);
  void read_hex_string(Token& token);
  static void set_word_token(std::string_view word, Token& token);
  void skip_one_line_ending();
  bool first_scan_for_ei();
  bool second_scan_for_ei();
  // Whether the tokens after a candidate EI at `after` (white space already
  // skipped) start with a content-stream operator. Adds what it read to
  // `spent`.
  bool operator_follows(size_t after, size_t& spent) const;

  std::unique_ptr<const std::string> owned_;  // set by from_file
  std::string_view data_;
  size_t pos_ = 0;
};

}  // namespace tressa::tokenizer

#endif  // TRESSA_TOKENIZER_LEXER_H_
