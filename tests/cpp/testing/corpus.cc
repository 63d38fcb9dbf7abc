/*
 * Loads a test corpus described by a tab-separated manifest in a build-configured directory and
 * turns its rows into CorpusEntry records. The no-argument corpus_entries returns an empty list
 * when corpus_dir finds no manifest. Each row is split on tabs and copied into an entry, which is
 * kept only if its file exists. password_for then picks a password for each entry, and read_file
 * loads an entry's bytes.
 */
#include "testing/corpus.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>
#include <variant>

#include "base/file_io.h"

namespace tressa::testing {
namespace {

// Keeps empty fields, so "a\t\tb" gives {"a", "", "b"} and an empty line gives one empty field.
std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (true) {
    size_t tab = line.find('\t', start);
    fields.push_back(
        line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return fields;
}

}  // namespace

std::optional<std::string> corpus_dir() {
  std::filesystem::path dir = TRESSA_CORPUS_DIR;
  if (!std::filesystem::exists(dir / "MANIFEST.tsv")) return std::nullopt;
  return dir.string();
}

std::vector<CorpusEntry> corpus_entries() {
  std::optional<std::string> dir = corpus_dir();
  return dir ? corpus_entries(*dir) : std::vector<CorpusEntry>{};
}

std::vector<CorpusEntry> corpus_entries(const std::string& dir) {
  std::vector<CorpusEntry> entries;
  std::ifstream in(std::filesystem::path(dir) / "MANIFEST.tsv");
  std::string line;
  bool header = true;
  while (std::getline(in, line)) {
    if (header) {
      header = false;
      continue;
    }
    // path, source repo, source path, bytes, pages, encrypted, user pw, owner pw, category, notes
    auto f = split_tabs(line);
    // Rows with fewer than nine fields are skipped, while the tenth (notes) is optional and
    // defaults to empty.
    if (f.size() < 9) continue;
    CorpusEntry e;
    e.relative_path = f[0];
    e.path = (std::filesystem::path(dir) / f[0]).string();
    e.encrypted = f[5];
    e.user_password = f[6];
    e.owner_password = f[7];
    e.category = f[8];
    e.notes = f.size() > 9 ? f[9] : "";
    // Rows whose file is missing on disk are dropped without any report.
    if (std::filesystem::exists(e.path)) entries.push_back(std::move(e));
  }
  return entries;
}

// An outer nullopt means the password is unknown, because both password columns hold "?". An inner
// empty value means the entry is unencrypted.
std::optional<std::optional<std::string>> password_for(const CorpusEntry& entry) {
  if (entry.encrypted == "none") return std::optional<std::string>();
  if (entry.user_password != "?") return std::optional<std::string>(entry.user_password);
  if (entry.owner_password != "?") return std::optional<std::string>(entry.owner_password);
  return std::nullopt;
}

std::optional<std::string> read_file(const std::string& path) {
  std::variant<std::string, std::error_code> read = base::read_file(path);
  // Any error code is discarded, so callers only see nullopt.
  if (std::string* bytes = std::get_if<std::string>(&read)) return std::move(*bytes);
  return std::nullopt;
}

}  // namespace tressa::testing
