/*
 * Tests for the Brotli decoder: round trips through the test encoder, the output cap on highly
 * compressible input, and the prefix it returns from a truncated or malformed stream.
 */
#include "filters/brotli.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "testing/filter_encoders.h"
#include "testing/sample_bytes.h"

namespace tressa::filters {
namespace {

using testing::brotli_encode;

TEST(BrotliDecode, RoundTrips) {
  struct Case {
    const char* what;
    std::string data;
  };
  const Case cases[] = {
      {"empty", ""},
      {"text", "BT /F1 12 Tf 72 712 Td (Hello, world) Tj ET"},
      {"larger than the first output buffer", testing::sample_bytes(1 << 20, 1, 20)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(brotli_decode(brotli_encode(c.data)), c.data) << c.what;
  }
}

// Sixteen MiB of zeros packs into under 1000 bytes. A cap of 100001 cuts exactly there, a cap
// equal to the size returns everything, and a cap of 0 returns nothing.
TEST(BrotliDecode, CapHoldsOnABomb) {
  const std::string zeros(16 << 20, '\0');
  const std::string bomb = brotli_encode(zeros);
  ASSERT_LT(bomb.size(), 1000u);
  EXPECT_EQ(brotli_decode(bomb, 100001), std::string(100001, '\0'));
  EXPECT_EQ(brotli_decode(bomb, zeros.size()), zeros);
  EXPECT_EQ(brotli_decode(bomb, 0), "");
}

// Half of the packed stream decodes to a true prefix of the data that is neither empty nor whole.
// A stream that is not Brotli at all gives an empty result.
TEST(BrotliDecode, DamagedDataGivesWhatCameBefore) {
  const std::string data = testing::sample_bytes(1 << 20, 2, 20);
  const std::string packed = brotli_encode(data);
  std::string decoded = brotli_decode(std::string_view(packed).substr(0, packed.size() / 2));
  EXPECT_GT(decoded.size(), 0u);
  EXPECT_LT(decoded.size(), data.size());
  EXPECT_EQ(decoded, data.substr(0, decoded.size()));
  EXPECT_EQ(brotli_decode(""), "");
  EXPECT_EQ(brotli_decode("\xff\xff\xff\xff not a Brotli stream"), "");
}

}  // namespace
}  // namespace tressa::filters
