// The concurrency words and the rule that sends a document to the thread
// pool.
#include "extract/parallel_mode.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace tressa::extract {
namespace {

TEST(ParallelMode, WordsAreTrimmedOfUnicodeWhiteSpaceAndFoldedInAscii) {
  struct Case {
    std::string_view text;
    std::optional<ParallelMode> mode;
  };
  using enum ParallelMode;
  const Case cases[] = {
      {"on", On},
      {"off", Off},
      {"auto", Auto},
      {"ON", On},
      {"  Auto\n", Auto},
      {"\u3000oFf\u2003", Off},
      {"\t\r\nauto\x0b", Auto},
      {"", std::nullopt},
      {" ", std::nullopt},
      {"o n", std::nullopt},
      {"onn", std::nullopt},
      {"yes", std::nullopt},
      {"\uff4f\uff4e", std::nullopt},  // full-width letters are not folded
      {"ON\u200b", std::nullopt},      // a zero-width space is not white space
      {std::string_view("AUTO\0", 5), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_parallel_mode(c.text), c.mode) << c.text;

  // The environment falls back to Auto for anything else.
  EXPECT_EQ(parallel_mode_from_env_value(nullptr), Auto);
  EXPECT_EQ(parallel_mode_from_env_value("  OFF\n"), Off);
  EXPECT_EQ(parallel_mode_from_env_value("On"), On);
  EXPECT_EQ(parallel_mode_from_env_value("yes"), Auto);
  EXPECT_EQ(parallel_mode_from_env_value("o n"), Auto);
}

TEST(ParallelMode, Decision) {
  struct Case {
    ParallelMode mode;
    size_t pages, cpus;
    bool parallel;
  };
  const Case cases[] = {
      {ParallelMode::Auto, 3, 8, false},   {ParallelMode::Auto, 4, 8, true},
      {ParallelMode::On, 1, 8, false},     {ParallelMode::On, 2, 8, true},
      {ParallelMode::Off, 100, 8, false},  {ParallelMode::On, 100, 1, false},
      {ParallelMode::Auto, 100, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(should_extract_in_parallel(c.mode, c.pages, c.cpus), c.parallel)
        << static_cast<int>(c.mode) << " " << c.pages << " " << c.cpus;
  }
}

}  // namespace
}  // namespace tressa::extract
