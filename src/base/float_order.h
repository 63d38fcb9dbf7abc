// Float helpers shared by every layer: IEEE total order for sorting, minNum
// and maxNum for extents, and bit patterns for cache keys.
#ifndef TRESSA_BASE_FLOAT_ORDER_H_
#define TRESSA_BASE_FLOAT_ORDER_H_

#include <bit>
#include <cmath>
#include <compare>
#include <cstdint>
#include <limits>

namespace tressa::base {

// A signed integer whose natural order is the IEEE 754 total order of `x`:
// -NaN < -inf < ... < -0 < +0 < ... < +inf < +NaN.
inline int64_t total_order_key(double x) {
  const int64_t bits = std::bit_cast<int64_t>(x);
  return bits < 0 ? bits ^ std::numeric_limits<int64_t>::max() : bits;
}

// The double whose total_order_key is `key`.
inline double from_total_order_key(int64_t key) {
  return std::bit_cast<double>(key < 0 ? key ^ std::numeric_limits<int64_t>::max() : key);
}

inline std::strong_ordering total_cmp(double a, double b) {
  return total_order_key(a) <=> total_order_key(b);
}

inline bool total_less(double a, double b) { return total_order_key(a) < total_order_key(b); }

// IEEE minNum / maxNum: when exactly one operand is NaN, the other one is the
// result. Ties between zeros are decided as -0 < +0, so the result does not
// depend on the operand order or on the math library.
inline double min_num(double a, double b) {
  // Distinct numbers, the common case, take one or two comparisons.
  if (a < b) return a;
  if (b < a) return b;
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return std::signbit(a) ? a : b;
}

inline double max_num(double a, double b) {
  if (a > b) return a;
  if (b > a) return b;
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return std::signbit(a) ? b : a;
}

inline uint64_t bit_pattern(double x) { return std::bit_cast<uint64_t>(x); }

}  // namespace tressa::base

#endif  // TRESSA_BASE_FLOAT_ORDER_H_
