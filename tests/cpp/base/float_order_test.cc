// The IEEE total order and the one minNum / maxNum rule every layer uses.
#include "base/float_order.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

namespace tressa::base {
namespace {

// A quiet NaN with its sign clear; negating it at the ordered array flips only the sign, giving
// the NaN that sorts below negative infinity.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The non-NaN operand wins on either side, and only two NaNs give NaN. For the two zeros, min
// gives -0 and max gives +0 in both argument orders, which a plain < comparison cannot tell apart.
TEST(MinMaxNum, NaNLosesAndZeroTiesAreOrderIndependent) {
  EXPECT_EQ(min_num(kNaN, 3.0), 3.0);
  EXPECT_EQ(min_num(3.0, kNaN), 3.0);
  EXPECT_EQ(max_num(kNaN, -3.0), -3.0);
  EXPECT_EQ(max_num(-3.0, kNaN), -3.0);
  EXPECT_TRUE(std::isnan(min_num(kNaN, kNaN)));
  EXPECT_TRUE(std::signbit(min_num(0.0, -0.0)));
  EXPECT_TRUE(std::signbit(min_num(-0.0, 0.0)));
  EXPECT_FALSE(std::signbit(max_num(0.0, -0.0)));
  EXPECT_FALSE(std::signbit(max_num(-0.0, 0.0)));
  EXPECT_EQ(min_num(-kInf, 1.0), -kInf);
}

TEST(FloatOrder, TotalOrderPlacesSignedZerosInfinitiesAndNaNs) {
  const double ordered[] = {-kNaN, -kInf, -1.0, -0.0, 0.0, 1e-300, 1.0, kInf, kNaN};
  for (size_t i = 0; i + 1 < std::size(ordered); ++i) {
    EXPECT_TRUE(total_less(ordered[i], ordered[i + 1])) << i;
    EXPECT_FALSE(total_less(ordered[i + 1], ordered[i])) << i;
  }
  for (double x : ordered) {
    // Compared bitwise, so the round trip through the key must keep the sign of zero and of NaN,
    // not just the value.
    EXPECT_EQ(std::bit_cast<uint64_t>(from_total_order_key(total_order_key(x))),
              std::bit_cast<uint64_t>(x));
  }
  EXPECT_EQ(min_num(kNaN, 3.0), 3.0);
  EXPECT_EQ(max_num(3.0, kNaN), 3.0);
}

}  // namespace
}  // namespace tressa::base
