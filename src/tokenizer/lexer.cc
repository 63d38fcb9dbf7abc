/*
 * Turns one byte buffer into PDF tokens. next_token skips white space and comments, then chooses a
 * reader by the first byte: number, name, literal or hex string, bracket, or word. Each reader
 * writes into a Token and advances pos_, the only state that changes. Stream bodies and
 * inline-image data are never tokenised; consume_stream, consume_stream_until_endstream and
 * skip_inline_image_data expect to be called right after the stream or ID keyword and move pos_
 * past the raw bytes. Bad input never fails: bad numbers become 0, names are made valid UTF-8, and
 * unterminated strings run to the end of the buffer.
 */
#include "tokenizer/lexer.h"

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "base/file_io.h"
#include "base/hex_digits.h"
#include "base/utf8.h"

namespace tressa::tokenizer {
namespace {

// Flags combined in kByteClasses; a byte with neither flag continues a number, name or word.
enum ByteClass : uint8_t {
  kWhite = 1,      // token separator
  kDelimiter = 2,  // % ( ) / < > [ ] { }
};

constexpr std::array<uint8_t, 256> make_byte_classes() {
  std::array<uint8_t, 256> classes{};
  // 0x00 counts as white here, so it separates tokens; ends_inline_image and the EI white-space
  // tests look at bytes directly where 0x00 must not count.
  for (unsigned char c : {0x00, 0x09, 0x0A, 0x0C, 0x0D, 0x20}) classes[c] |= kWhite;
  for (unsigned char c : std::string_view("%()/<>[]{}")) classes[c] |= kDelimiter;
  return classes;
}

constexpr std::array<uint8_t, 256> kByteClasses = make_byte_classes();

inline bool is_white(unsigned char c) { return kByteClasses[c] & kWhite; }
inline bool ends_run(unsigned char c) { return kByteClasses[c] & (kWhite | kDelimiter); }

inline unsigned char byte_at(std::string_view data, size_t i) {
  return static_cast<unsigned char>(data[i]);
}

// The first delimiter-or-white-space byte at or after `from`, or the end.
inline size_t run_end(std::string_view data, size_t from) {
  while (from < data.size() && !ends_run(byte_at(data, from))) ++from;
  return from;
}

// Every entry is exactly representable as a double, which read_number's fast path relies on; the
// index is the number of fraction digits.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

const char* find_bytes(std::string_view haystack, size_t from, std::string_view needle) {
  if (from >= haystack.size()) return nullptr;
  return static_cast<const char*>(
      memmem(haystack.data() + from, haystack.size() - from, needle.data(), needle.size()));
}

// A decimal literal that std::from_chars rejects only for its range: read it
// with the C locale so that overflow gives an infinity and underflow zero.
double parse_out_of_range_real(std::string_view text) {
  // Created on the first call and shared by all later calls, so the process locale's decimal
  // separator cannot change the result; if newlocale fails, every out-of-range literal reads as
  // 0.0.
  static locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  // strtod_l needs a NUL-terminated string, which a string_view does not give.
  std::string copy(text);
  return c_locale ? strtod_l(copy.c_str(), nullptr, c_locale) : 0.0;
}

// Optional sign, digits with a decimal point, optional exponent; else 0.0.
double parse_real(std::string_view run) {
  std::string_view body = run;
  // std::from_chars takes a leading '-' but not '+', so one '+' is stripped; '+-5' returns 0.0
  // here and '++5' at the next check, rather than -5 or 5.
  if (!body.empty() && body[0] == '+') {
    body.remove_prefix(1);
    if (!body.empty() && body[0] == '-') return 0.0;
  }
  if (body.empty() || body[0] == '+') return 0.0;
  // A leading '-' is left for from_chars; '-' alone returns 0.0 at the next check.
  size_t digits_start = body[0] == '-' ? 1 : 0;
  if (digits_start >= body.size()) return 0.0;
  unsigned char first = byte_at(body, digits_start);
  if (first != '.' && (first < '0' || first > '9')) return 0.0;  // no inf, nan
  double value = 0.0;
  auto [end, ec] =
      std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
  // The whole run must be one number: in '1.2.3' from_chars stops at the second '.', so the result
  // is 0.0, not 1.2.
  if (end != body.data() + body.size()) return 0.0;
  // e.g. '-1e400' is out of range for from_chars and becomes minus infinity through strtod_l.
  if (ec == std::errc::result_out_of_range) return parse_out_of_range_real(body);
  if (ec != std::errc()) return 0.0;
  return value;
}

// Optional single sign followed only by decimal digits, within int64; else 0.
int64_t parse_integer(std::string_view run) {
  std::string_view digits = run;
  // Checked before from_chars so that '12abc' or '1e5' give 0 rather than a parsed prefix; a sign
  // alone gives 0.
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
  if (digits.empty()) return 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
  }
  // from_chars rejects '+', so it is dropped from run itself. Values past int64, such as
  // 9223372036854775808, report out of range and give 0.
  if (run[0] == '+') run.remove_prefix(1);
  int64_t value = 0;
  auto [end, ec] = std::from_chars(run.data(), run.data() + run.size(), value);
  if (ec != std::errc() || end != run.data() + run.size()) return 0;
  return value;
}

std::string decode_name_escapes(std::string_view run) {
  std::string out;
  out.reserve(run.size());
  for (size_t i = 0; i < run.size(); ++i) {
    unsigned char c = byte_at(run, i);
    // '#' is an escape only when two more bytes follow and both are hex digits: 'A#20B' becomes 'A
    // B', while 'A#G1' and a trailing '#2' are copied unchanged.
    const int high =
        c == '#' && i + 2 < run.size() ? base::hex_digit_value(byte_at(run, i + 1)) : -1;
    const int low = high >= 0 ? base::hex_digit_value(byte_at(run, i + 2)) : -1;
    if (low >= 0) {
      out.push_back(static_cast<char>(high * 16 + low));
      i += 2;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

// The byte after an EI must end a token, but 0x00 does not count here.
bool ends_inline_image(std::string_view data, size_t after) {
  if (after >= data.size()) return true;
  unsigned char c = byte_at(data, after);
  return c != 0x00 && ends_run(c);
}

// The length of `endobj` or `endstream` at the start of `word` when a digit
// follows it there: a damaged file that glued the next object header to the
// keyword (`endobj43 0 obj`). 0 for any other word.
size_t glued_structure_keyword(std::string_view word) {
  // Only endobj and endstream followed by a digit are split; 'endobjX' returns 0 and stays one
  // word.
  for (std::string_view keyword : {std::string_view("endobj"), std::string_view("endstream")}) {
    if (word.size() > keyword.size() && word.starts_with(keyword) && word[keyword.size()] >= '0' &&
        word[keyword.size()] <= '9') {
      return keyword.size();
    }
  }
  return 0;
}

}  // namespace

// These expose the lexer's own byte classes, so outside code agrees with it on where tokens end.
bool is_pdf_whitespace(unsigned char c) { return is_white(c); }
bool is_delimiter_or_whitespace(unsigned char c) { return ends_run(c); }

Lexer::Lexer(std::string_view bytes, size_t position) : data_(bytes) { set_position(position); }

std::variant<Lexer, std::error_code> Lexer::from_file(const std::string& path) {
  std::variant<std::string, std::error_code> read = base::read_file(path);
  if (const std::error_code* error = std::get_if<std::error_code>(&read)) return *error;
  // The string sits on the heap behind a unique_ptr, so the view taken on the next line keeps
  // pointing at the same buffer when the Lexer, and owned_ with it, is moved.
  auto contents = std::make_unique<const std::string>(std::move(std::get<std::string>(read)));
  Lexer lexer{std::string_view(*contents)};
  lexer.owned_ = std::move(contents);
  return lexer;
}

bool Lexer::skip_whitespace_and_comments() {
  const size_t size = data_.size();
  while (pos_ < size) {
    unsigned char c = byte_at(data_, pos_);
    if (is_white(c)) {
      ++pos_;
    } else if (c == '%') {
      // pos_ < size here, so size - pos_ - 1 cannot wrap; with no later LF the comment takes the
      // rest of the buffer and the function returns false.
      const void* newline = std::memchr(data_.data() + pos_ + 1, '\n', size - pos_ - 1);
      pos_ = newline ? static_cast<size_t>(static_cast<const char*>(newline) - data_.data()) + 1
                     : size;
    } else {
      return true;
    }
  }
  return false;
}

// The first byte is consumed before dispatch, so each reader starts just past it; read_number is
// handed pos_ - 1 so it can see the sign or first digit. Bytes that cannot start a token are
// dropped and the loop goes on, so nullopt comes only when nothing but white space, comments and
// such bytes remain.
std::optional<Token> Lexer::next_token() {
  // The token is built in place in the returned optional: no token payload is
  // moved on the way out.
  std::optional<Token> token;
  while (skip_whitespace_and_comments()) {
    unsigned char c = byte_at(data_, pos_++);
    switch (c) {
      case '(':
        read_literal_string(token.emplace());
        return token;
      case '+':
      case '-':
      case '.':
      case '0':
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7':
      case '8':
      case '9':
        // A run starting with a sign, '.' or a digit is always a number token: '-' alone reads as
        // the integer 0, '.x' as the double 0.0.
        read_number(pos_ - 1, token.emplace());
        return token;
      case '/':
        read_name(token.emplace());
        return token;
      case '<':
        // '<<' opens a dictionary; any other '<' starts a hex string, read from just past the '<'.
        if (pos_ < data_.size() && data_[pos_] == '<') {
          ++pos_;
          token.emplace(DictStart{});
        } else {
          read_hex_string(token.emplace());
        }
        return token;
      case '>':
        if (pos_ < data_.size() && data_[pos_] == '>') {
          ++pos_;
          token.emplace(DictEnd{});
          return token;
        }
        break;  // a lone '>' is skipped
      case '[':
        token.emplace(ArrayStart{});
        return token;
      case ']':
        token.emplace(ArrayEnd{});
        return token;
      case ')':
      case '{':
      case '}':
        break;  // stray delimiters are skipped
      default: {
        // Any other byte starts a word, which runs to the next delimiter or white space.
        auto [start, end] = read_word_bounds();
        std::string_view word = data_.substr(start, end - start);
        // For 'endobj43 0 obj' only 'endobj' is returned and pos_ goes back to the '4', so the
        // next call reads 43 as a number.
        if (size_t keyword = glued_structure_keyword(word)) {
          word = word.substr(0, keyword);
          pos_ = start + keyword;
        }
        set_word_token(word, token.emplace());
        return token;
      }
    }
  }
  return token;
}

std::pair<size_t, size_t> Lexer::read_word_bounds() {
  // Start is one back because next_token has already consumed the word's first byte.
  size_t start = pos_ == 0 ? 0 : pos_ - 1;
  pos_ = run_end(data_, pos_);
  return {start, pos_};
}

Token Lexer::word_to_token(std::string_view word) {
  Token token;
  set_word_token(word, token);
  return token;
}

void Lexer::set_word_token(std::string_view word, Token& token) {
  // Table keywords are tried first, then null, true and false; any other word becomes an Other
  // keyword.
  if (auto kind = lookup_keyword_kind(word)) {
    token.value.emplace<Keyword>().kind = *kind;
  } else if (word == "null") {
    token.value.emplace<NullToken>();
  } else if (word == "true" || word == "false") {
    token.value.emplace<bool>(word == "true");
  } else {
    Keyword& other = token.value.emplace<Keyword>();
    if (base::is_valid_utf8(word)) other.other.assign(word);
  }
}

// On return pos_ is at the first byte that ends the run, whether or not the run parsed.
void Lexer::read_number(size_t start, Token& token) {
  // One scan finds the end of the run and, for the common plain forms
  // [sign]digits and [sign]digits.digits, its value; anything else goes to
  // the full parsers.
  const size_t size = data_.size();
  size_t i = start;
  bool negative = false;
  if (data_[i] == '+' || data_[i] == '-') {
    negative = data_[i] == '-';
    ++i;
  }
  uint64_t mantissa = 0;
  int digits = 0;
  int fraction_digits = 0;
  bool point = false;
  bool plain = true;
  for (; i < size; ++i) {
    unsigned char c = byte_at(data_, i);
    if (c >= '0' && c <= '9') {
      // Only 18 digits are accumulated, keeping mantissa below 10^18 so it fits int64; later
      // digits are still counted so that the fast paths reject the run.
      if (digits < 18) mantissa = mantissa * 10 + (c - '0');
      ++digits;
      // Counts digits after the point: '3.25' gives mantissa 325 and fraction_digits 2.
      fraction_digits += point;
    } else if (c == '.') {
      // A second '.' makes the run non-plain, as does any other byte that does not end the run,
      // such as a letter, 'e' or an inner sign.
      plain = plain && !point;
      point = true;
    } else if (ends_run(c)) {
      break;
    } else {
      plain = false;
    }
  }
  // The run ends only at a delimiter or white space, so junk such as '12abc' is still one token.
  pos_ = i;
  std::string_view run = data_.substr(start, i - start);
  if (point) {
    // A mantissa below 2^53 divided by an exact power of ten is correctly
    // rounded, as the full parser's result is.
    if (plain && digits > 0 && digits <= 15 && fraction_digits <= 22) {
      double value = static_cast<double>(mantissa) / kPowersOfTen[fraction_digits];
      token.value.emplace<double>(negative ? -value : value);
    } else {
      token.value.emplace<double>(parse_real(run));
    }
  } else if (plain && digits > 0 && digits <= 18) {
    int64_t value = static_cast<int64_t>(mantissa);
    token.value.emplace<int64_t>(negative ? -value : value);
  } else {
    token.value.emplace<int64_t>(parse_integer(run));
  }
}

void Lexer::read_name(Token& token) {
  size_t start = pos_;
  // pos_ starts just past '/'; '/' alone yields an empty name.
  pos_ = run_end(data_, pos_);
  std::string_view run = data_.substr(start, pos_ - start);
  std::string& text = token.value.emplace<NameToken>().text;
  if (run.find('#') == std::string_view::npos) {
    text.assign(run);
  } else {
    text = decode_name_escapes(run);
  }
  // Escapes can produce any byte, such as '#FF', so validity is checked after decoding, and
  // invalid text is passed through base::utf8_lossy rather than rejected.
  if (!base::is_valid_utf8(text)) text = base::utf8_lossy(text);
}

void Lexer::read_literal_string(Token& token) {
  std::string& out = token.value.emplace<LiteralString>().bytes;
  // depth counts the unescaped '(' still open, the opening one included, so balanced inner
  // parentheses stay in the bytes; only the ')' that closes depth 1 ends the string and is not
  // stored.
  int64_t depth = 1;
  const size_t size = data_.size();
  while (pos_ < size) {
    // Copy the run of ordinary bytes in one go.
    size_t run_start = pos_;
    while (pos_ < size) {
      char c = data_[pos_];
      if (c == '(' || c == ')' || c == '\\') break;
      ++pos_;
    }
    out.append(data_.data() + run_start, pos_ - run_start);
    // An unterminated string takes every byte to the end of the buffer.
    if (pos_ >= size) break;
    char c = data_[pos_++];
    if (c == '(') {
      ++depth;
      out.push_back(c);
    } else if (c == ')') {
      if (depth == 1) break;
      --depth;
      out.push_back(c);
    } else {  // backslash
      // A backslash as the very last byte is dropped.
      if (pos_ >= size) break;
      char e = data_[pos_++];
      switch (e) {
        case 'n':
          out.push_back('\n');
          break;
        case 'r':
          out.push_back('\r');
          break;
        case 't':
          out.push_back('\t');
          break;
        case 'b':
          out.push_back('\b');
          break;
        case 'f':
          out.push_back('\f');
          break;
        case '\r':  // line continuation: CR LF or CR alone
          if (pos_ < size && data_[pos_] == '\n') ++pos_;
          break;
        // Backslash-LF is a line continuation too: nothing is appended.
        case '\n':
          break;
        default:
          // Up to three octal digits, masked to one byte: '\101' gives 'A' (65) and '\777' (511)
          // gives 0xFF.
          if (e >= '0' && e <= '7') {
            int value = e - '0';
            for (int k = 0; k < 2 && pos_ < size && data_[pos_] >= '0' && data_[pos_] <= '7'; ++k) {
              value = value * 8 + (data_[pos_++] - '0');
            }
            out.push_back(static_cast<char>(value & 0xFF));
          } else {
            out.push_back(e);  // ( ) \ and any other byte stand for themselves
          }
      }
    }
  }
}

void Lexer::read_hex_string(Token& token) {
  // The helper is handed the HexString bytes to fill, and the position it returns becomes pos_.
  pos_ = base::append_hex_digits(data_, pos_, token.value.emplace<HexString>().bytes);
}

// Skips exactly one line ending: LF, CR LF or CR. Any other byte, a space included, stays in
// place.
void Lexer::skip_one_line_ending() {
  if (pos_ >= data_.size()) return;
  if (data_[pos_] == '\n') {
    ++pos_;
  } else if (data_[pos_] == '\r') {
    ++pos_;
    if (pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
  }
}

std::string Lexer::consume_stream(size_t length) {
  skip_one_line_ending();
  // A declared length past the end is cut to the bytes left; pos_ never exceeds the size, so the
  // subtraction cannot wrap.
  size_t take = std::min(length, data_.size() - pos_);
  std::string data(data_.substr(pos_, take));
  pos_ += take;
  return data;
}

std::string Lexer::consume_stream_until_endstream() {
  skip_one_line_ending();
  // The first 'endstream' ends the data, even one lying inside it; any line ending before the
  // keyword stays in the returned bytes.
  const char* found = find_bytes(data_, pos_, "endstream");
  size_t end = found ? static_cast<size_t>(found - data_.data()) : data_.size();
  std::string data(data_.substr(pos_, end - pos_));
  // Left at the keyword, so the next next_token call reads it as endstream.
  pos_ = end;
  return data;
}

void Lexer::skip_inline_image_data() {
  // One white-space byte after ID is skipped: a single tab, LF, FF or space, or CR with an
  // optional LF. A 0x00 byte is not skipped.
  if (pos_ < data_.size()) {
    unsigned char c = byte_at(data_, pos_);
    if (c == 0x09 || c == 0x0A || c == 0x0C || c == 0x20) {
      ++pos_;
    } else if (c == 0x0D) {
      skip_one_line_ending();
    }
  }
  // Fewer than two bytes cannot hold an EI, so the rest is taken as image data.
  if (data_.size() - pos_ < 2) {
    pos_ = data_.size();
    return;
  }
  // The strict scan tries every candidate before the budgeted looser scan runs; if both fail,
  // everything to the end is image data.
  if (first_scan_for_ei() || second_scan_for_ei()) return;
  pos_ = data_.size();
}

// Takes the first EI with white space other than 0x00 right before it and a token end right after.
// The byte before may lie before pos_: for 'ID EI' with no data, pos_ is at 'E' after the space is
// skipped, and that space qualifies.
bool Lexer::first_scan_for_ei() {
  for (const char* hit = find_bytes(data_, pos_, "EI"); hit;
       hit = find_bytes(data_, static_cast<size_t>(hit - data_.data()) + 1, "EI")) {
    size_t at = static_cast<size_t>(hit - data_.data());
    // An EI at offset 0 has no byte before it to test.
    if (at == 0) continue;
    unsigned char before = byte_at(data_, at - 1);
    bool white_before =
        before == 0x09 || before == 0x0A || before == 0x0C || before == 0x0D || before == 0x20;
    if (white_before && ends_inline_image(data_, at + 2)) {
      pos_ = at + 2;
      return true;
    }
  }
  return false;
}

// Drops the white-space-before test: an EI followed by a token end qualifies if only white space
// follows to the end, or if an operator comes among the next tokens. spent is shared by all
// candidates, and once it passes kInlineImageProbeBudget no later candidate is tried.
bool Lexer::second_scan_for_ei() {
  size_t spent = 0;
  for (const char* hit = find_bytes(data_, pos_, "EI"); hit && spent <= kInlineImageProbeBudget;
       hit = find_bytes(data_, static_cast<size_t>(hit - data_.data()) + 1, "EI")) {
    size_t after = static_cast<size_t>(hit - data_.data()) + 2;
    if (after == data_.size()) {
      pos_ = after;
      return true;
    }
    if (!ends_inline_image(data_, after)) continue;
    size_t next = after;
    while (next < data_.size() && is_white(byte_at(data_, next))) ++next;
    if (next == data_.size() || operator_follows(next, spent)) {
      pos_ = after;
      return true;
    }
  }
  return false;
}

// A separate Lexer over the same bytes reads ahead, so this lexer's pos_ is untouched. Operands
// before the first keyword are passed over and that keyword decides; eight tokens with no keyword,
// or the end of the bytes, count as no operator.
bool Lexer::operator_follows(size_t after, size_t& spent) const {
  Lexer probe(data_, after);
  bool accepted = false;
  for (int count = 0; count < 8; ++count) {
    std::optional<Token> token = probe.next_token();
    if (!token) break;
    if (const Keyword* keyword = token->get_if<Keyword>()) {
      accepted =
          is_operator_kind(keyword->kind) ||
          (keyword->kind == KeywordKind::Other && is_content_stream_operator_str(keyword->other));
      break;
    }
  }
  // Counts every byte the probe consumed, including long strings read as operands, which is what
  // the budget limits.
  spent += probe.position() - after;
  return accepted;
}

}  // namespace tressa::tokenizer
