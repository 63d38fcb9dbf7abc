// Operands read off content bytes: values as they are, arrays up to their
// `]`, hostile nesting bounded, array storage reused.
#include "content/operand_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tressa::content {
namespace {

// Every operand of `content`, keywords skipped.
std::vector<model::Object> operands_of(const std::string& content) {
  OperandReader reader(content);
  std::vector<model::Object> out;
  while (std::optional<tokenizer::Token> token = reader.lexer.next_token()) {
    if (std::optional<model::Object> operand = reader.parse_object_from_token(std::move(*token))) {
      out.push_back(std::move(*operand));
    }
  }
  return out;
}

size_t array_depth(const model::Object& object) {
  size_t depth = 0;
  const model::Object* current = &object;
  while (const model::Array* array = current->as_array()) {
    ++depth;
    if (array->empty()) break;
    current = &array->front();
  }
  return depth;
}

TEST(OperandReader, ReadsValuesAndArraysAndDropsWhatGivesNothing) {
  const std::vector<model::Object> ops =
      operands_of("1 2.5 true null (s) <41> /N Tj [(a) -120 [1] Tf >> (b)] << /K 1 >> ]");
  ASSERT_EQ(ops.size(), 10u);
  EXPECT_EQ(ops[0].as_integer(), 1);
  EXPECT_EQ(ops[1].as_number(), 2.5);
  EXPECT_EQ(ops[2].as_bool(), true);
  EXPECT_TRUE(ops[3].is_null());
  EXPECT_EQ(*ops[4].as_string(), "s");
  EXPECT_EQ(*ops[5].as_string(), "A");
  EXPECT_EQ(*ops[6].as_name(), "N");
  // Inside the array the keyword and `>>` give nothing; the rest stays.
  const model::Array& array = *ops[7].as_array();
  ASSERT_EQ(array.size(), 4u);
  EXPECT_EQ(*array[0].as_string(), "a");
  EXPECT_EQ(array[1].as_integer(), -120);
  EXPECT_EQ(array_depth(array[2]), 1u);
  EXPECT_EQ(*array[3].as_string(), "b");
  // A dictionary's keys and values are separate operands; `<<`, `>>` and
  // the stray `]` give nothing.
  EXPECT_EQ(*ops[8].as_name(), "K");
  EXPECT_EQ(ops[9].as_integer(), 1);
  EXPECT_EQ(operand_number(ops[1]), 2.5);
  EXPECT_EQ(operand_number(ops[4]), 0);
  EXPECT_TRUE(is_number_operand(ops[0]));
  EXPECT_FALSE(is_number_operand(ops[6]));
}

TEST(OperandReader, HostileNestingIsReadToItsEndWithoutRecursingFurther) {
  const size_t levels = 200000;
  std::string content(levels, '[');
  content += "(x)";
  content += std::string(levels, ']');
  content += " 7";
  const std::vector<model::Object> ops = operands_of(content);
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(array_depth(ops[0]), static_cast<size_t>(kMaxOperandArrayDepth));
  EXPECT_EQ(ops[1].as_integer(), 7);
  // An array left open runs to the end of the data.
  EXPECT_EQ(array_depth(operands_of(std::string(levels, '['))[0]),
            static_cast<size_t>(kMaxOperandArrayDepth));
}

TEST(OperandReader, RecycledArraysLendTheirStorage) {
  OperandReader reader("[1 2 3] [4]");
  std::optional<model::Object> first = reader.parse_object_from_token(*reader.lexer.next_token());
  model::Array array = std::move(*first->get_if<model::Array>());
  const model::Object* storage = array.data();
  reader.recycle(std::move(array));
  std::optional<model::Object> second = reader.parse_object_from_token(*reader.lexer.next_token());
  const model::Array& reused = *second->as_array();
  ASSERT_EQ(reused.size(), 1u);
  EXPECT_EQ(reused[0].as_integer(), 4);
  EXPECT_EQ(reused.data(), storage);
}

}  // namespace
}  // namespace tressa::content
