/*
 * Binds the Python class TextBlockIndex around the native index. The opening calls convert their
 * arguments, open the document with the interpreter lock released, and place the result in a new
 * instance. Queries first check that the calling thread owns the index, then run on the core index
 * (without the lock for large indexes). They turn block positions into TextBlock objects, which
 * are cached per block and per regex pattern. Indexes derived by scoped and split carry the
 * parent's diagnostics. Pickling serializes the content to bytes, and __setstate__ rebuilds them
 * in an uninitialised instance that is owned by whichever thread uses it first.
 */
#include "py/text_block_index.h"

#include <stdexcept>
#include <string_view>
#include <utility>
#include <variant>

#include <nanobind/stl/string.h>
#include <nanobind/stl/vector.h>

#include "geometry/geometry.h"
#include "index/column_table.h"
#include "index/index_serialization.h"
#include "index/page_space.h"
#include "index/reading_order.h"
#include "py/api_signatures.h"
#include "py/arrow_export.h"
#include "py/call_binding.h"
#include "py/docstrings.h"
#include "py/errors.h"
#include "py/pattern_check.h"
#include "py/pickle_support.h"
#include "py/source_args.h"
#include "py/text_match.h"

namespace tressa::py {

namespace nb = nanobind;

namespace {

constexpr const char* kWrongThreadMessage =
    "TextBlockIndex is bound to the thread that created it and cannot be used from another "
    "thread: create the index in the thread that uses it, or pickle it";

// The usual visitor helper: it has one call operator per lambda, so std::visit picks the lambda by
// the alternative's type.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};

// Allocates an instance of the bound type directly, without __init__, so that class methods and
// derived indexes can return a built object. The payload is moved in before the instance is marked
// ready.
nb::object new_index_object(TextBlockIndex&& payload) {
  nb::object object = nb::inst_alloc(
      nb::handle(reinterpret_cast<PyObject*>(Arguments::bound_type<TextBlockIndex>())));
  new (nb::inst_ptr<TextBlockIndex>(object)) TextBlockIndex(std::move(payload));
  nb::inst_mark_ready(object);
  return object;
}

// Opens with the interpreter lock released, then raises what failed.
OpenedDocument open_or_raise(DocumentSource source, const std::optional<std::string>& password,
                             extract::ParallelMode mode, bool ocr_layer = false) {
  // Reads only C++ values: the buffer of a bytes object that the caller
  // keeps alive (bytes are immutable), a copy, or the encoded path.
  open::DocumentSource native = std::visit(
      Overloaded{
          [](const BorrowedBytes& borrowed) -> open::DocumentSource { return borrowed; },
          [](OwnedBytes& owned) -> open::DocumentSource { return std::move(owned); },
          [](const FilePath& path) -> open::DocumentSource { return open::FilePath{path.fs_path}; },
      },
      source);
  // The lambda runs without the lock and returns the variant, so no Python object is touched and
  // errors are raised only after the lock is back.
  open::OpenResult result = [&] {
    nb::gil_scoped_release unlocked;
    return open::open_document(std::move(native), open::OpenOptions{password, mode, ocr_layer});
  }();
  // The error conversion is also told whether a password was given.
  if (auto* error = std::get_if<parser::ParseError>(&result))
    parse_error_to_py(*error, password.has_value());
  if (auto* error = std::get_if<std::error_code>(&result)) {
    // The OSError names the path as the caller's str, not its encoded form.
    raise_read_failure(std::get<FilePath>(source), error->value());
  }
  if (auto* error = std::get_if<open::NotPdf>(&result)) raise_error("NotPdfError", error->reason);
  // When no error alternative matched, the result holds the opened document.
  return std::move(std::get<OpenedDocument>(result));
}

// Resolves the payload of `self` and then enforces thread ownership before any query runs.
TextBlockIndex& owned_self(PyObject* self) {
  TextBlockIndex& index = initialised_self<TextBlockIndex>(self);
  index.check_thread();
  return index;
}

TextBlockIndex& owned(TextBlockIndex& self) {
  self.check_thread();
  return self;
}

// Decides whether long work drops the interpreter lock: it does so only at or above
// kReleaseLockBlockCount blocks.
bool is_large(TextBlockIndex& self) { return self.core().block_count() >= kReleaseLockBlockCount; }

// The derived index carries the parent's diagnostics and is owned by the thread that creates it,
// which the constructor records.
nb::object derived_index(TextBlockIndex& parent, index::TextBlockIndex core) {
  return new_index_object(TextBlockIndex(std::move(core), parent.diagnostics()));
}

// Runs `query` on the core index, without the interpreter lock when `unlock`.
template <class F>
auto run_query(bool unlock, F&& query) {
  // Returns the same type either way; when `unlock` is true the query must not touch Python
  // objects.
  if (!unlock) return query();
  nb::gil_scoped_release unlocked;
  return query();
}

// The parameter lists of the opening calls, from the API table.
constexpr const Parameters& kIndexParams = api::kTextBlockIndex;
constexpr const Parameters& kFromPathParams = api::kTextBlockIndexFromPath;
constexpr const Parameters& kOpenParams = api::kTextBlockIndexOpen;

// The password (None when not given) and the concurrency ("on" when not
// given) of an opening call, converted in that order.
std::pair<std::optional<std::string>, extract::ParallelMode> opening_options(
    const Arguments& args) {
  // args[1] is null when no password was passed, which counts the same as None.
  std::optional<std::string> password =
      extract_password_bytes(args[1] != nullptr ? nb::handle(args[1]) : nb::none());
  const extract::ParallelMode mode = args[2] == nullptr
                                         ? extract::ParallelMode::On
                                         : map_concurrency_to_parallel_mode(args.to_str(2));
  return {std::move(password), mode};
}

void construct_index(PyObject* self, const Arguments& args) {
  if (args[2] != nullptr) args.to_str(2);  // a binding error comes before the others
  auto [password, mode] = opening_options(args);
  DocumentSource source = resolve_document_source(args[0]);
  OpenedDocument opened = open_or_raise(std::move(source), password, mode);
  // Builds the payload in the storage of the instance under construction.
  new (nb::inst_ptr<TextBlockIndex>(self)) TextBlockIndex(std::move(opened));
}

using IndexConstructor = Constructor<kIndexParams, &construct_index>;

nb::object from_path(PyObject*, PyObject* const* args, size_t nargs, PyObject* kwnames) {
  const Arguments a(kFromPathParams, args, nargs, kwnames);
  // As in the constructor, a concurrency argument of the wrong type is reported before the path is
  // examined.
  if (a[2] != nullptr) a.to_str(2);
  FilePath path = path_argument(a[0]);
  auto [password, mode] = opening_options(a);
  // The class argument is unused, so the result is always of the bound TextBlockIndex type.
  return new_index_object(TextBlockIndex(open_or_raise(std::move(path), password, mode)));
}

nb::object open_index(PyObject*, PyObject* const* args, size_t nargs, PyObject* kwnames) {
  const Arguments a(kOpenParams, args, nargs, kwnames);
  if (a[2] != nullptr) a.to_str(2);
  auto [password, mode] = opening_options(a);
  // ocr_layer defaults to false; of the opening calls, only open passes it on.
  const bool ocr_layer = a.to_bool(3, false);
  DocumentSource source = resolve_document_source(a[0]);
  return new_index_object(
      TextBlockIndex(open_or_raise(std::move(source), password, mode, ocr_layer)));
}

nb::object search(PyObject* self, PyObject* const* args, size_t nargs, PyObject* kwnames) {
  const Arguments a(api::kTextBlockIndexSearch, args, nargs, kwnames);
  TextBlockIndex& index = owned_self(self);
  const geometry::Rectangle rect = a.to_instance<geometry::Rectangle>(0, "Rectangle");
  const double overlap = a.to_float(1);
  // The positions that the core returns are mapped to cached block objects, and a position without
  // an object is skipped.
  const std::vector<size_t> hits = index.core().search_indices(rect, overlap);
  nb::list result = nb::steal<nb::list>(PyList_New(0));
  for (size_t i : hits) {
    if (nb::object block = index.block_object(i); block.is_valid()) result.append(block);
  }
  return result;
}

nb::object search_regex(PyObject* self, PyObject* const* args, size_t nargs, PyObject* kwnames) {
  const Arguments a(api::kTextBlockIndexSearchRegex, args, nargs, kwnames);
  TextBlockIndex& index = owned_self(self);
  return index.search_regex(a.to_str(0));
}

nb::object has_regex(PyObject* self, PyObject* const* args, size_t nargs, PyObject* kwnames) {
  const Arguments a(api::kTextBlockIndexHasRegex, args, nargs, kwnames);
  TextBlockIndex& index = owned_self(self);
  const std::string_view pattern = a.to_str(0);
  index::TextBlockIndex& core = index.core();
  // The lock is released only for a large index whose pattern has no matches cached in the core
  // yet.
  const bool unlock =
      is_large(index) && core.regex_match_cache().find(std::string(pattern)) == nullptr;
  auto found = run_query(unlock, [&] { return core.search_regex_exists(pattern); });
  if (auto* error = std::get_if<index::RegexError>(&found)) raise_invalid_pattern(*error);
  // Returns a new reference to the bool singleton.
  return nb::borrow(std::get<bool>(found) ? Py_True : Py_False);
}

nb::object matches(PyObject* self, PyObject* const* args, size_t nargs, PyObject* kwnames) {
  const Arguments a(api::kTextBlockIndexMatches, args, nargs, kwnames);
  TextBlockIndex& index = owned_self(self);
  const std::string_view pattern = a.to_str(0);
  const bool case_sensitive = a.to_bool(1);
  auto found = run_query(is_large(index),
                         [&] { return index.core().regex_text_matches(pattern, case_sensitive); });
  if (auto* error = std::get_if<index::RegexError>(&found)) raise_invalid_pattern(*error);
  index::TextMatches& result = std::get<index::TextMatches>(found);
  // All matches of one call share the group names through one pointer.
  auto names = std::make_shared<const GroupNames>(std::move(result.group_names));
  nb::list out = nb::steal<nb::list>(PyList_New(0));
  if (!out.is_valid()) throw nb::python_error();
  for (index::TextMatch& match : result.matches) {
    std::vector<nb::object> blocks;
    blocks.reserve(match.blocks.size());
    // Positions become the same cached objects that text_blocks returns, so object identity holds
    // across queries.
    for (size_t i : match.blocks) {
      if (nb::object block = index.block_object(i); block.is_valid()) blocks.push_back(block);
    }
    out.append(
        make_text_match_object(std::move(match), names, std::move(blocks), index.core().styles()));
  }
  return out;
}

nb::object scoped(PyObject* self, PyObject* const* args, size_t nargs, PyObject* kwnames) {
  const Arguments a(api::kTextBlockIndexScoped, args, nargs, kwnames);
  TextBlockIndex& index = owned_self(self);
  const geometry::Rectangle rect = a.to_instance<geometry::Rectangle>(0, "Rectangle");
  const index::ScopedOptions options{a.to_float(1), a.to_float(2), a.to_bool(3), a.to_bool(4),
                                     a.to_bool(5)};
  // The lock is dropped only for a large index with a positive merge threshold or with
  // normalisation.
  const bool unlock = is_large(index) && (options.merge_threshold > 0 || options.normalize);
  index::TextBlockIndex result =
      run_query(unlock, [&] { return index.core().scoped(rect, options); });
  return derived_index(index, std::move(result));
}

nb::object split(PyObject* self, PyObject* const* args, size_t nargs, PyObject* kwnames) {
  const Arguments a(api::kTextBlockIndexSplit, args, nargs, kwnames);
  TextBlockIndex& index = owned_self(self);
  const std::string_view pattern = a.to_str(0);
  const std::optional<geometry::Rectangle> boundaries =
      a.to_optional_instance<geometry::Rectangle>(1, "Rectangle or None");
  auto result = run_query(is_large(index), [&] { return index.core().split(pattern, boundaries); });
  if (auto* error = std::get_if<index::RegexError>(&result)) raise_invalid_pattern(*error);
  // The core answers MissingCharBoxes when the index has no character boxes, which splitting
  // needs.
  if (std::holds_alternative<index::MissingCharBoxes>(result)) {
    throw nb::value_error("split requires per-block character bounding boxes");
  }
  return derived_index(index, std::move(std::get<index::TextBlockIndex>(result)));
}

// A page index; raises IndexError unless 0 <= page < page count.
uint64_t checked_page(int64_t page, TextBlockIndex& index) {
  // Example: with 3 pages, 0, 1 and 2 pass, while -1 or 3 raise IndexError; there is no negative
  // indexing from the end.
  const size_t count = index.core().page_rects().size();
  if (page < 0 || static_cast<uint64_t>(page) >= count) {
    PyErr_Format(PyExc_IndexError, "page_index %lld out of range for a document of %zu pages",
                 static_cast<long long>(page), count);
    throw nb::python_error();
  }
  return static_cast<uint64_t>(page);
}

nb::object page_text(PyObject* self, PyObject* const* args, size_t nargs, PyObject* kwnames) {
  const Arguments a(api::kTextBlockIndexPageText, args, nargs, kwnames);
  TextBlockIndex& index = owned_self(self);
  const uint64_t page = checked_page(a.to_int(0), index);
  index::TextBlockIndex& core = index.core();
  // The text follows the page's reading order over the index's blocks.
  const std::string text = index::reading_text(core.page_reading(page), core.blocks());
  return utf8_to_str(text);
}

nb::object page_blocks(PyObject* self, PyObject* const* args, size_t nargs, PyObject* kwnames) {
  const Arguments a(api::kTextBlockIndexPageBlocks, args, nargs, kwnames);
  TextBlockIndex& index = owned_self(self);
  const uint64_t page = checked_page(a.to_int(0), index);
  const index::PageReading reading = index.core().page_reading(page);
  nb::list result = nb::steal<nb::list>(PyList_New(0));
  if (!result.is_valid()) throw nb::python_error();
  // The blocks come line by line in reading order, flattened into one list.
  for (const std::vector<size_t>& line : reading.lines) {
    for (size_t i : line) {
      if (nb::object block = index.block_object(i); block.is_valid()) result.append(block);
    }
  }
  return result;
}

nb::object to_page_space(PyObject* self, PyObject* const* args, size_t nargs, PyObject* kwnames) {
  const Arguments a(api::kTextBlockIndexToPageSpace, args, nargs, kwnames);
  TextBlockIndex& index = owned_self(self);
  const geometry::Rectangle rect = a.to_instance<geometry::Rectangle>(0, "Rectangle");
  const std::vector<geometry::Rectangle>& pages = index.core().page_rects();
  // The page is chosen by the rectangle's vertical centre; when no page holds that centre,
  // ValueError is raised.
  const std::optional<size_t> page = index::page_containing(pages, rect);
  if (!page) throw nb::value_error("the rectangle's vertical centre lies on no page");
  return nb::make_tuple(*page, index::to_page_space(pages[*page], rect));
}

nb::object to_document_space(PyObject* self, PyObject* const* args, size_t nargs,
                             PyObject* kwnames) {
  const Arguments a(api::kTextBlockIndexToDocumentSpace, args, nargs, kwnames);
  TextBlockIndex& index = owned_self(self);
  const int64_t page_index = a.to_int(0);
  const geometry::Rectangle rect = a.to_instance<geometry::Rectangle>(1, "Rectangle");
  // The page is checked after both arguments convert, so a bad rectangle is reported before a bad
  // page.
  const uint64_t page = checked_page(page_index, index);
  // Returns only the rectangle, converted with the chosen page's rectangle.
  return nb::cast(index::to_document_space(index.core().page_rects()[page], rect));
}

// What to_arrow and to_pandas make: the rows (blocks or characters) and the
// space their boxes are in.
struct ArrowRequest {
  bool chars = false;
  bool page_coordinates = false;
};

// The arguments (chars, *, coordinates) of to_arrow and to_pandas.
ArrowRequest arrow_request(const Arguments& a) {
  // chars is the first argument; coordinates must be exactly 'document' or 'page'.
  ArrowRequest request{a.to_bool(0), false};
  const std::string_view coordinates = a.to_str(1);
  if (coordinates == "page") {
    request.page_coordinates = true;
  } else if (coordinates != "document") {
    // %R shows the repr of the argument that was passed.
    PyErr_Format(PyExc_ValueError, "coordinates must be one of: 'document', 'page' (not %R)", a[1]);
    throw nb::python_error();
  }
  return request;
}

// The blocks (or characters) of the index as a pyarrow.Table; raises
// ImportError naming `caller` when pyarrow is missing.
nb::object arrow_table(TextBlockIndex& index, const ArrowRequest& request, const char* caller) {
  // require_pyarrow raises before any columns are built.
  nb::module_ helpers = nb::module_::import_("tressa._arrow");
  helpers.attr("require_pyarrow")(caller);
  index::TextBlockIndex& core = index.core();
  // Character rows need the per-block character boxes, which an index may lack.
  if (request.chars && core.block_chars() == nullptr) {
    throw nb::value_error("chars=True requires per-block character bounding boxes");
  }
  index::ColumnTable table = run_query(is_large(index), [&] {
    index::ColumnTable columns = request.chars
                                     ? index::char_columns(*core.block_chars(), *core.styles())
                                     : index::block_columns(core.blocks(), *core.styles());
    // Page coordinates are applied to the finished columns inside the same step, which may run
    // without the lock.
    if (request.page_coordinates) index::to_page_coordinates(columns, core.page_rects());
    return columns;
  });
  // The table is handed to Python as a pair of capsules, which the helper turns into a
  // pyarrow.Table.
  nb::tuple capsules = arrow_capsules(std::move(table));
  return helpers.attr("table_from_capsules")(capsules[0], capsules[1]);
}

nb::object to_arrow(PyObject* self, PyObject* const* args, size_t nargs, PyObject* kwnames) {
  const Arguments a(api::kTextBlockIndexToArrow, args, nargs, kwnames);
  TextBlockIndex& index = owned_self(self);
  return arrow_table(index, arrow_request(a), "to_arrow");
}

nb::object to_pandas(PyObject* self, PyObject* const* args, size_t nargs, PyObject* kwnames) {
  const Arguments a(api::kTextBlockIndexToPandas, args, nargs, kwnames);
  TextBlockIndex& index = owned_self(self);
  const ArrowRequest request = arrow_request(a);
  // pandas is checked after the arguments convert and before any table is built.
  nb::module_::import_("tressa._arrow").attr("require_pandas")("to_pandas");
  return arrow_table(index, request, "to_pandas").attr("to_pandas")();
}

// state: (serialized content,); see index/index_serialization.h. Any thread
// may pickle an index (multiprocessing pickles arguments on a helper thread).
nb::object reduce_index(PyObject* self) {
  const TextBlockIndex& index = initialised_self<TextBlockIndex>(self);
  // A large index serializes without the lock; the bytes are then copied into a Python bytes
  // object.
  const std::string bytes =
      run_query(index.block_count() >= kReleaseLockBlockCount, [&] { return index.serialize(); });
  nb::object data =
      nb::steal(PyBytes_FromStringAndSize(bytes.data(), static_cast<Py_ssize_t>(bytes.size())));
  if (!data.is_valid()) throw nb::python_error();
  // Unpickling creates an empty instance through copyreg.__newobj__ and calls __setstate__ with
  // this one-item tuple.
  return reduce_with_state(self, nb::make_tuple(data));
}

nb::object setstate_index(PyObject* self, PyObject* const* args, size_t nargs, PyObject* kwnames) {
  const Arguments a(api::kSetState, args, nargs, kwnames);
  // Refuses a second __setstate__ on a built index before any work is done; the check runs again
  // after the lock comes back.
  check_uninitialised(self);
  const auto [data] = state_items<nb::object>(a[0], "TextBlockIndex");
  // The single state item must be bytes exactly; bytearray and other byte sources are refused.
  if (!PyBytes_Check(data.ptr())) raise_bad_state("TextBlockIndex", "expected bytes in the state");
  const std::string_view bytes(PyBytes_AS_STRING(data.ptr()),
                               static_cast<size_t>(PyBytes_GET_SIZE(data.ptr())));
  using Restored = std::variant<OpenedDocument, index::IndexFormatError>;
  // Deserializing and rebuilding the core run without the lock. The bytes view stays valid because
  // `data` holds the bytes object, and bytes are immutable.
  Restored restored = [&]() -> Restored {
    nb::gil_scoped_release unlocked;
    auto content = index::deserialize_index(bytes);
    if (auto* error = std::get_if<index::IndexFormatError>(&content)) return *error;
    index::IndexContent& parts = std::get<index::IndexContent>(content);
    index::SharedBlockChars chars;
    // Character boxes are optional in the serialized form. Without them the shared pointer stays
    // null, so split and chars=True are refused later.
    if (parts.chars) chars = std::make_shared<const text::BlockChars>(std::move(*parts.chars));
    return OpenedDocument{
        index::TextBlockIndex::from_parts(
            std::move(parts.blocks), std::move(chars), std::move(parts.page_rects),
            std::make_shared<const text::StyleTable>(std::move(parts.styles))),
        std::move(parts.diagnostics)};
  }();
  if (auto* error = std::get_if<index::IndexFormatError>(&restored)) {
    raise_bad_state("TextBlockIndex", error->message.c_str());
  }
  // Another thread may have initialised this instance while the lock was released, so the check
  // runs again before construction.
  check_uninitialised(self);
  auto* index = new (nb::inst_ptr<TextBlockIndex>(self))
      TextBlockIndex(std::move(std::get<OpenedDocument>(restored)));
  // Unpickling may run on a helper thread (multiprocessing unpickles results
  // on one): the index belongs to the first thread that uses it.
  index->leave_to_first_user();
  nb::inst_mark_ready(self);
  return nb::none();
}

}  // namespace

// The constructing thread becomes the owner. Block objects start empty, with one slot per block,
// and the regex result cache gets the core cache's capacity.
TextBlockIndex::TextBlockIndex(index::TextBlockIndex core, DocumentDiagnostics diagnostics)
    : owner_(std::this_thread::get_id()),
      diagnostics_(std::move(diagnostics)),
      core_(std::move(core)),
      block_objects_(core_.block_count()),
      regex_results_(index::kRegexMatchCacheCapacity) {}

// An atomic cannot be moved, so the owner's current value is loaded and copied.
TextBlockIndex::TextBlockIndex(TextBlockIndex&& other) noexcept
    : owner_(other.owner_.load()),
      diagnostics_(std::move(other.diagnostics_)),
      core_(std::move(other.core_)),
      block_objects_(std::move(other.block_objects_)),
      regex_results_(std::move(other.regex_results_)) {}

TextBlockIndex::~TextBlockIndex() {
  // A large core is destroyed without the lock, but only when this thread holds the lock;
  // otherwise, or for a small index, the members are destroyed normally.
  if (core_.block_count() < kReleaseLockBlockCount || !PyGILState_Check()) return;
  // Only the core is moved out and destroyed while unlocked. The block objects are Python
  // references and are released later, with the lock held.
  std::optional<index::TextBlockIndex> doomed(std::move(core_));
  nb::gil_scoped_release unlocked;
  doomed.reset();
}

void TextBlockIndex::check_thread() const {
  const std::thread::id self = std::this_thread::get_id();
  // Example: an index restored by unpickling has no owner. The first thread to call claims it
  // through the compare-exchange, and any other thread afterwards gets the error.
  std::thread::id owner = owner_.load(std::memory_order_acquire);
  if (owner == self) return;
  // When another thread wins the race, compare_exchange_strong writes the winner into `owner`, so
  // the check below compares against the real owner.
  if (owner == std::thread::id{} && owner_.compare_exchange_strong(owner, self)) return;
  // nanobind translates std::runtime_error into a Python RuntimeError.
  if (owner != self) throw std::runtime_error(kWrongThreadMessage);
}

// Clearing the owner lets the next check_thread, from any thread, claim the index.
void TextBlockIndex::leave_to_first_user() { owner_.store(std::thread::id{}); }

std::string TextBlockIndex::serialize() const {
  return index::serialize_index(core_, diagnostics_);
}

nb::object TextBlockIndex::block_object(size_t i) {
  // A position out of range gives an invalid object, which the callers skip.
  if (i >= block_objects_.size()) return {};
  nb::object& slot = block_objects_[i];
  // The object is built on first request and kept, so each block has one Python object for the
  // life of the index.
  if (!slot.is_valid()) {
    const text::TextBlock& block = core_.block(i);
    slot = make_text_block_object(block.text, block.rect, block.page_index, uint64_t{i},
                                  core_.block_chars(), core_.styles(), block.style);
  }
  return slot;
}

nb::object TextBlockIndex::merged_block_object(const std::vector<size_t>& match) {
  std::string text;
  geometry::Rectangle rect;
  uint64_t page_index = 0;
  uint32_t style = text::kNoStyle;
  bool any = false;
  // Example: blocks "foo" with top 10 and "bar" with top 12 merge to "foo bar" with top 10 and the
  // outer bottom, left and right of both. Page and style come from the first valid block.
  for (size_t i : match) {
    // Positions out of range are skipped; when none is valid, no object is made.
    if (i >= core_.block_count()) continue;
    const text::TextBlock& block = core_.block(i);
    if (!any) {
      rect = block.rect;
      page_index = block.page_index;
      style = block.style;
    } else {
      text += ' ';
      rect.top = geometry::min_num(rect.top, block.rect.top);
      rect.left = geometry::min_num(rect.left, block.rect.left);
      rect.bottom = geometry::max_num(rect.bottom, block.rect.bottom);
      rect.right = geometry::max_num(rect.right, block.rect.right);
    }
    text += block.text;
    any = true;
  }
  if (!any) return {};
  BlockCharSource source = NoBlockChars{};
  // With character boxes, the merged block refers to the matched block positions for its
  // characters; without them it has no characters.
  if (core_.block_chars() != nullptr) source = std::vector<uint64_t>(match.begin(), match.end());
  return make_text_block_object(std::move(text), rect, page_index, std::move(source),
                                core_.block_chars(), core_.styles(), style);
}

// A pattern's error is raised on every call, since only successful results enter the cache.
nb::list TextBlockIndex::search_regex(std::string_view pattern) {
  const std::string key(pattern);
  // Results are cached per pattern string as Python objects, so a repeated call returns the same
  // objects without querying the core.
  const std::vector<nb::object>* objects = regex_results_.find(key);
  if (objects == nullptr) {
    const bool unlock = core_.block_count() >= kReleaseLockBlockCount &&
                        core_.regex_match_cache().find(key) == nullptr;
    auto matches = run_query(unlock, [&] { return core_.search_regex_indices(pattern); });
    if (auto* error = std::get_if<index::RegexError>(&matches)) raise_invalid_pattern(*error);
    std::vector<nb::object> made;
    for (const index::RegexMatch& match : std::get<std::vector<index::RegexMatch>>(matches)) {
      // A single-block match reuses the cached block object; a match across several blocks gets a
      // new merged object, which the pattern cache then keeps.
      nb::object object =
          match.size() == 1 ? block_object(match.front()) : merged_block_object(match);
      if (object.is_valid()) made.push_back(std::move(object));
    }
    regex_results_.insert(key, std::move(made));
    // The entry is looked up again after the insert, since the cache owns the stored vector.
    objects = regex_results_.find(key);
  }
  nb::list result = nb::steal<nb::list>(PyList_New(static_cast<Py_ssize_t>(objects->size())));
  if (!result.is_valid()) throw nb::python_error();
  for (size_t i = 0; i < objects->size(); ++i) {
    // PyList_SET_ITEM steals a reference, so each stored object is copied to a new reference first
    // and the cache keeps its own.
    PyList_SET_ITEM(result.ptr(), static_cast<Py_ssize_t>(i),
                    nb::object((*objects)[i]).release().ptr());
  }
  return result;
}

void bind_text_block_index(nb::module_& m) {
  // The constructor is installed as raw init and vectorcall slots, so its arguments go through the
  // same parameter table as the methods.
  static PyType_Slot slots[] = {
      {Py_tp_init, reinterpret_cast<void*>(&IndexConstructor::init)},
      {kTypeVectorcallSlot, reinterpret_cast<void*>(&IndexConstructor::vectorcall)},
      {0, nullptr},
  };
  nb::class_<TextBlockIndex> cls(m, "TextBlockIndex", doc::kTextBlockIndex, nb::is_final(),
                                 nb::type_slots(slots));
  // The method table is static, so it lives as long as the type.
  static PyMethodDef methods[] = {
      method<&from_path>("from_path", doc::kFromPath, METH_CLASS),
      method<&open_index>("open", doc::kOpen, METH_CLASS),
      method<&search>("search", doc::kSearch),
      method<&search_regex>("search_regex", doc::kSearchRegex),
      method<&has_regex>("has_regex", doc::kHasRegex),
      method<&matches>("matches", doc::kMatches),
      method<&scoped>("scoped", doc::kScoped),
      method<&split>("split", doc::kSplit),
      method<&page_text>("page_text", doc::kPageText),
      method<&page_blocks>("page_blocks", doc::kPageBlocks),
      method<&to_page_space>("to_page_space", doc::kToPageSpace),
      method<&to_document_space>("to_document_space", doc::kToDocumentSpace),
      method<&to_arrow>("to_arrow", doc::kToArrow),
      method<&to_pandas>("to_pandas", doc::kToPandas),
      method_without_arguments<&reduce_index>("__reduce__", doc::kReduce),
      method<&setstate_index>("__setstate__", doc::kSetState),
  };
  add_methods(cls, methods);
  cls.def("__repr__", [](TextBlockIndex& self) {
    // Every property and the repr check thread ownership through owned first.
    owned(self);
    return "TextBlockIndex(blocks=" + std::to_string(self.core().block_count()) +
           ", pages=" + std::to_string(self.core().page_rects().size()) + ")";
  });

  cls.def_prop_ro(
      "text",
      [](TextBlockIndex& self) {
        owned(self);
        // Gathering the whole text of a large index runs without the lock.
        std::string text = run_query(is_large(self), [&] { return self.core().text(); });
        return utf8_to_str(text);
      },
      nb::sig(api::kTextBlockIndexTextSig), doc::kIndexText);
  cls.def_prop_ro(
      "text_blocks",
      [](TextBlockIndex& self) {
        owned(self);
        const size_t count = self.core().block_count();
        // Every block object is made here, which fills the cache for later queries.
        nb::list result = nb::steal<nb::list>(PyList_New(static_cast<Py_ssize_t>(count)));
        if (!result.is_valid()) throw nb::python_error();
        for (size_t i = 0; i < count; ++i) {
          PyList_SET_ITEM(result.ptr(), static_cast<Py_ssize_t>(i),
                          self.block_object(i).release().ptr());
        }
        return result;
      },
      nb::sig(api::kTextBlockIndexTextBlocksSig), doc::kIndexTextBlocks);
  // The copy policy returns a Python-owned Rectangle, independent of the index.
  cls.def_prop_ro(
      "doc_rect", [](TextBlockIndex& self) { return owned(self).core().doc_rect(); },
      nb::rv_policy::copy, nb::sig(api::kTextBlockIndexDocRectSig), doc::kIndexDocRect);
  cls.def_prop_ro(
      "page_rects", [](TextBlockIndex& self) { return owned(self).core().page_rects(); },
      nb::rv_policy::copy, nb::sig(api::kTextBlockIndexPageRectsSig), doc::kIndexPageRects);
  cls.def_prop_ro(
      "diagnostics",
      [](TextBlockIndex& self) { return make_diagnostics_object(owned(self).diagnostics()); },
      nb::sig(api::kTextBlockIndexDiagnosticsSig), doc::kIndexDiagnostics);
}

}  // namespace tressa::py
