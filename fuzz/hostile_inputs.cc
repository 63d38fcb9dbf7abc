// Writes or measures the hostile documents of testing/hostile_documents.h:
// small files whose cost to open is far beyond their size.
//
//   fuzz_hostile_inputs write <folder>
//       writes one <name>.pdf per document
//   fuzz_hostile_inputs measure [name ...]
//       opens each document (or those named) as the Python module does,
//       serially and on the thread pool,
//       each run in a process of its own; prints the wall and processor time
//       and the peak memory of each run
//
// Measure with an optimised build without sanitizers.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <variant>
#include <vector>

#include "open/open_document.h"
#include "testing/hostile_documents.h"

namespace {

using tressa::extract::ParallelMode;

// Runs in the child: opens `pdf` (parse, extraction, index), then prints one
// line.
void measure(const tressa::testing::HostileDocument& document, ParallelMode mode) {
  const auto start = std::chrono::steady_clock::now();
  size_t blocks = 0;
  tressa::open::OpenOptions options;
  options.parallel_mode = mode;
  const tressa::open::OpenResult result =
      tressa::open::open_document(tressa::open::BorrowedBytes{document.bytes}, options);
  if (const auto* opened = std::get_if<tressa::open::OpenedDocument>(&result)) {
    blocks = opened->index.block_count();
  }
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double cpu = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                     (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  std::printf("%-22s %9zu B  %-8s %8.2f s wall %8.2f s cpu %8.0f MB  %zu blocks\n",
              document.name.c_str(), document.bytes.size(),
              mode == ParallelMode::Off ? "serial" : "parallel", spent.count(), cpu,
              usage.ru_maxrss / 1024.0, blocks);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view command = argc > 1 ? argv[1] : "";
  if (command == "write" && argc == 3) {
    std::filesystem::create_directories(argv[2]);
    for (const auto& document : tressa::testing::hostile_documents()) {
      std::ofstream(std::filesystem::path(argv[2]) / (document.name + ".pdf"), std::ios::binary)
          << document.bytes;
    }
    return 0;
  }
  if (command != "measure") {
    std::fprintf(stderr, "usage: %s write <folder> | measure [name ...]\n", argv[0]);
    return 2;
  }
  const std::vector<std::string_view> names(argv + 2, argv + argc);
  for (const auto& document : tressa::testing::hostile_documents()) {
    if (!names.empty() && std::find(names.begin(), names.end(), document.name) == names.end()) {
      continue;
    }
    for (ParallelMode mode : {ParallelMode::Off, ParallelMode::On}) {
      const pid_t child = fork();
      if (child == 0) {
        measure(document, mode);
        _exit(0);
      }
      int status = 0;
      waitpid(child, &status, 0);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::printf("%-22s %-8s failed (status %d)\n", document.name.c_str(),
                    mode == ParallelMode::Off ? "serial" : "parallel", status);
      }
    }
  }
  return 0;
}
