// The interpreter's bounds on hostile operands and Forms, each at and beyond
// its limit: stored operands (kMaxOperands), array operand nesting
// (kMaxOperandArrayDepth) and Forms inside Forms (kMaxFormNesting).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "content/content_interpreter.h"
#include "content/operand_reader.h"
#include "testing/extraction_fixtures.h"
#include "testing/pdf_writer.h"

namespace tressa::content {
namespace {

using model::Object;
using testing::chars_text;
namespace obj = testing::obj;

std::string repeat(std::string_view piece, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) out += piece;
  return out;
}

// The characters `content` shows with /F1 and the given XObjects.
std::string shown(const parser::PdfDoc& doc, std::string_view content,
                  model::Dictionary xobjects = {}) {
  const Object resources =
      testing::resources_with_font(obj::dictionary({{"XObject", Object(std::move(xobjects))}}));
  return chars_text(testing::run_content(doc, &resources, content).chars);
}

TEST(ContentLimits, OperandsPastTheStoredOnesAreCountedNotKept) {
  const parser::PdfDoc doc;
  for (size_t count : {kMaxOperands - 1, kMaxOperands, kMaxOperands + 1, size_t{100000}}) {
    SCOPED_TRACE(count);
    // The first operand is the one shown, however many follow it.
    EXPECT_EQ(shown(doc, "BT /F1 10 Tf (A) " + repeat("(B) ", count - 1) + "Tj ET"), "A");
    // The count stays exact: the first six of many operands are not a matrix.
    EXPECT_EQ(shown(doc, "BT /F1 10 Tf " + repeat("0 ", count) + "Tm (A) Tj ET"), "A");
  }
}

// How deep arrays nest in `object`: 0 for anything else.
int array_depth(const Object& object) {
  const model::Array* array = object.as_array();
  if (!array) return 0;
  int deepest = 0;
  for (const Object& item : *array) deepest = std::max(deepest, array_depth(item));
  return deepest + 1;
}

TEST(ContentLimits, ArrayOperandsDeeperThanTheLimitAreDropped) {
  const int limit = kMaxOperandArrayDepth;
  // operand_reader_test.cc covers hostile depths far beyond the limit.
  for (int depth : {limit - 1, limit, limit + 1}) {
    SCOPED_TRACE(depth);
    // `depth` arrays around (A), then (B) in the outermost one.
    const std::string text = repeat("[", depth) + "(A)" + repeat("]", depth - 1) + " (B)] (C)";
    OperandReader tokens(text);
    std::optional<Object> operand = tokens.parse_object_from_token(*tokens.lexer.next_token());
    ASSERT_TRUE(operand && operand->as_array());
    EXPECT_EQ(array_depth(*operand), std::min(depth, limit));
    // The dropped arrays were read to their own end: (B) is still in the
    // outermost array and (C) follows it.
    EXPECT_EQ(*operand->as_array()->back().as_string(), "B");
    EXPECT_EQ(*tokens.parse_object_from_token(*tokens.lexer.next_token())->as_string(), "C");
  }
  // Through the interpreter: the strings around a nested array are shown.
  const parser::PdfDoc doc;
  EXPECT_EQ(shown(doc, "BT /F1 10 Tf [(X) " + repeat("[", limit + 1) + repeat("]", limit + 1) +
                           " (Y)] TJ ET"),
            "XY");
}

TEST(ContentLimits, FormsNestUpToTheLimit) {
  // A chain of Forms, each drawing the next; the last one shows "A".
  const auto chain = [](size_t length, parser::PdfDoc& doc, model::Dictionary& xobjects) {
    for (size_t i = 0; i < length; ++i) {
      const std::string content =
          i + 1 < length ? "/F" + std::to_string(i + 1) + " Do" : "BT /F1 10 Tf (A) Tj ET";
      const auto number = static_cast<uint32_t>(100 + i);
      doc.objects[{number, 0}] =
          obj::stream(content, obj::dictionary({{"Subtype", obj::name("Form")}}));
      xobjects.set("F" + std::to_string(i), obj::ref(number));
    }
  };
  for (size_t length :
       {kMaxFormNesting - 1, kMaxFormNesting, kMaxFormNesting + 1, kMaxFormNesting + 200}) {
    SCOPED_TRACE(length);
    parser::PdfDoc doc;
    model::Dictionary xobjects;
    chain(length, doc, xobjects);
    // The refused Form does not stop the page, nor the next chain.
    std::string text =
        shown(doc, "q 1 0 0 1 0 100 cm /F0 Do Q BT /F1 10 Tf 0 50 Td (Z) Tj ET /F0 Do", xobjects);
    std::sort(text.begin(), text.end());
    EXPECT_EQ(text, length <= kMaxFormNesting ? "AAZ" : "Z");
  }
}

}  // namespace
}  // namespace tressa::content
