#include "parser/object_header_scan.h"

#include <cstring>

#include "tokenizer/lexer.h"

namespace tressa::parser {
namespace {

using tokenizer::is_delimiter_or_whitespace;
using tokenizer::is_pdf_whitespace;

// An integer object is a handful of bytes; reading at most this far past the
// header keeps hostile data (a header followed by a string that never ends)
// from costing a pass over the rest of the file for every lookup.
constexpr size_t kIntegerObjectWindow = 1024;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The value of the digits [begin, end), saturated just above `limit`.
uint64_t digits_value(std::string_view bytes, size_t begin, size_t end, uint64_t limit) {
  uint64_t value = 0;
  for (size_t i = begin; i < end; ++i) {
    value = value * 10 + static_cast<uint64_t>(bytes[i] - '0');
    if (value > limit) return limit + 1;
  }
  return value;
}

// Whether `endobj` or `endstream` ends just before `at`: the header of a
// damaged file glued to the keyword that closes the object before it.
bool follows_structure_keyword(std::string_view bytes, size_t at) {
  const std::string_view before = bytes.substr(0, at);
  return before.ends_with("endobj") || before.ends_with("endstream");
}

// The header for the " obj" at `space` (the offset of its space), if any.
std::optional<std::pair<model::ObjectId, size_t>> header_at(std::string_view bytes, size_t space) {
  size_t after = space + 4;
  if (after < bytes.size() && !is_delimiter_or_whitespace(bytes[after])) return std::nullopt;
  size_t gen_end = space;
  size_t gen_begin = gen_end;
  while (gen_begin > 0 && is_digit(bytes[gen_begin - 1])) --gen_begin;
  if (gen_begin == gen_end || gen_begin == 0 || !is_pdf_whitespace(bytes[gen_begin - 1])) {
    return std::nullopt;
  }
  size_t num_end = gen_begin - 1;
  while (num_end > 0 && is_pdf_whitespace(bytes[num_end - 1])) --num_end;
  size_t num_begin = num_end;
  while (num_begin > 0 && is_digit(bytes[num_begin - 1])) --num_begin;
  if (num_begin == num_end) return std::nullopt;
  if (num_begin > 0 && !is_delimiter_or_whitespace(bytes[num_begin - 1]) &&
      !follows_structure_keyword(bytes, num_begin)) {
    return std::nullopt;
  }
  uint64_t number = digits_value(bytes, num_begin, num_end, 0xFFFFFFFFull);
  uint64_t generation = digits_value(bytes, gen_begin, gen_end, 0xFFFFull);
  if (number > 0xFFFFFFFFull || generation > 0xFFFFull) return std::nullopt;
  model::ObjectId id{static_cast<uint32_t>(number), static_cast<uint16_t>(generation)};
  return std::make_pair(id, num_begin);
}

}  // namespace

HeaderIndex scan_indirect_object_headers(std::string_view bytes) {
  HeaderIndex index;
  constexpr std::string_view kNeedle = " obj";
  size_t from = 0;
  while (from < bytes.size()) {
    const void* hit =
        memmem(bytes.data() + from, bytes.size() - from, kNeedle.data(), kNeedle.size());
    if (!hit) break;
    size_t space = static_cast<size_t>(static_cast<const char*>(hit) - bytes.data());
    if (auto header = header_at(bytes, space)) index[header->first].push_back(header->second);
    from = space + 1;
  }
  return index;
}

const HeaderIndex& LazyHeaderIndex::get() {
  if (!index) index = scan_indirect_object_headers(bytes);
  return *index;
}

std::optional<int64_t> parse_positive_integer_indirect_object_at(std::string_view bytes,
                                                                 size_t offset,
                                                                 model::ObjectId id) {
  if (offset >= bytes.size()) return std::nullopt;
  size_t window_end =
      bytes.size() - offset > kIntegerObjectWindow ? offset + kIntegerObjectWindow : bytes.size();
  tokenizer::Lexer lexer(bytes.substr(0, window_end), offset);
  auto expect_integer = [&](std::optional<int64_t> wanted) -> std::optional<int64_t> {
    auto token = lexer.next_token();
    if (!token) return std::nullopt;
    auto value = token->as_integer();
    if (!value || (wanted && *value != *wanted)) return std::nullopt;
    return value;
  };
  auto expect_keyword = [&](tokenizer::KeywordKind kind) {
    auto token = lexer.next_token();
    return token && token->is_keyword(kind);
  };
  if (!expect_integer(int64_t{id.number})) return std::nullopt;
  if (!expect_integer(int64_t{id.generation})) return std::nullopt;
  if (!expect_keyword(tokenizer::KeywordKind::obj)) return std::nullopt;
  auto value = expect_integer(std::nullopt);
  if (!value || *value <= 0) return std::nullopt;
  if (!expect_keyword(tokenizer::KeywordKind::endobj)) return std::nullopt;
  return value;
}

}  // namespace tressa::parser
