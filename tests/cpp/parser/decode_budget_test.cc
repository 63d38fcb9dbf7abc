/*
 * Tests how much decoded output a stream may produce. stream_decode_cap grants each stream a share
 * of a budget that grows with the file (kDecodedBytesPerFileByte per file byte plus
 * kDecodedBytesSlack), weighted by its stored size. stream_decode_allowance lends out budget not
 * yet spent, as recorded by charge_decoding in the measure's shared DecodeLedger.
 */
#include "parser/decode_budget.h"

#include <gtest/gtest.h>

#include <memory>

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
  // A default measure gets filters::kMaxInflatedSize. A lone stream, or one claiming more than the
  // measured total, gets the whole budget. Otherwise each share adds kStreamShareBase to the
  // stored size, so even an empty stream is granted part of the budget, and a huge file is still
  // held to kMaxInflatedSize.
  const Case cases[] = {
      {"not read from a file", {}, 100, filters::kMaxInflatedSize},
      {"the only stream", {1000, 500, 1, {}}, 500, small_budget},
      {"a stream of an unknown measure", {1000, 500, 1, {}}, 5000, small_budget},
      {"one of two, by stored size",
       {1000, 900, 2, {}},
       900 - 100,
       small_budget * (800 + kStreamShareBase) / (900 + 2 * kStreamShareBase)},
      {"an empty stream among many",
       {1000, 900, 2, {}},
       0,
       small_budget * kStreamShareBase / (900 + 2 * kStreamShareBase)},
      {"never past the inflation cap", {uint64_t{1} << 40, 1, 1, {}}, 1, filters::kMaxInflatedSize},
  };
  for (const Case& c : cases) EXPECT_EQ(stream_decode_cap(c.source, c.stored), c.cap) << c.what;
}

TEST(StreamDecodeCap, TheSharesOfAllStreamsStayWithinTheBudget) {
  const SourceMeasure source{50000, 30000, 7, {}};
  const size_t sizes[] = {0, 1, 10, 100, 1000, 8889, 20000};
  uint64_t total = 0;
  // These sizes sum to 30000 stored bytes over 7 streams, matching the measure, so the summed caps
  // must stay within the budget despite rounding.
  for (size_t size : sizes) total += stream_decode_cap(source, size);
  EXPECT_LE(total, source.file_bytes * kDecodedBytesPerFileByte + kDecodedBytesSlack);
}

// With a ledger, a stream may use whatever budget is left, but never less than its own share.
TEST(StreamDecodeAllowance, AShareIsAFloorAndTheBudgetLeftIsLent) {
  SourceMeasure source{1000, 900, 2, std::make_shared<DecodeLedger>()};
  const uint64_t budget = 1000 * kDecodedBytesPerFileByte + kDecodedBytesSlack;
  const size_t share = stream_decode_cap(source, 100);
  ASSERT_LT(share, budget / 2);
  // Nothing decoded yet: a small stream may use the whole budget.
  EXPECT_EQ(stream_decode_allowance(source, 100), budget);
  // Spending budget - share/2 leaves share/2, which is below the share, so the allowance falls
  // back to the share.
  charge_decoding(source, budget - share / 2, /*cut=*/false);
  EXPECT_EQ(stream_decode_allowance(source, 100), share);  // less is left than its share
  // Charging with cut set counts this stream as cut, so cut_stream_count then reports one.
  charge_decoding(source, share, /*cut=*/true);
  EXPECT_EQ(stream_decode_allowance(source, 100), share);  // the budget spent: the share
  EXPECT_EQ(cut_stream_count(source), 1u);
  // Without a ledger (a measure made by hand), the share.
  source.ledger = nullptr;
  EXPECT_EQ(stream_decode_allowance(source, 100), share);
  EXPECT_EQ(cut_stream_count(source), 0u);
}

}  // namespace
}  // namespace tressa::parser
