// Whole-file reading: regular files of any size, files whose size stat does
// not know, and the operating system's errors.
#include "base/file_io.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace tressa::base {
namespace {

// A temporary file holding `contents`, removed with the record.
struct TempFile {
  explicit TempFile(const std::string& contents) {
    int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    size_t written = 0;
    while (written < contents.size()) {
      const ssize_t n = write(fd, contents.data() + written, contents.size() - written);
      if (n <= 0) break;
      written += static_cast<size_t>(n);
    }
    EXPECT_EQ(written, contents.size());
    close(fd);
  }
  ~TempFile() { unlink(path); }
  char path[32] = "/tmp/tressa_file_io_XXXXXX";
};

TEST(ReadFile, ReadsRegularFilesWhole) {
  std::string large;
  for (int i = 0; large.size() < 300000; ++i) large += std::to_string(i) + ' ';
  for (const std::string& contents : {std::string(), std::string("1 0 obj"), large}) {
    TempFile file(contents);
    auto read = read_file(file.path);
    ASSERT_TRUE(std::holds_alternative<std::string>(read));
    EXPECT_EQ(std::get<std::string>(read), contents);
  }
}

TEST(ReadFile, ReadsFilesOfUnknownSizeToTheirEnd) {
  // Files under /proc report size 0 and still have contents.
  auto read = read_file("/proc/self/status");
  ASSERT_TRUE(std::holds_alternative<std::string>(read));
  EXPECT_NE(std::get<std::string>(read).find("Name:"), std::string::npos);
}

TEST(ReadFile, ReportsTheSystemError) {
  auto missing = read_file("/nonexistent/tressa.pdf");
  ASSERT_TRUE(std::holds_alternative<std::error_code>(missing));
  EXPECT_EQ(std::get<std::error_code>(missing).value(), ENOENT);
  auto directory = read_file("/tmp");
  ASSERT_TRUE(std::holds_alternative<std::error_code>(directory));
  EXPECT_EQ(std::get<std::error_code>(directory).value(), EISDIR);
}

}  // namespace
}  // namespace tressa::base
