// Runs a fuzz target without libFuzzer, so that its seeds and saved crash
// inputs replay as an ordinary test: every file named on the command line, and
// every regular file under every directory named (recursively, in path order),
// goes through LLVMFuzzerTestOneInput once. A path that does not exist is
// skipped (a target may have no saved crash yet), but a run that finds no
// input at all fails, since it would test nothing. Prints the number of inputs,
// the slowest one with its time, and the peak memory of the process with the
// input that raised it last (inputs free what they allocate, so that one is
// the input that needs the most memory).
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

void collect_inputs(const fs::path& path, std::vector<fs::path>& inputs) {
  std::error_code error;
  if (fs::is_regular_file(path, error)) {
    inputs.push_back(path);
    return;
  }
  if (!fs::is_directory(path, error)) return;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path, error)) {
    if (entry.is_regular_file(error)) inputs.push_back(entry.path());
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<fs::path> inputs;
  for (int i = 1; i < argc; ++i) collect_inputs(argv[i], inputs);
  std::sort(inputs.begin(), inputs.end());
  if (inputs.empty()) {
    std::fprintf(stderr, "no input found\n");
    return 1;
  }
  double slowest_seconds = -1;
  fs::path slowest;
  long peak_kb = 0;
  fs::path heaviest;
  for (const fs::path& path : inputs) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.good() && !in.eof()) {
      std::fprintf(stderr, "cannot read %s\n", path.c_str());
      return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    if (usage.ru_maxrss > peak_kb) {
      peak_kb = usage.ru_maxrss;
      heaviest = path;
    }
    if (spent.count() > slowest_seconds) {
      slowest_seconds = spent.count();
      slowest = path;
    }
  }
  std::printf("%zu inputs; slowest %.3f s: %s; peak memory %.0f MB: %s\n", inputs.size(),
              slowest_seconds, slowest.c_str(), peak_kb / 1024.0, heaviest.c_str());
  return 0;
}
