/*
 * Checks run_length_decode on literal and repeat runs, the end marker 128, streams that end inside
 * a run, and output caps reached inside a run.
 */
#include "filters/run_length.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace tressa::filters {
namespace {

using namespace std::string_view_literals;

TEST(RunLengthDecode, Cases) {
  struct Case {
    std::string_view what, data;
    std::string decoded;
    // SIZE_MAX leaves the output uncapped.
    size_t max_output = SIZE_MAX;
  };
  // A length byte n up to 127 copies the next n+1 bytes, and n from 129 to 255 repeats one byte
  // 257-n times. So 0xfe gives 3 X's, 0xff gives 2 Y's and 0x81 gives 128.
  const Case cases[] = {
      {"literal runs",
       "\x02"
       "abc"
       "\x00"
       "d"sv,
       "abcd"},
      {"repeat runs", "\xfeX\xffY", "XXXYY"},
      {"longest repeat", "\x81Z", std::string(128, 'Z')},
      {"128 ends the data",
       "\x00"
       "a\x80\x00"
       "b"sv,
       "a"},
      {"a literal run cut short",
       "\x05"
       "ab",
       "ab"},
      {"a repeat with no byte",
       "\x00"
       "a\xff"sv,
       "a"},
      {"empty", "", ""},
      {"cap inside a repeat", "\x81Z", "ZZZZZ", 5},
      {"cap inside a literal",
       "\x03"
       "abcd",
       "ab", 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run_length_decode(c.data, c.max_output), c.decoded) << c.what;
  }
}

TEST(RunLengthDecode, RepeatBombStopsAtTheCap) {
  std::string bomb;
  for (int i = 0; i < 100000; ++i) bomb += "\x81Q";  // 128 bytes out for every 2 in
  EXPECT_EQ(run_length_decode(bomb, 1001), std::string(1001, 'Q'));
  // Uncapped, every pair decodes whole: 100000 × 128 bytes.
  EXPECT_EQ(run_length_decode(bomb).size(), 100000u * 128);
}

}  // namespace
}  // namespace tressa::filters
