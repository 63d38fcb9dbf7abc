#include "base/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tressa::base {
namespace {

// Closes the descriptor on every path out of read_file.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// One read(2), retried when a signal interrupts it.
ssize_t read_some(int fd, char* buffer, size_t size) {
  while (true) {
    const ssize_t n = ::read(fd, buffer, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

}  // namespace

std::variant<std::string, std::error_code> read_file(const std::string& path) {
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return std::error_code(errno, std::generic_category());
  std::string contents;
  struct stat info;
  if (::fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    contents.resize(static_cast<size_t>(info.st_size));
  }
  size_t used = 0;
  while (true) {
    if (used == contents.size()) {
      // Full: probe for more before growing, so that a file of known size is
      // read without a larger buffer.
      char probe[4096];
      const ssize_t n = read_some(fd.get(), probe, sizeof probe);
      if (n < 0) return std::error_code(errno, std::generic_category());
      if (n == 0) break;
      contents.resize(std::max(used * 2, size_t{1} << 16));
      std::memcpy(contents.data() + used, probe, static_cast<size_t>(n));
      used += static_cast<size_t>(n);
      continue;
    }
    const ssize_t n = read_some(fd.get(), contents.data() + used, contents.size() - used);
    if (n < 0) return std::error_code(errno, std::generic_category());
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  contents.resize(used);
  return contents;
}

}  // namespace tressa::base
