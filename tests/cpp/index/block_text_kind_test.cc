// Which block texts read as amounts and dates.
#include "index/block_text_kind.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace tressa::index {
namespace {

// Each case gives a text and the kind the classifier must return: kNumericText, kDateText, or 0
// for neither. A grouped amount needs one to three leading digits and then groups of exactly
// three, so "1,234,567.89" passes while "12,34", "1,2345" and "1234,567" do not. A date needs a
// two- or four-digit year, so "1/2/2" and "1/2/20201" are refused.
TEST(ClassifyBlockText, NumbersAndDates) {
  struct Case {
    const char* text;
    uint8_t kind;
  };
  constexpr uint8_t N = kNumericText;
  constexpr uint8_t D = kDateText;
  const Case cases[] = {
      {"1,234", N},
      {"1.50", N},
      {"$-12", N},
      {"-$12", N},
      {"(45)", N},
      {"(45", N},
      {"12.", N},
      {".5", N},
      {"7-", N},
      {"1,234,567.89", N},
      {" \xC2\xA0"
       "42\t",
       N},
      {"$", 0},
      {"1234,567", 0},
      {"12,34", 0},
      {"1,2345", 0},
      {"$$5", 0},
      {"--5", 0},
      {"$-$5", 0},
      {".", 0},
      {"12a", 0},
      {"", 0},
      {"  ", 0},
      {"(", 0},
      {"()", 0},
      {"1-2-03", D},
      {"1/2-2020", D},
      {"(12/31/2020)", D},
      {"12/31/2020)", D},
      {"1/2/2020-3/4/99", D},
      {"01/02/2020-03/04/2020", D},
      {"2020-01-02", 0},
      {"1/2/2", 0},
      {"1/2/20201", 0},
      {"1.2.2020", 0},
      {"1/2/2020-", 0},
      {"1/2/2020x", 0},
      {"123/1/2020", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(classify_block_text(c.text), c.kind) << c.text;
}

// The result is the offset just past the date that starts at the given position. From 0 in
// "1/2/2020-3/4/99" it is 8, the dash; from 9 it is 15, the end. An incomplete date gives nullopt,
// and so does a start at the end of the text (5 in "1/2/3").
TEST(ClassifyBlockText, ParseDateComponentReportsItsEnd) {
  EXPECT_EQ(parse_date_component("1/2/2020-3/4/99", 0), 8u);
  EXPECT_EQ(parse_date_component("1/2/2020-3/4/99", 9), 15u);
  EXPECT_EQ(parse_date_component("12-31/999", 0), 9u);
  EXPECT_EQ(parse_date_component("1/2", 0), std::nullopt);
  EXPECT_EQ(parse_date_component("1/2/", 0), std::nullopt);
  EXPECT_EQ(parse_date_component("1/2/3", 5), std::nullopt);
}

}  // namespace
}  // namespace tressa::index
