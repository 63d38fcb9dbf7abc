#include "parser/decode_budget.h"

#include <gtest/gtest.h>

#include "filters/flate.h"

namespace tressa::parser {
namespace {

TEST(StreamDecodeCap, AShareOfABudgetThatGrowsWithTheFile) {
  const uint64_t small_budget = 1000 * kDecodedBytesPerFileByte + kDecodedBytesSlack;
  struct Case {
    const char* what;
    SourceMeasure source;
    size_t stored;
    uint64_t cap;
  };
  const Case cases[] = {
      {"not read from a file", {}, 100, filters::kMaxInflatedSize},
      {"the only stream", {1000, 500, 1}, 500, small_budget},
      {"a stream of an unknown measure", {1000, 500, 1}, 5000, small_budget},
      {"one of two, by stored size",
       {1000, 900, 2},
       900 - 100,
       small_budget * (800 + kStreamShareBase) / (900 + 2 * kStreamShareBase)},
      {"an empty stream among many",
       {1000, 900, 2},
       0,
       small_budget * kStreamShareBase / (900 + 2 * kStreamShareBase)},
      {"never past the inflation cap", {uint64_t{1} << 40, 1, 1}, 1, filters::kMaxInflatedSize},
  };
  for (const Case& c : cases) EXPECT_EQ(stream_decode_cap(c.source, c.stored), c.cap) << c.what;
}

TEST(StreamDecodeCap, TheSharesOfAllStreamsStayWithinTheBudget) {
  const SourceMeasure source{50000, 30000, 7};
  const size_t sizes[] = {0, 1, 10, 100, 1000, 8889, 20000};
  uint64_t total = 0;
  for (size_t size : sizes) total += stream_decode_cap(source, size);
  EXPECT_LE(total, source.file_bytes * kDecodedBytesPerFileByte + kDecodedBytesSlack);
}

}  // namespace
}  // namespace tressa::parser
