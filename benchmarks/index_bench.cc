// Benchmarks of the text block index: build time, rectangle search (the
// index's search tree, uncached and cached, against the walk of the
// left-edge tree that defines the result order and a linear scan over all
// blocks, on the same queries), regex search per pattern (plain, with Unicode
// word boundaries, and exact matches), scoped extraction
// with merging, split.
//
// Usage: index_bench               a 15-page report (rectangle search only),
//                                  then the synthetic document of 1000000
//        index_bench block_count   the synthetic document of block_count
// A real document plugs in as another function returning a Document.
// Times are the thread's CPU time, so that other load on the machine does not
// inflate them.
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "index/rect_query.h"
#include "index/text_block_index.h"
#include "testing/reference_rtree.h"
#include "text/text_block.h"

namespace tressa {
namespace {

// The calling thread's CPU time.
struct Clock {
  using time_point = double;
  // Seconds of CPU time used by this thread, so seconds_since is a plain difference of two
  // readings.
  static double now() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
  }
};
using geometry::Rectangle;
using index::TextBlockIndex;

// add_block pushes a block and its character boxes together, so chars[i] belongs to blocks[i].
// There is one page rectangle per page.
struct Document {
  std::string name;
  std::vector<text::TextBlock> blocks;
  text::BlockChars chars;
  std::vector<Rectangle> page_rects;
};

double seconds_since(Clock::time_point start) { return Clock::now() - start; }

constexpr double kPageWidth = 612;
constexpr double kPageHeight = 792;
constexpr double kLineHeight = 12;
constexpr double kCharWidth = 5.5;

// rng() % 8 picks the shape of the word. Case 0 gives an amount such as "12,345.67", case 1 a date
// "MM/DD/20YY", cases 2 and 3 a random lowercase word of 2 to 9 letters, and cases 4 to 7 (half
// the words) one of the fixed words. The regex patterns later target these shapes.
std::string random_word(std::mt19937_64& rng) {
  static const char* const kWords[] = {"Invoice",     "Total",   "amount", "due",     "Qty",
                                       "Description", "Unit",    "price",  "Tax",     "Net",
                                       "Subtotal",    "Payment", "terms",  "Account", "Date:"};
  switch (rng() % 8) {
    case 0: {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%d,%03d.%02d", int(rng() % 99) + 1, int(rng() % 1000),
                    int(rng() % 100));
      return buf;
    }
    case 1: {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%02d/%02d/20%02d", int(rng() % 12) + 1, int(rng() % 28) + 1,
                    int(rng() % 30));
      return buf;
    }
    case 2:
    case 3: {
      std::string w;
      const size_t len = 2 + rng() % 8;
      for (size_t i = 0; i < len; ++i) w.push_back(static_cast<char>('a' + rng() % 26));
      return w;
    }
    default:
      return kWords[rng() % std::size(kWords)];
  }
}

// The rectangle is built as {top, left, bottom, right}. The width is 5.5 per character and the
// height is 0.8 of a line (9.6). For example, "Tax" at left 40 ends at 56.5.
void add_block(Document& doc, std::string word, uint64_t page, double top, double left) {
  const double right = left + kCharWidth * word.size();
  const double bottom = top + kLineHeight * 0.8;
  std::vector<text::CharBBox> boxes;
  for (size_t k = 0; k < word.size(); ++k) {
    boxes.push_back(text::CharBBox{page, top, left + kCharWidth * k, bottom,
                                   left + kCharWidth * (k + 1), static_cast<char32_t>(word[k])});
  }
  // `word` is moved only after the box loop, which still reads word.size() and word[k].
  doc.blocks.push_back(text::TextBlock{std::move(word), page, Rectangle{top, left, bottom, right}});
  doc.chars.push_back(boxes);
}

// Pages of 612 x 792 stacked downwards, 60 lines of words per page, with a
// little baseline jitter.
Document synthetic_document(size_t block_count) {
  Document doc;
  doc.name = "synthetic";
  doc.blocks.reserve(block_count);
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> jitter(-0.3, 0.3);
  uint64_t page = 0;
  while (doc.blocks.size() < block_count) {
    // Pages are stacked downward, each starting 792 below the previous one, so y coordinates alone
    // tell pages apart.
    const double page_top = page * kPageHeight;
    doc.page_rects.push_back(Rectangle{page_top, 0, page_top + kPageHeight, kPageWidth});
    for (int line = 0; line < 60 && doc.blocks.size() < block_count; ++line) {
      const double top = page_top + 50 + line * kLineHeight;
      // The line starts at a left margin of 40, 50 or 60.
      double x = 40 + (rng() % 3) * 10;
      while (doc.blocks.size() < block_count) {
        std::string word = random_word(rng);
        // The line ends at the first word that would cross 572 (40 from the right edge), and that
        // word is dropped.
        if (x + kCharWidth * word.size() > kPageWidth - 40) break;
        const double width = kCharWidth * word.size();
        add_block(doc, std::move(word), page, top + jitter(rng), x);
        // Words are 3 apart, with an extra 20 added one time in four to make wider gaps.
        x += width + 3 + (rng() % 4 == 0 ? 20 : 0);
      }
    }
    ++page;
  }
  return doc;
}

// Pages of 612 x 792 with a running header and footer and, in turn, one
// column of text, two columns, or a table of amounts in six columns; lines
// 11 apart, about 700 blocks per page.
Document report_document(size_t pages) {
  Document doc;
  doc.name = "report";
  std::mt19937_64 rng(5);
  // Fills one line from `from` (or from + 10) toward `to`, with words 3.5 apart, and stops at the
  // first word that does not fit.
  auto fill = [&](uint64_t page, double top, double from, double to) {
    for (double x = from + (rng() % 2) * 10;;) {
      std::string word = random_word(rng);
      const double width = kCharWidth * word.size();
      if (x + width > to) break;
      add_block(doc, std::move(word), page, top, x);
      x += width + 3.5;
    }
  };
  for (uint64_t page = 0; page < pages; ++page) {
    const double page_top = page * kPageHeight;
    doc.page_rects.push_back(Rectangle{page_top, 0, page_top + kPageHeight, kPageWidth});
    fill(page, page_top + 30, 50, 300);
    add_block(doc, "Page " + std::to_string(page + 1), page, page_top + 760, 280);
    for (int line = 0; line < 62; ++line) {
      const double top = page_top + 60 + line * 11;
      switch (page % 3) {
        case 0:
          fill(page, top, 50, 562);
          break;
        case 1:
          fill(page, top, 50, 296);
          fill(page, top, 316, 562);
          break;
        default:
          for (int col = 0; col < 6; ++col) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%d.%02d", int(rng() % 99999), int(rng() % 100));
            // The right edges are 130, 215, ..., 555. Subtracting the text width right-aligns each
            // amount. Column 0 also gets words between 50 and 70, which leaves room for only a
            // short label.
            const double right = 130 + col * 85;
            add_block(doc, buf, page, top, right - kCharWidth * std::strlen(buf));
            if (col == 0) fill(page, top, 50, right - 60);
          }
      }
    }
  }
  return doc;
}

struct QueryKind {
  const char* name;
  double width;
  double height;
};

// The fixed seed 7 gives every searcher the same queries. The fmod keeps each query inside its
// page. For example, a 612-wide query gets fmod(..., 1), so its left edge falls in [0, 1).
std::vector<Rectangle> make_queries(const Document& doc, const QueryKind& kind, size_t n) {
  std::mt19937_64 rng(7);
  const size_t pages = doc.page_rects.size();
  std::vector<Rectangle> out;
  for (size_t i = 0; i < n; ++i) {
    const double page_top = (rng() % pages) * kPageHeight;
    const double left =
        std::fmod(static_cast<double>(rng() % 10000) / 10, kPageWidth - kind.width + 1);
    const double top = page_top + std::fmod(static_cast<double>(rng() % 10000) / 10,
                                            kPageHeight - kind.height + 1);
    out.push_back(Rectangle{top, left, top + kind.height, left + kind.width});
  }
  return out;
}

// The same acceptance rule as the index, testing every block.
size_t linear_scan(const std::vector<text::TextBlock>& blocks, const Rectangle& q, double overlap) {
  const double xmin = std::fmin(q.left, q.right), xmax = std::fmax(q.left, q.right);
  const double ymin = std::fmin(q.top, q.bottom), ymax = std::fmax(q.top, q.bottom);
  const double t = std::fmax(std::fmin(std::fmax(overlap, 0.0), 1.0), 0.00001);
  size_t hits = 0;
  for (const text::TextBlock& b : blocks) {
    const Rectangle& r = b.rect;
    if (!(r.left <= xmax && r.right >= xmin && r.top <= ymax && r.bottom >= ymin)) continue;
    const double area = (r.right - r.left) * (r.bottom - r.top);
    if (area == 0) continue;
    const double ix = std::fmax(std::fmin(r.right, xmax) - std::fmax(r.left, xmin), 0.0);
    const double iy = std::fmax(std::fmin(r.bottom, ymax) - std::fmax(r.top, ymin), 0.0);
    if (ix * iy >= t * std::fabs(area)) ++hits;
  }
  return hits;
}

// Global, so the compiler cannot drop the timed calls.
size_t sink = 0;  // keeps the timed results alive

// Queries per second of `search` over the first `limit` queries, repeated
// for at least 0.3 s of CPU time.
template <class Search>
double queries_per_second(const std::vector<Rectangle>& queries, size_t limit, Search search) {
  // The do/while always finishes at least one full pass over `limit` queries, even when that pass
  // takes longer than 0.3 s.
  limit = std::min(limit, queries.size());
  size_t done = 0;
  const auto start = Clock::now();
  double elapsed = 0;
  do {
    for (size_t i = 0; i < limit; ++i) sink += search(queries[i]);
    done += limit;
    elapsed = seconds_since(start);
  } while (elapsed < 0.3);
  return done / elapsed;
}

void bench_rect_search(TextBlockIndex& index, const Document& doc) {
  auto start = Clock::now();
  // The reference tree is bulk-loaded from the same entries the index uses, and its build is timed
  // on its own.
  const testing::RTree walk_tree = testing::bulk_load(index::tree_entries(doc.blocks));
  const double walk_build_s = seconds_since(start);
  const index::SearchTree& search_tree = index.search_tree();
  // The sizes count only vector elements times element size, not allocator overhead.
  const size_t walk_bytes = walk_tree.nodes.size() * sizeof(testing::RTreeNode) +
                            walk_tree.children.size() * sizeof(size_t) +
                            walk_tree.child_boxes.size() * sizeof(index::Box);
  const size_t search_bytes = search_tree.keys.size() * sizeof(uint64_t) +
                              search_tree.node_boxes.size() * sizeof(index::Box);
  std::printf("left-edge tree: %zu nodes, %.1f MB, build %.3f s; search tree: %zu nodes, %.1f MB\n",
              walk_tree.nodes.size(), walk_bytes / 1e6, walk_build_s, search_tree.node_boxes.size(),
              search_bytes / 1e6);

  const QueryKind kinds[] = {{"word 40x12", 40, 12},
                             {"line 532x12", 532, 12},
                             {"area 300x200", 300, 200},
                             {"page 612x792", 612, 792}};
  std::printf("\nrectangle search, overlap 0.5, queries/s (uncached unless said)\n");
  std::printf("%-13s %7s %11s %11s %11s %12s %8s %8s\n", "query", "hits/q", "index", "walk",
              "linear", "cached", "/walk", "/linear");
  for (const QueryKind& kind : kinds) {
    const std::vector<Rectangle> queries = make_queries(doc, kind, 1000);
    size_t hits = 0;
    for (const Rectangle& q : queries) {
      const std::vector<size_t> got = index.matching_block_indices(q, 0.5);
      // Vector equality also compares order, so the index must return the walk's blocks in the
      // walk's order.
      if (got != testing::walk_search(walk_tree, index::make_rect_query(q, 0.5))) {
        std::printf("MISMATCH with the walk for %s\n", kind.name);
      }
      // Only the first 20 queries are checked against the linear scan, and only by hit count,
      // since the scan is slow on large documents.
      if (&q - queries.data() < 20 && got.size() != linear_scan(doc.blocks, q, 0.5)) {
        std::printf("MISMATCH with the linear scan for %s\n", kind.name);
      }
      hits += got.size();
    }
    const double index_qps = queries_per_second(queries, queries.size(), [&](const Rectangle& q) {
      return index.matching_block_indices(q, 0.5).size();
    });
    const double walk_qps = queries_per_second(queries, queries.size(), [&](const Rectangle& q) {
      return testing::walk_search(walk_tree, index::make_rect_query(q, 0.5)).size();
    });
    // Above 100000 blocks, a pass of the linear scan uses just 20 queries, keeping each pass
    // short.
    const size_t linear_limit = doc.blocks.size() > 100000 ? 20 : queries.size();
    const double linear_qps = queries_per_second(
        queries, linear_limit, [&](const Rectangle& q) { return linear_scan(doc.blocks, q, 0.5); });
    for (const Rectangle& q : queries) index.search_indices(q, 0.5);  // fill the cache
    const double cached_qps = queries_per_second(queries, queries.size(), [&](const Rectangle& q) {
      return index.search_indices(q, 0.5).size();
    });
    std::printf("%-13s %7.1f %11.0f %11.0f %11.0f %12.0f %7.1fx %7.1fx\n", kind.name,
                double(hits) / queries.size(), index_qps, walk_qps, linear_qps, cached_qps,
                index_qps / walk_qps, index_qps / linear_qps);
  }
}

void print_regex_search(TextBlockIndex& index, const char* pattern) {
  const auto start = Clock::now();
  auto result = index.search_regex_indices(pattern);
  const double s = seconds_since(start);
  // std::get throws if the result holds something other than the match list.
  const size_t n = std::get<std::vector<index::RegexMatch>>(result).size();
  std::printf("%-30s %12zu %10.3f\n", pattern, n, s);
}

void bench_regex(TextBlockIndex& index) {
  auto start = Clock::now();
  // The timed span covers only this first text() call, which the printed label reports as the
  // layout build.
  const size_t text_size = index.text().size();
  std::printf("\npage layout build + text(): %.3f s (%zu bytes)\n", seconds_since(start),
              text_size);
  const char* patterns[] = {"total",
                            "\\d{1,3}(,\\d{3})*\\.\\d{2}",
                            "\\d{2}/\\d{2}/20\\d{2}",
                            "invoice\\s+\\w+",
                            "unit\\s+price",
                            "\\w+",
                            "zzqx-never"};
  std::printf("%-30s %12s %10s\n", "regex search", "matches", "seconds");
  for (const char* p : patterns) print_regex_search(index, p);
  start = Clock::now();
  const bool found = std::get<bool>(index.search_regex_exists("payment\\s+terms"));
  std::printf("%-30s %12s %10.6f\n", "has: payment\\s+terms", found ? "true" : "false",
              seconds_since(start));
  start = Clock::now();
  // "total" was already searched above, so this repeat measures the match cache.
  std::get<std::vector<index::RegexMatch>>(index.search_regex_indices("total"));
  std::printf("%-30s %12s %10.6f\n", "total (match cache)", "", seconds_since(start));

  // Unicode word boundaries: the marked page texts are built once, on the
  // first pattern with \b or \B, then every such pattern scans them.
  start = Clock::now();
  size_t marked_size = 0;
  for (const index::MarkedText& page : index.marked_pages()) marked_size += page.bytes.size();
  std::printf("\nmarked page texts for \\b: %.3f s (%zu bytes)\n", seconds_since(start),
              marked_size);
  const char* boundary_patterns[] = {"\\btotal\\b",
                                     "\\b\\d{1,3}(,\\d{3})*\\.\\d{2}\\b",
                                     "\\b\\d{2}/\\d{2}/20\\d{2}\\b",
                                     "\\binvoice\\s+\\w+",
                                     "\\bunit\\s+price\\b",
                                     "\\b\\w+\\b",
                                     "\\bzzqx-never"};
  for (const char* p : boundary_patterns) print_regex_search(index, p);
  start = Clock::now();
  const bool found_b = std::get<bool>(index.search_regex_exists("\\bpayment\\s+terms\\b"));
  std::printf("%-30s %12s %10.6f\n", "has: \\bpayment\\s+terms\\b", found_b ? "true" : "false",
              seconds_since(start));

  // Exact matches (offsets in characters, groups, boxes per line).
  for (const char* p : {"total", "\\d{2}/\\d{2}/20\\d{2}", "\\btotal\\b"}) {
    start = Clock::now();
    auto result = index.regex_text_matches(p, false);
    const double s = seconds_since(start);
    std::printf("%-30s %12zu %10.3f\n", (std::string("exact: ") + p).c_str(),
                std::get<index::TextMatches>(result).matches.size(), s);
  }
}

void bench_scoped(const TextBlockIndex& index, const Document& doc) {
  // The middle page, for example index 7 of 15 pages. .at() throws if there are no pages.
  const Rectangle page = doc.page_rects.at(doc.page_rects.size() / 2);
  index::ScopedOptions options;
  options.merge_threshold = 5;
  options.normalize = true;
  options.no_numeric_pair_merge = true;
  const int reps = 50;
  size_t blocks = 0;
  auto start = Clock::now();
  // Runs 50 times and reports the mean in milliseconds.
  for (int i = 0; i < reps; ++i) blocks = index.scoped(page, options).block_count();
  std::printf("\nscoped full page, normalize + merge 5: %.3f ms (%zu blocks out)\n",
              seconds_since(start) / reps * 1e3, blocks);
}

void bench_split(const TextBlockIndex& index) {
  auto start = Clock::now();
  auto result = index.split(":", std::nullopt);
  std::printf("split \":\" over the document: %.3f s (%zu blocks out)\n", seconds_since(start),
              std::get<TextBlockIndex>(result).block_count());
}

void run(Document doc, bool rect_search_only) {
  std::printf("document: %s, %zu blocks, %zu pages\n", doc.name.c_str(), doc.blocks.size(),
              doc.page_rects.size());
  // Blocks and page rectangles are copied before `doc` is moved into the index, because the
  // rectangle search checks and bench_scoped still need them. The character boxes are not copied.
  Document copy_for_scan;
  copy_for_scan.blocks = doc.blocks;
  copy_for_scan.page_rects = doc.page_rects;
  auto start = Clock::now();
  TextBlockIndex index = TextBlockIndex::new_with_chars_and_page_rects(
      std::move(doc.blocks), std::move(doc.chars), std::move(doc.page_rects));
  std::printf("index build: %.3f s\n", seconds_since(start));
  bench_rect_search(index, copy_for_scan);
  // The report document stops here, so only the synthetic document runs the regex, scoped and
  // split benchmarks.
  if (rect_search_only) return;
  bench_regex(index);
  bench_scoped(index, copy_for_scan);
  bench_split(index);
}

}  // namespace
}  // namespace tressa

// With an argument, it runs the full set on a synthetic document of that many blocks. Without one,
// it runs rectangle search on a 15-page report, then everything on a million synthetic blocks.
int main(int argc, char** argv) {
  if (argc > 1) {
    tressa::run(tressa::synthetic_document(std::strtoull(argv[1], nullptr, 10)), false);
    return 0;
  }
  tressa::run(tressa::report_document(15), true);
  std::printf("\n");
  tressa::run(tressa::synthetic_document(1000000), false);
  return 0;
}
