// The inflate output cap (kMaxInflatedSize, or the cap a caller gives), at
// and beyond the cap: output stops at exactly the cap, and data that fits is
// returned whole.
#include <gtest/gtest.h>

#include <string>

#include "filters/flate.h"
#include "testing/hostile_documents.h"
#include "testing/pdf_writer.h"
#include "testing/sample_bytes.h"

namespace tressa::filters {
namespace {

TEST(FlateLimits, OutputStopsAtExactlyTheCap) {
  // Caps around the sizes at which the output buffer grows.
  for (size_t cap : {size_t{1}, size_t{65535}, size_t{65536}, size_t{65537}, size_t{1} << 20}) {
    SCOPED_TRACE(cap);
    const std::string data = testing::sample_bytes(cap + 1, 7, 16);
    const std::string packed = testing::deflate(data);
    EXPECT_EQ(flate_decode(packed, cap + 1), data);             // under the cap: whole
    EXPECT_EQ(flate_decode(packed, cap), data.substr(0, cap));  // one byte beyond: cut
    EXPECT_EQ(flate_decode(testing::deflate(data.substr(0, cap)), cap), data.substr(0, cap));
  }
  EXPECT_EQ(flate_decode(testing::deflate("abc"), 0), "");
}

TEST(FlateLimits, DefaultCapStopsABomb) {
  // About a megabyte that inflates to one byte more than the cap, each
  // mebibyte ending in "Z": the output is the cap's worth, its last byte the
  // last "Z" before the cut.
  const size_t mib = size_t{1} << 20;
  const std::string piece = std::string(mib - 1, '\0') + "Z";
  const std::string bomb = testing::deflate_repeated({{piece, kMaxInflatedSize + 1}});
  ASSERT_LT(bomb.size(), 4 * mib);
  const std::string out = flate_decode(bomb);
  ASSERT_EQ(out.size(), kMaxInflatedSize);
  EXPECT_EQ(out.back(), 'Z');
  EXPECT_EQ(out.find_first_not_of('\0'), mib - 1);
}

}  // namespace
}  // namespace tressa::filters
