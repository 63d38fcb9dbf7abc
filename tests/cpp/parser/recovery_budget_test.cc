// The work bound of the recovery pass (kRecoveryReadFactor and
// kRecoveryReadSlack) on a file whose every object reads to its end.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "parser/parser.h"

namespace tressa::parser {
namespace {

constexpr size_t kFileSize = size_t{1} << 20;

// A file of `count` objects "n 0 obj n %" with n from 1, their headers in the
// first few kilobytes and the rest padding. A lone CR does not end a comment,
// so the header comment hides them all from the first pass and each comment
// runs to the end: recovering an object reads from its header to the end of
// the file, a little less than kFileSize bytes.
std::string objects_reading_to_the_end(int count) {
  std::string pdf = "%PDF-1.7\r";
  for (int n = 1; n <= count; ++n)
    pdf += std::to_string(n) + " 0 obj " + std::to_string(n) + " %\r";
  pdf.resize(kFileSize, 'x');
  return pdf;
}

TEST(RecoveryBudget, StopsOnceTheBytesReadPassTheBudget) {
  // With the slack a whole number of file sizes, the budget is a whole number
  // of reads; every visit that starts within it reads a little less than the
  // file size, so one more visit than that fits.
  static_assert(kRecoveryReadSlack % kFileSize == 0);
  const size_t budget = kRecoveryReadFactor * kFileSize + kRecoveryReadSlack;
  const int visits = static_cast<int>(budget / kFileSize) + 1;
  struct Case {
    int count;
    size_t recovered;
  };
  // At the limit every object is recovered; beyond it, the headers nearest
  // the start (visited last) are not.
  for (const Case c : {Case{visits, size_t(visits)}, Case{visits + 1, size_t(visits)},
                       Case{visits + 40, size_t(visits)}}) {
    SCOPED_TRACE(c.count);
    ParseResult result = Parser(objects_reading_to_the_end(c.count)).parse_with_password({});
    const PdfDoc& doc = std::get<PdfDoc>(result);
    EXPECT_EQ(doc.objects.size(), c.recovered);
    const model::Object* last = doc.find({uint32_t(c.count), 0});
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->as_integer(), c.count);
    EXPECT_EQ(doc.find({uint32_t(c.count) - uint32_t(c.recovered), 0}), nullptr);
  }
}

}  // namespace
}  // namespace tressa::parser
