/*
 * Builds operands from the tokens of the reader's own lexer: scalar tokens become Objects
 * directly, and `[` pulls further tokens from the same lexer up to its `]`. Array storage handed
 * to recycle is pooled and taken by the next array read, so reuse only happens for arrays the
 * caller hands back.
 */
#include "content/operand_reader.h"

#include <utility>

namespace tressa::content {
namespace {

// Array buffers kept for reuse by one reader.
constexpr size_t kMaxSpareArrays = 4;

}  // namespace

std::optional<model::Object> OperandReader::parse_object_from_token(tokenizer::Token&& token) {
  if (token.is<tokenizer::NullToken>()) return model::Object(model::Null{});
  if (const bool* flag = token.get_if<bool>()) return model::Object(*flag);
  if (const int64_t* integer = token.get_if<int64_t>()) return model::Object(*integer);
  if (const double* real = token.get_if<double>()) return model::Object(*real);
  if (auto* literal = token.get_if<tokenizer::LiteralString>()) {
    return model::Object(model::String{std::move(literal->bytes)});
  }
  if (auto* hex = token.get_if<tokenizer::HexString>()) {
    return model::Object(model::String{std::move(hex->bytes)});
  }
  if (auto* name = token.get_if<tokenizer::NameToken>()) {
    return model::Object(model::Name{std::move(name->text)});
  }
  if (token.is<tokenizer::ArrayStart>()) return model::Object(read_array(1));
  return std::nullopt;
}

void OperandReader::recycle(model::Array&& array) {
  // At most kMaxSpareArrays are held, and an array with no capacity has no storage worth keeping.
  if (spare_arrays_.size() >= kMaxSpareArrays || array.capacity() == 0) return;
  array.clear();
  spare_arrays_.push_back(std::move(array));
}

model::Array OperandReader::read_array(int depth) {
  model::Array items;
  if (!spare_arrays_.empty()) {
    items = std::move(spare_arrays_.back());
    spare_arrays_.pop_back();
  }
  // Data that ends before `]` returns the items read so far; tokens that give no object are
  // skipped.
  while (std::optional<tokenizer::Token> token = lexer.next_token()) {
    if (token->is<tokenizer::ArrayEnd>()) return items;
    if (token->is<tokenizer::ArrayStart>()) {
      if (depth < kMaxOperandArrayDepth) {
        items.emplace_back(read_array(depth + 1));
      } else {
        // Too deep to keep: read to the matching `]` without recursing.
        size_t open = 1;
        // After the `[` already read, open is 1; e.g. the tokens `[ ] ]` take it to 2, 1, then 0,
        // stopping just after this array's own `]`.
        while (open > 0) {
          std::optional<tokenizer::Token> inner = lexer.next_token();
          if (!inner) return items;
          if (inner->is<tokenizer::ArrayStart>()) ++open;
          if (inner->is<tokenizer::ArrayEnd>()) --open;
        }
      }
      continue;
    }
    if (std::optional<model::Object> item = parse_object_from_token(std::move(*token))) {
      items.push_back(std::move(*item));
    }
  }
  return items;
}

}  // namespace tressa::content
