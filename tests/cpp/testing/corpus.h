// Access to the shared corpus of real-world PDFs and its manifest, for the
// end-to-end tests and the benchmarks (which link this unit alone). Tests
// call GTEST_SKIP() when corpus_dir() is empty.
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

// The corpus folder the build names, or nullopt when it has no manifest.
std::optional<std::string> corpus_dir();
// Every row of MANIFEST.tsv in corpus_dir() whose file exists, in manifest
// order; empty without a corpus.
std::vector<CorpusEntry> corpus_entries();
// The same for the corpus in `dir`.
std::vector<CorpusEntry> corpus_entries(const std::string& dir);

// The password to open an entry with: none for an unencrypted file, else the
// user password or, when the manifest does not know it ("?"), the owner
// password. nullopt when the file is encrypted and neither is known.
std::optional<std::optional<std::string>> password_for(const CorpusEntry& entry);

// Reads a whole file; nullopt when it cannot be read.
std::optional<std::string> read_file(const std::string& path);

}  // namespace tressa::testing

#endif  // TRESSA_TESTING_CORPUS_H_
