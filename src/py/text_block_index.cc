#include "py/text_block_index.h"

#include <stdexcept>
#include <string_view>
#include <utility>
#include <variant>

#include <nanobind/stl/optional.h>
#include <nanobind/stl/string.h>
#include <nanobind/stl/vector.h>

#include "parser/parser.h"
#include "py/source_args.h"
#include "geometry/geometry.h"

namespace tressa::py {

namespace nb = nanobind;

namespace {

constexpr const char* kWrongThreadMessage =
    "tressa::py::TextBlockIndex is bound to the thread that created it and cannot be used "
    "from another thread";

template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};

nb::object new_index_object(TextBlockIndex&& payload) {
  static nb::handle type = nb::type<TextBlockIndex>();
  nb::object object = nb::inst_alloc(type);
  new (nb::inst_ptr<TextBlockIndex>(object)) TextBlockIndex(std::move(payload));
  nb::inst_mark_ready(object);
  return object;
}

[[noreturn]] void raise_invalid_pattern(const index::RegexError& error) {
  throw nb::value_error(("invalid regex pattern: " + error.message).c_str());
}

// Parses, raising the Python exception for an encryption error.
parser::PdfDoc parse_or_raise(parser::Parser parser, const std::optional<std::string>& password) {
  std::optional<std::string_view> password_view;
  if (password) password_view = *password;
  parser::ParseResult parsed = std::move(parser).parse_with_password(password_view);
  if (auto* error = std::get_if<parser::ParseError>(&parsed)) parse_error_to_py(*error);
  return std::move(std::get<parser::PdfDoc>(parsed));
}

TextBlockIndex parse_and_index(std::string_view bytes, const std::optional<std::string>& password,
                               extract::ParallelMode mode) {
  return TextBlockIndex::from_doc(parse_or_raise(parser::Parser(bytes), password), mode);
}

// Opens the document that `source` names or holds.
TextBlockIndex open_source(DocumentSource source, const std::optional<std::string>& password,
                           extract::ParallelMode mode) {
  return std::visit(Overloaded{
                        [&](const BorrowedBytes& borrowed) {
                          return parse_and_index(borrowed.bytes, password, mode);
                        },
                        [&](OwnedBytes& owned) {
                          parser::PdfDoc doc;
                          {
                            // The copy is released as soon as parsing ends.
                            const std::string bytes = std::move(owned.bytes);
                            doc = parse_or_raise(parser::Parser(bytes), password);
                          }
                          return TextBlockIndex::from_doc(std::move(doc), mode);
                        },
                        [&](const FilePath& path) {
                          auto lexer = tokenizer::Lexer::from_file(path.fs_path);
                          if (auto* error = std::get_if<std::error_code>(&lexer)) {
                            raise_read_failure(path, error->value());
                          }
                          return TextBlockIndex::from_lexer(
                              std::move(std::get<tokenizer::Lexer>(lexer)), password, mode);
                        },
                    },
                    source);
}

TextBlockIndex& owned(TextBlockIndex& self) {
  self.check_thread();
  return self;
}

nb::object derived_index(TextBlockIndex& parent, index::TextBlockIndex core) {
  return new_index_object(TextBlockIndex(std::move(core), parent.diagnostics()));
}

}  // namespace

void parse_error_to_py(const parser::ParseError& error) {
  std::visit(Overloaded{
                 [](const parser::InvalidPassword&) {
                   throw nb::value_error("invalid password for encrypted PDF");
                 },
                 [](const parser::UnsupportedEncryption& e) {
                   throw std::runtime_error("unsupported PDF encryption: " + e.message);
                 },
                 [](const parser::MalformedEncryption& e) {
                   throw nb::value_error(("malformed encrypted PDF: " + e.message).c_str());
                 },
             },
             error);
  throw std::logic_error("unreachable");
}

TextBlockIndex::TextBlockIndex(index::TextBlockIndex core, DocumentDiagnostics diagnostics)
    : owner_(std::this_thread::get_id()),
      diagnostics_(std::move(diagnostics)),
      core_(std::move(core)),
      block_objects_(core_.block_count()) {}

TextBlockIndex TextBlockIndex::from_lexer(tokenizer::Lexer lexer,
                                          const std::optional<std::string>& password,
                                          extract::ParallelMode mode) {
  return from_doc(parse_or_raise(parser::Parser(std::move(lexer)), password), mode);
}

TextBlockIndex TextBlockIndex::from_doc(parser::PdfDoc doc, extract::ParallelMode mode) {
  extract::ExtractTextOptions options;
  options.collect_chars = true;
  options.page_rects = true;
  options.diagnostics = true;
  options.parallel_mode = mode;
  extract::ExtractTextResult result = extract::extract_text(doc, options);
  doc = parser::PdfDoc{};  // only the extraction results live on

  DocumentDiagnostics diagnostics;
  diagnostics.large_image_pages =
      std::move(result.large_image_pages).value_or(std::vector<uint64_t>{});
  diagnostics.large_image_presence = result.large_image_presence;
  diagnostics.obfuscated_text_present = result.obfuscated_text_present;
  text::BlockChars chars = std::move(result.chars).value_or(text::BlockChars{});
  if (chars.size() != result.blocks.size()) chars.resize(result.blocks.size());
  auto core = index::TextBlockIndex::new_with_chars_and_page_rects(
      std::move(result.blocks), std::move(chars),
      std::move(result.page_rects).value_or(std::vector<geometry::Rectangle>{}));
  return TextBlockIndex(std::move(core), std::move(diagnostics));
}

void TextBlockIndex::check_thread() const {
  if (std::this_thread::get_id() != owner_) throw std::runtime_error(kWrongThreadMessage);
}

nb::object TextBlockIndex::block_object(size_t i) {
  if (i >= block_objects_.size()) return {};
  nb::object& slot = block_objects_[i];
  if (!slot.is_valid()) {
    const text::TextBlock& block = core_.block(i);
    slot = make_text_block_object(block.text, block.rect, block.page_index, uint64_t{i},
                                  core_.block_chars());
  }
  return slot;
}

nb::object TextBlockIndex::merged_block_object(const std::vector<size_t>& match) {
  std::string text;
  geometry::Rectangle rect;
  uint64_t page_index = 0;
  bool any = false;
  for (size_t i : match) {
    if (i >= core_.block_count()) continue;
    const text::TextBlock& block = core_.block(i);
    if (!any) {
      rect = block.rect;
      page_index = block.page_index;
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
  if (core_.block_chars() != nullptr) source = std::vector<uint64_t>(match.begin(), match.end());
  return make_text_block_object(std::move(text), rect, page_index, std::move(source),
                                core_.block_chars());
}

nb::list TextBlockIndex::search_regex(const std::string& pattern) {
  auto cached = regex_results_.find(pattern);
  if (cached == regex_results_.end()) {
    auto matches = core_.search_regex_indices(pattern);
    if (auto* error = std::get_if<index::RegexError>(&matches)) raise_invalid_pattern(*error);
    std::vector<nb::object> objects;
    for (const index::RegexMatch& match : std::get<std::vector<index::RegexMatch>>(matches)) {
      nb::object object =
          match.size() == 1 ? block_object(match.front()) : merged_block_object(match);
      if (object.is_valid()) objects.push_back(std::move(object));
    }
    cached = regex_results_.emplace(pattern, std::move(objects)).first;
  }
  nb::list result;
  for (const nb::object& object : cached->second) result.append(object);
  return result;
}

void bind_text_block_index(nb::module_& m) {
  nb::class_<TextBlockIndex> cls(m, "TextBlockIndex",
                                 "TextBlockIndex(obj, password=None, concurrency=\"on\")\n--\n\n",
                                 nb::is_final());
  cls.def(
      "__init__",
      [](TextBlockIndex* self, nb::handle obj, nb::handle password,
         const std::string& concurrency) {
        std::optional<std::string> password_bytes = extract_password_bytes(password);
        extract::ParallelMode mode = map_concurrency_to_parallel_mode(concurrency);
        DocumentSource source = resolve_document_source(obj);
        new (self) TextBlockIndex(open_source(std::move(source), password_bytes, mode));
      },
      nb::arg("obj").none(), nb::arg("password") = nb::none(), nb::arg("concurrency") = "on",
      nb::sig("def __init__(self, obj: bytes | bytearray | memoryview | "
              "collections.abc.Sequence[int] | str | os.PathLike[str], "
              "password: str | bytes | bytearray | None = None, concurrency: str = 'on') "
              "-> None"));
  // A class method: the bound function receives the class first.
  nb::object from_path = nb::cpp_function(
      [](nb::handle, nb::str path, nb::handle password, const std::string& concurrency) {
        std::optional<std::string> password_bytes = extract_password_bytes(password);
        extract::ParallelMode mode = map_concurrency_to_parallel_mode(concurrency);
        return new_index_object(open_source(file_path_from_str(path), password_bytes, mode));
      },
      nb::scope(cls), nb::name("from_path"), nb::arg("cls"), nb::arg("path"),
      nb::arg("password") = nb::none(), nb::arg("concurrency") = "on",
      nb::sig("def from_path(cls, path: str, password: str | bytes | bytearray | None = None, "
              "concurrency: str = 'on') -> TextBlockIndex"));
  cls.attr("from_path") = nb::steal(PyClassMethod_New(from_path.ptr()));
  cls.def("__repr__", [](TextBlockIndex& self) {
    owned(self);
    return "TextBlockIndex(blocks=" + std::to_string(self.core().block_count()) +
           ", pages=" + std::to_string(self.core().page_rects().size()) + ")";
  });

  cls.def(
      "search",
      [](TextBlockIndex& self, const geometry::Rectangle& rect, double overlap) {
        owned(self);
        const geometry::Rectangle query = rect;
        const std::vector<size_t> hits = self.core().search_indices(query, overlap);
        nb::list result;
        for (size_t i : hits) {
          if (nb::object block = self.block_object(i); block.is_valid()) result.append(block);
        }
        return result;
      },
      nb::arg("rect"), nb::arg("overlap"),
      nb::sig("def search(self, rect: Rectangle, overlap: float) -> list[TextBlock]"));
  cls.def(
      "search_regex",
      [](TextBlockIndex& self, const std::string& pattern) {
        return owned(self).search_regex(pattern);
      },
      nb::arg("pattern"), nb::sig("def search_regex(self, pattern: str) -> list[TextBlock]"));
  cls.def(
      "has_regex",
      [](TextBlockIndex& self, const std::string& pattern) {
        auto found = owned(self).core().search_regex_exists(pattern);
        if (auto* error = std::get_if<index::RegexError>(&found)) raise_invalid_pattern(*error);
        return std::get<bool>(found);
      },
      nb::arg("pattern"), nb::sig("def has_regex(self, pattern: str) -> bool"));
  cls.def(
      "scoped",
      [](TextBlockIndex& self, const geometry::Rectangle& rect, double overlap, double merge_threshold,
         bool normalize, bool no_numeric_pair_merge, bool no_date_pair_merge) {
        owned(self);
        const geometry::Rectangle query = rect;
        index::ScopedOptions options{overlap, merge_threshold, normalize, no_numeric_pair_merge,
                                     no_date_pair_merge};
        return derived_index(self, self.core().scoped(query, options));
      },
      nb::arg("rect"), nb::arg("overlap") = 0.0, nb::arg("merge_threshold") = 0.0,
      nb::arg("normalize") = false, nb::arg("no_numeric_pair_merge") = false,
      nb::arg("no_date_pair_merge") = false,
      nb::sig("def scoped(self, rect: Rectangle, overlap: float = 0.0, "
              "merge_threshold: float = 0.0, normalize: bool = False, "
              "no_numeric_pair_merge: bool = False, no_date_pair_merge: bool = False) "
              "-> TextBlockIndex"));
  cls.def(
      "split",
      [](TextBlockIndex& self, const std::string& pattern,
         std::optional<geometry::Rectangle> boundaries) {
        owned(self);
        auto result = self.core().split(pattern, boundaries);
        if (auto* error = std::get_if<index::RegexError>(&result)) raise_invalid_pattern(*error);
        if (std::holds_alternative<index::MissingCharBoxes>(result)) {
          throw nb::value_error("split requires per-block character bounding boxes");
        }
        return derived_index(self, std::move(std::get<index::TextBlockIndex>(result)));
      },
      nb::arg("pattern"), nb::arg("boundaries") = nb::none(),
      nb::sig("def split(self, pattern: str, boundaries: Rectangle | None = None) "
              "-> TextBlockIndex"));

  cls.def_prop_ro(
      "text", [](TextBlockIndex& self) { return utf8_to_str(owned(self).core().text()); },
      nb::sig("def text(self) -> str"));
  cls.def_prop_ro(
      "text_blocks",
      [](TextBlockIndex& self) {
        owned(self);
        const size_t count = self.core().block_count();
        nb::list result = nb::steal<nb::list>(PyList_New(static_cast<Py_ssize_t>(count)));
        if (!result.is_valid()) throw nb::python_error();
        for (size_t i = 0; i < count; ++i) {
          PyList_SET_ITEM(result.ptr(), static_cast<Py_ssize_t>(i),
                          self.block_object(i).release().ptr());
        }
        return result;
      },
      nb::sig("def text_blocks(self) -> list[TextBlock]"));
  cls.def_prop_ro(
      "doc_rect", [](TextBlockIndex& self) { return owned(self).core().doc_rect(); },
      nb::rv_policy::copy, nb::sig("def doc_rect(self) -> Rectangle"));
  cls.def_prop_ro(
      "page_rects", [](TextBlockIndex& self) { return owned(self).core().page_rects(); },
      nb::rv_policy::copy, nb::sig("def page_rects(self) -> list[Rectangle]"));
  cls.def_prop_ro(
      "diagnostics", [](TextBlockIndex& self) { return owned(self).diagnostics(); },
      nb::rv_policy::copy, nb::sig("def diagnostics(self) -> DocumentDiagnostics"));
}

}  // namespace tressa::py
