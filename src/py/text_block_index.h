// The Python class TextBlockIndex: opening a document (from bytes, another
// byte source or a path) with the interpreter lock released, the queries on
// its index, pickling, and the Python-side caches of block objects and regex
// results. An instance is bound to the thread that created it, an unpickled
// one to the first thread that uses it; any thread may pickle it.
#ifndef TRESSA_PY_TEXT_BLOCK_INDEX_H_
#define TRESSA_PY_TEXT_BLOCK_INDEX_H_

#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include <nanobind/nanobind.h>

#include "base/insertion_order_cache.h"
#include "index/text_block_index.h"
#include "open/open_document.h"
#include "parser/parse_error.h"
#include "py/value_classes.h"

namespace tressa::py {

// The native result of opening a document (open/open_document.h), made
// without touching Python objects (so with the interpreter lock released).
using open::OpenedDocument;

// Regex results as Python objects per pattern, bounded like the core's
// regex match cache.
using RegexResultCache = base::InsertionOrderCache<std::string, std::vector<nanobind::object>>;

// Queries on an index at least this large release the interpreter lock
// while they run (when their result is not cached).
inline constexpr size_t kReleaseLockBlockCount = 2048;

class TextBlockIndex {
 public:
  TextBlockIndex(index::TextBlockIndex core, DocumentDiagnostics diagnostics);
  explicit TextBlockIndex(OpenedDocument opened)
      : TextBlockIndex(std::move(opened.index), std::move(opened.diagnostics)) {}
  TextBlockIndex(const TextBlockIndex&) = delete;
  TextBlockIndex& operator=(const TextBlockIndex&) = delete;
  TextBlockIndex(TextBlockIndex&& other) noexcept;
  // A large index is freed with the interpreter lock released, so that a
  // thread dropping one does not hold up the others.
  ~TextBlockIndex();

  // Raises RuntimeError unless called on the owning thread; an index left to
  // its first user is bound to the calling thread first.
  void check_thread() const;
  // Unbinds the index from its thread: the next thread that checks becomes
  // its owner.
  void leave_to_first_user();

  index::TextBlockIndex& core() { return core_; }
  size_t block_count() const { return core_.block_count(); }
  // The serialized content (index/index_serialization.h). Reads only what
  // never changes after construction (the blocks, characters, styles, page
  // rectangles and diagnostics, not the caches the queries fill), so any
  // thread may call it while the owning thread queries.
  std::string serialize() const;
  const DocumentDiagnostics& diagnostics() const { return diagnostics_; }

  // The cached TextBlock object of block i, created on first use; an invalid
  // handle when there is no such block.
  nanobind::object block_object(size_t i);
  // Regex search results as Python objects, computed once per pattern.
  nanobind::list search_regex(std::string_view pattern);

 private:
  nanobind::object merged_block_object(const std::vector<size_t>& match);

  mutable std::atomic<std::thread::id> owner_;  // no thread: the first user's
  DocumentDiagnostics diagnostics_;
  index::TextBlockIndex core_;
  std::vector<nanobind::object> block_objects_;  // one slot per block
  RegexResultCache regex_results_;
};

void bind_text_block_index(nanobind::module_& m);

}  // namespace tressa::py

#endif  // TRESSA_PY_TEXT_BLOCK_INDEX_H_
