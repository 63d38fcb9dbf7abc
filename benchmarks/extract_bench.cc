// Opening throughput over the corpus: every PDF of the manifest that opens
// (encrypted files with their manifest password), opened as the Python
// module opens it (open/open_document.h: parsed, extracted with character
// boxes, page rectangles and diagnostics, and indexed), serially and on the
// thread pool. Reports pages/s and MB/s for the whole corpus and for the
// ordinary files (neither encrypted nor malformed), the parallel speed-up on
// multi-page files, the slowest files per page and the peak resident memory.
//
// Usage: extract_bench [repetitions] [corpus dir]
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "open/open_document.h"
#include "testing/corpus.h"

namespace {

using tressa::extract::ParallelMode;

struct Entry {
  std::string path;
  std::string relative;
  std::string category;
  std::string encrypted;
  std::optional<std::string> password;  // the password to open it with
  std::string bytes;
};

// Manifest rows whose file reads and whose password (for encrypted files)
// is known.
std::vector<Entry> load_corpus(const std::string& dir) {
  std::vector<Entry> entries;
  for (const tressa::testing::CorpusEntry& row : tressa::testing::corpus_entries(dir)) {
    std::optional<std::optional<std::string>> password = tressa::testing::password_for(row);
    if (!password) continue;
    std::optional<std::string> bytes = tressa::testing::read_file(row.path);
    if (!bytes) continue;
    entries.push_back(Entry{row.path, row.relative_path, row.category, row.encrypted,
                            std::move(*password), std::move(*bytes)});
  }
  return entries;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// CPU time of the calling thread: unaffected by other processes competing
// for the cores, so serial figures stay comparable on a busy machine.
double cpu_seconds(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct Timing {
  size_t pages = 0;
  size_t chars = 0;
  double serial = 1e300;        // best opening, serial
  double serial_cpu = 1e300;    // its thread CPU time
  double parallel_cpu = 1e300;  // process CPU time of the parallel run
  double parallel = 1e300;      // best opening, thread pool
  bool opened = false;
};

// Opens once; returns the wall seconds taken (0 when the file does not
// open) and fills the counts and `cpu`.
double run_once(const Entry& e, ParallelMode mode, Timing& timing, double& cpu) {
  const auto start = std::chrono::steady_clock::now();
  // Serial runs: the calling thread's CPU time. Parallel runs: the whole
  // process's, which shows the work the pool adds (fonts and streams are
  // cached per worker, not per document).
  const clockid_t clock =
      mode == ParallelMode::Off ? CLOCK_THREAD_CPUTIME_ID : CLOCK_PROCESS_CPUTIME_ID;
  const double cpu_start = cpu_seconds(clock);
  tressa::open::OpenOptions options;
  options.password = e.password;
  options.parallel_mode = mode;
  tressa::open::OpenResult result =
      tressa::open::open_document(tressa::open::BorrowedBytes{e.bytes}, options);
  auto* opened = std::get_if<tressa::open::OpenedDocument>(&result);
  if (!opened) return 0;
  const double elapsed = seconds_since(start);
  cpu = cpu_seconds(clock) - cpu_start;
  timing.opened = true;
  timing.pages = opened->index.page_rects().size();
  timing.chars = opened->index.block_chars()->char_count();
  return elapsed;
}

struct Totals {
  size_t files = 0, pages = 0, chars = 0, bytes = 0;
  double serial = 0, serial_cpu = 0, parallel = 0, parallel_cpu = 0;
  void add(const Entry& e, const Timing& t) {
    ++files;
    pages += t.pages;
    chars += t.chars;
    bytes += e.bytes.size();
    serial += t.serial;
    serial_cpu += t.serial_cpu;
    parallel += t.parallel;
    parallel_cpu += t.parallel_cpu;
  }
  void print(const char* label) const {
    std::printf("%s: %zu files, %zu pages, %zu chars, %.2f MB\n", label, files, pages, chars,
                bytes / 1e6);
    std::printf(
        "  serial   %7.4f s wall %6.0f pages/s %6.1f MB/s | %7.4f s cpu %6.0f pages/s %6.1f MB/s\n",
        serial, pages / serial, bytes / 1e6 / serial, serial_cpu, pages / serial_cpu,
        bytes / 1e6 / serial_cpu);
    std::printf(
        "  parallel %7.4f s wall %6.0f pages/s %6.1f MB/s | %7.4f s cpu, all threads | "
        "speed-up %.2f (wall)\n",
        parallel, pages / parallel, bytes / 1e6 / parallel, parallel_cpu, serial / parallel);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const std::filesystem::path dir = argc > 2 ? argv[2] : TRESSA_CORPUS_DIR;
  if (!std::filesystem::exists(dir / "MANIFEST.tsv")) {
    std::printf("no corpus at %s\n", dir.c_str());
    return 0;
  }
  const std::vector<Entry> entries = load_corpus(dir.string());
  std::vector<Timing> timings(entries.size());
  for (int r = 0; r < repetitions; ++r) {
    for (size_t i = 0; i < entries.size(); ++i) {
      Timing& t = timings[i];
      double cpu = 0;
      t.serial = std::min(t.serial, run_once(entries[i], ParallelMode::Off, t, cpu));
      t.serial_cpu = std::min(t.serial_cpu, cpu);
      t.parallel = std::min(t.parallel, run_once(entries[i], ParallelMode::On, t, cpu));
      t.parallel_cpu = std::min(t.parallel_cpu, cpu);
    }
  }

  Totals all, ordinary, multi_page;
  std::vector<std::pair<double, size_t>> per_page;
  for (size_t i = 0; i < entries.size(); ++i) {
    const Timing& t = timings[i];
    if (!t.opened) continue;
    all.add(entries[i], t);
    const bool is_ordinary = entries[i].encrypted == "none" && entries[i].category != "malformed";
    if (is_ordinary) ordinary.add(entries[i], t);
    if (is_ordinary && t.pages >= 2) multi_page.add(entries[i], t);
    if (t.pages > 0) per_page.emplace_back(t.serial_cpu / t.pages, i);
  }
  std::printf("best of %d runs, opening: parse, extraction with character boxes, index\n",
              repetitions);
  all.print("all opened files");
  ordinary.print("ordinary files");
  multi_page.print("ordinary multi-page files");

  std::sort(per_page.rbegin(), per_page.rend());
  std::printf("slowest files per page (serial, cpu):\n");
  for (size_t k = 0; k < std::min<size_t>(10, per_page.size()); ++k) {
    const auto& [cost, i] = per_page[k];
    std::printf("  %8.3f ms/page %5zu pages %8zu chars  %s\n", cost * 1e3, timings[i].pages,
                timings[i].chars, entries[i].relative.c_str());
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak resident memory: %.1f MB\n", usage.ru_maxrss / 1024.0);
  return 0;
}
