// Access to the shared corpus of real-world PDFs and its manifest, for
// end-to-end tests. Tests call GTEST_SKIP() when corpus_dir() is empty.
#ifndef TRESSA_TESTING_CORPUS_H_
#define TRESSA_TESTING_CORPUS_H_

#include <optional>
#include <string>
#include <vector>

namespace tressa::testing {

struct CorpusEntry {
  std::string path;  // absolute path of the file
  std::string relative_path;
  std::string encrypted;  // "none" or the manifest's description
  std::string user_password;
  std::string owner_password;
  std::string category;
  std::string notes;
};

// The corpus folder, or nullopt when it is absent.
std::optional<std::string> corpus_dir();
// Every row of MANIFEST.tsv whose file exists, in manifest order.
std::vector<CorpusEntry> corpus_entries();
// Reads a whole file; nullopt when it cannot be read.
std::optional<std::string> read_file(const std::string& path);

}  // namespace tressa::testing

#endif  // TRESSA_TESTING_CORPUS_H_
