// Parse throughput over the shared corpus: every file is parsed several times
// (encrypted ones with their password) and the table shows MB/s and
// objects/s per file and in total. Then the bare lexer is measured over whole
// files and over the inflated streams that look like content streams (Flate
// streams without /Type or /Subtype), the workload of page interpretation.
//
// Usage: parse_bench [iterations] [corpus_dir]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/stream_decode.h"
#include "parser/parser.h"
#include "testing/corpus.h"
#include "tokenizer/lexer.h"

namespace {

using Clock = std::chrono::steady_clock;

// One benchmark input, with its bytes read into memory once so that no parse timing includes disk
// reads.
struct CorpusFile {
  std::string relative_path;
  std::string bytes;
  // An empty optional means the file is opened without a password.
  std::optional<std::string> password;  // the password to open it with
};

// Manifest rows whose file reads and whose password (for encrypted files)
// is known.
std::vector<CorpusFile> load_corpus(const std::string& dir) {
  std::vector<CorpusFile> files;
  for (const tressa::testing::CorpusEntry& row : tressa::testing::corpus_entries(dir)) {
    // The outer optional is empty when the row's password is not known, and such rows are skipped;
    // the inner optional is empty for a file that needs no password.
    std::optional<std::optional<std::string>> password = tressa::testing::password_for(row);
    if (!password) continue;
    std::optional<std::string> bytes = tressa::testing::read_file(row.path);
    if (!bytes) continue;
    files.push_back({row.relative_path, std::move(*bytes), std::move(*password)});
  }
  return files;
}

// Measures elapsed time on the steady clock, so changes to the system clock cannot distort a
// timing.
double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  // A non-numeric argument makes atoi return 0, which is raised to 1, so the per-parse divisions
  // below never divide by zero; with no argument there are 5 iterations.
  int iterations = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::filesystem::path dir = argc > 2 ? argv[2] : TRESSA_CORPUS_DIR;
  std::vector<CorpusFile> files = load_corpus(dir.string());
  if (files.empty()) {
    std::fprintf(stderr, "no corpus at %s\n", dir.string().c_str());
    return 1;
  }

  std::printf("Parse throughput, %d iterations per file, corpus %s\n\n", iterations,
              dir.string().c_str());
  std::printf("%-58s %9s %8s %9s %9s %11s\n", "file", "KiB", "objects", "ms/parse", "MB/s",
              "objects/s");
  double total_seconds = 0;
  double total_bytes = 0;
  double total_objects = 0;
  for (const CorpusFile& file : files) {
    std::optional<std::string_view> password;
    if (file.password) password = *file.password;
    // Holds the object count of the last successful parse; it stays 0 if every iteration is
    // refused.
    size_t objects = 0;
    bool failed = false;
    auto start = Clock::now();
    for (int i = 0; i < iterations; ++i) {
      // Each iteration builds a new Parser, so building the parser is part of the measured time.
      auto result = tressa::parser::Parser(file.bytes).parse_with_password(password);
      if (auto* doc = std::get_if<tressa::parser::PdfDoc>(&result)) {
        objects = doc->objects.size();
      } else {
        failed = true;
      }
    }
    double seconds = seconds_since(start);
    double per_parse = seconds / iterations;
    total_seconds += seconds;
    // Bytes and objects are counted once per iteration, refused ones included, so they match
    // total_seconds, which times every iteration.
    total_bytes += static_cast<double>(file.bytes.size()) * iterations;
    total_objects += static_cast<double>(objects) * iterations;
    // A path longer than 58 characters keeps its last 55 behind "...", so the column stays 58
    // wide; a 70-character path shows its last 55 characters.
    std::string name = file.relative_path.size() > 58
                           ? "..." + file.relative_path.substr(file.relative_path.size() - 55)
                           : file.relative_path;
    // KiB divides by 1024, but MB/s is decimal: a 2,000,000-byte file taking 0.01 s per parse
    // shows 200.0 MB/s.
    std::printf("%-58s %9.1f %8zu %9.3f %9.1f %11.0f%s\n", name.c_str(),
                static_cast<double>(file.bytes.size()) / 1024, objects, per_parse * 1e3,
                static_cast<double>(file.bytes.size()) / per_parse / 1e6,
                static_cast<double>(objects) / per_parse, failed ? "  (refused)" : "");
  }
  std::printf("\nTOTAL parse: %zu files, %.1f MB parsed in %.3f s: %.1f MB/s, %.0f objects/s\n",
              files.size(), total_bytes / 1e6, total_seconds, total_bytes / 1e6 / total_seconds,
              total_objects / total_seconds);

  // The bare lexer over whole files.
  double lex_bytes = 0;
  double tokens = 0;
  auto start = Clock::now();
  // Iterations form the outer loop, so each pass goes once through the whole corpus.
  for (int i = 0; i < iterations; ++i) {
    for (const CorpusFile& file : files) {
      tressa::tokenizer::Lexer lexer(file.bytes);
      while (lexer.next_token()) ++tokens;
      lex_bytes += static_cast<double>(file.bytes.size());
    }
  }
  double lex_seconds = seconds_since(start);
  std::printf("TOTAL lexer: %.1f MB in %.3f s: %.1f MB/s, %.1f M tokens/s\n", lex_bytes / 1e6,
              lex_seconds, lex_bytes / 1e6 / lex_seconds, tokens / 1e6 / lex_seconds);

  // The lexer over inflated content-like streams.
  std::vector<std::string> contents;
  // Collecting the streams happens before the clock restarts, so parsing and inflating are not
  // part of the content-stream timing.
  for (const CorpusFile& file : files) {
    std::optional<std::string_view> password;
    if (file.password) password = *file.password;
    auto result = tressa::parser::Parser(file.bytes).parse_with_password(password);
    auto* doc = std::get_if<tressa::parser::PdfDoc>(&result);
    if (!doc) continue;
    for (const auto& [id, object] : doc->objects) {
      const auto* stream = object.as_stream();
      // Streams with /Type or /Subtype are skipped, which leaves only dictionaries that look like
      // content streams.
      if (!stream || stream->dict.find("Type") || stream->dict.find("Subtype")) continue;
      const auto* filter = stream->dict.find("Filter");
      // Only a Filter that is the name FlateDecode is kept.
      if (!filter || !filter->is_name("FlateDecode")) continue;
      // Streams that fail to decode are left out, and decoded data is copied ahead of time so the
      // timed loop does only lexing.
      if (auto data = tressa::document::decode_stream(*doc, object)) contents.push_back(*data);
    }
  }
  double content_bytes = 0;
  double content_tokens = 0;
  // Restarts the clock that the whole-file lexer run used.
  start = Clock::now();
  for (int i = 0; i < iterations; ++i) {
    for (const std::string& content : contents) {
      tressa::tokenizer::Lexer lexer(content);
      while (lexer.next_token()) ++content_tokens;
      content_bytes += static_cast<double>(content.size());
    }
  }
  double content_seconds = seconds_since(start);
  std::printf(
      "TOTAL lexer over %zu content streams: %.1f MB in %.3f s: %.1f MB/s, %.1f M tokens/s\n",
      contents.size(), content_bytes / 1e6, content_seconds, content_bytes / 1e6 / content_seconds,
      content_tokens / 1e6 / content_seconds);
  return 0;
}
