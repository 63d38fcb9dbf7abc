#include "filters/flate.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/pdf_writer.h"

namespace tressa::filters {
namespace {

TEST(Flate, DecodesKeepsPartialOutputAndCapsBombs) {
  std::string text;
  for (int i = 0; i < 200000; ++i) text += "line " + std::to_string(i) + "\n";
  std::string packed = testing::deflate(text);
  EXPECT_EQ(flate_decode(packed), text);
  EXPECT_EQ(flate_decode(packed + "trailing garbage"), text);
  // Truncated: the part inflated before the cut.
  std::string partial = flate_decode(packed.substr(0, packed.size() / 2));
  EXPECT_GT(partial.size(), text.size() / 4);
  EXPECT_EQ(partial, text.substr(0, partial.size()));
  // A bad checksum still returns everything inflated.
  std::string bad_sum = packed;
  bad_sum.back() ^= 1;
  EXPECT_EQ(flate_decode(bad_sum), text);
  EXPECT_EQ(flate_decode(""), "");
  EXPECT_EQ(flate_decode("not zlib at all"), "");
  // The cap: a bomb stops at max_output bytes.
  std::string zeros = testing::deflate(std::string(16 << 20, '\0'));
  EXPECT_LT(zeros.size(), 50000u);
  std::string capped = flate_decode(zeros, 1 << 20);
  EXPECT_EQ(capped, std::string(1 << 20, '\0'));
  EXPECT_EQ(flate_decode(zeros).size(), size_t{16} << 20);
}

}  // namespace
}  // namespace tressa::filters
