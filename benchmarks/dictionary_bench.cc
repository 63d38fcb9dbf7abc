// Cost of PDF dictionaries: building, searching, copying, comparing and
// freeing the small dictionaries that make up most of a document, and the
// growth of set/find and of parsing with huge dictionaries (which must stay
// linear: a hostile file may hold one with a million keys). Times are CPU
// times of this thread.
//
// Usage: dictionary_bench [scale]   (scale multiplies the repetition counts)
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "model/object.h"
#include "parser/parser.h"

namespace {

using tressa::model::Dictionary;
using tressa::model::Name;
using tressa::model::Object;

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Keys of the kind real dictionaries hold.
constexpr const char* kKeys[] = {"Type",      "Subtype",   "Length",   "Filter",        "BaseFont",
                                 "Encoding",  "Resources", "MediaBox", "Contents",      "Parent",
                                 "FirstChar", "LastChar",  "Widths",   "FontDescriptor"};
constexpr size_t kKeyCount = sizeof(kKeys) / sizeof(kKeys[0]);

// Builds a dictionary of `size` entries the way the parser does: each key is
// a fresh string moved in.
Dictionary small_dictionary(size_t size, size_t salt) {
  Dictionary d;
  for (size_t k = 0; k < size; ++k) {
    d.set(std::string(kKeys[(k + salt) % kKeyCount]), Object(int64_t(k)));
  }
  return d;
}

// Build, three lookups (two hits, one miss) and free, for sizes 1 to 10.
void bench_small(size_t scale) {
  const size_t count = 400000 * scale;
  size_t found = 0;
  const double start = cpu_seconds();
  for (size_t i = 0; i < count; ++i) {
    const size_t size = 1 + i % 10;
    Dictionary d = small_dictionary(size, i);
    found += d.find(kKeys[i % kKeyCount]) != nullptr;
    found += d.find("Type") != nullptr;
    found += d.find("Missing") != nullptr;
  }
  const double seconds = cpu_seconds() - start;
  std::printf("small: build+3 finds+free, sizes 1..10: %8.1f ns/dictionary (%zu hits)\n",
              seconds / count * 1e9, found);
}

// Deep copy and order-independent comparison of a page-like nested dictionary.
void bench_copy_compare(size_t scale) {
  Dictionary font = small_dictionary(8, 3);
  Dictionary fonts;
  for (const char* name : {"F1", "F2", "F3", "F4", "F5", "F6"}) fonts.set(name, Object(font));
  Dictionary resources;
  resources.set("Font", Object(fonts));
  resources.set("ProcSet", Object(tressa::model::Array{Object(Name{"PDF"}), Object(Name{"Text"})}));
  Dictionary page = small_dictionary(6, 1);
  page.set("Resources", Object(resources));

  const size_t count = 40000 * scale;
  size_t equal = 0;
  double start = cpu_seconds();
  for (size_t i = 0; i < count; ++i) {
    Dictionary copy = page;
    equal += copy.size();
  }
  const double copy_seconds = cpu_seconds() - start;
  const Dictionary other = page;
  start = cpu_seconds();
  for (size_t i = 0; i < count; ++i) equal += page == other;
  const double compare_seconds = cpu_seconds() - start;
  std::printf("nested page dictionary: copy+free %8.1f ns, compare %8.1f ns (%zu)\n",
              copy_seconds / count * 1e9, compare_seconds / count * 1e9, equal);
}

// set() of n distinct keys, then find() of each and of n missing keys,
// repeated until about a million keys were set.
void bench_large(size_t n) {
  std::vector<std::string> keys, missing;
  for (size_t k = 0; k < n; ++k) {
    keys.push_back(std::to_string(k * 7919).insert(0, "Key"));
    missing.push_back(std::to_string(k * 7919).insert(0, "Nokey"));
  }
  const size_t rounds = std::max<size_t>(1, 1000000 / n);
  double set_seconds = 0, find_seconds = 0;
  size_t hits = 0;
  for (size_t r = 0; r < rounds; ++r) {
    double start = cpu_seconds();
    Dictionary d;
    for (const std::string& key : keys) d.set(key, Object(int64_t(1)));
    set_seconds += cpu_seconds() - start;
    start = cpu_seconds();
    for (const std::string& key : keys) hits += d.find(key) != nullptr;
    for (const std::string& key : missing) hits += d.find(key) != nullptr;
    find_seconds += cpu_seconds() - start;
  }
  const double sets = static_cast<double>(rounds * n);
  std::printf("large: %8zu keys: set+free %7.1f ns/key, find %7.1f ns/lookup (%zu hits)\n", n,
              set_seconds / sets * 1e9, find_seconds / (2 * sets) * 1e9, hits);
}

// Parses "1 0 obj << /K0 0 /K1 1 ... >> endobj" with n distinct keys.
void bench_parse_large(size_t n) {
  std::string pdf = "%PDF-1.7\n1 0 obj\n<<";
  for (size_t k = 0; k < n; ++k) {
    const std::string number = std::to_string(k);
    pdf.append(" /K").append(number).append(" ").append(number);
  }
  pdf += " >>\nendobj\ntrailer << /Root 1 0 R >>\n%%EOF\n";
  const double start = cpu_seconds();
  auto result = tressa::parser::Parser(pdf).parse_with_password(std::nullopt);
  const double seconds = cpu_seconds() - start;
  size_t size = 0;
  if (auto* doc = std::get_if<tressa::parser::PdfDoc>(&result)) {
    auto it = doc->objects.find({1, 0});
    if (it != doc->objects.end() && it->second.as_dict()) size = it->second.as_dict()->size();
  }
  std::printf("parse: one dictionary of %8zu keys: %8.1f ms, %7.1f ns/key (%zu kept)\n", n,
              seconds * 1e3, seconds / n * 1e9, size);
}

}  // namespace

int main(int argc, char** argv) {
  const size_t scale = argc > 1 ? static_cast<size_t>(std::max(1, std::atoi(argv[1]))) : 1;
  bench_small(scale);
  bench_copy_compare(scale);
  for (size_t n : {10, 32, 33, 100, 1000, 10000, 100000, 1000000}) bench_large(n);
  for (size_t n : {100000, 1000000}) bench_parse_large(n);
  return 0;
}
