#include "py/value_classes.h"

#include <utility>

#include <nanobind/stl/string.h>
#include <nanobind/stl/vector.h>
#include <unicode/utf8.h>

#include "py/geometry_classes.h"
#include "py/repr_format.h"

namespace tressa::py {

namespace {

using text::CharBBox;

// Builds a T in place inside a new instance of its Python class, without
// going through the type caster's lookup and copy.
template <typename T, typename... Args>
nb::object new_instance(Args&&... args) {
  static nb::handle type = nb::type<T>();
  nb::object object = nb::inst_alloc(type);
  new (nb::inst_ptr<T>(object)) T(std::forward<Args>(args)...);
  nb::inst_mark_ready(object);
  return object;
}

// Characters outside the Unicode scalar values cannot come from extraction;
// should one appear it reads as U+FFFD rather than failing.
char32_t scalar_or_replacement(char32_t c) {
  return (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) ? 0xFFFD : c;
}

nb::object char_to_str(char32_t c) {
  PyObject* s = PyUnicode_FromOrdinal(static_cast<int>(scalar_or_replacement(c)));
  if (s == nullptr) throw nb::python_error();
  return nb::steal(s);
}

nb::object text_block_eq(nb::handle self, nb::handle other) {
  if (!nb::isinstance<TextBlock>(other)) return nb::not_implemented();
  const TextBlock& a = *nb::inst_ptr<TextBlock>(self);
  const TextBlock& b = *nb::inst_ptr<TextBlock>(other);
  return nb::bool_(a.rect() == b.rect() && a.text() == b.text());
}

nb::list chars_list(const TextBlock& block) {
  const std::span<const text::CharBBox> chars = block.chars();
  PyObject* list = PyList_New(static_cast<Py_ssize_t>(chars.size()));
  if (list == nullptr) throw nb::python_error();
  nb::list result = nb::steal<nb::list>(list);
  for (size_t i = 0; i < chars.size(); ++i) {
    const text::CharBBox& c = chars[i];
    nb::object item =
        new_instance<TextChar>(TextChar{c.ch, geometry::Rectangle{c.top, c.left, c.bottom, c.right}});
    PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), item.release().ptr());
  }
  return result;
}

}  // namespace

nb::object utf8_to_str(std::string_view text) {
  PyObject* s = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
  if (s == nullptr) throw nb::python_error();
  return nb::steal(s);
}

TextBlock::TextBlock(std::string text, const geometry::Rectangle& rect, uint64_t page_index,
                     BlockCharSource source, SharedBlockChars handle)
    : text_(std::move(text)),
      rect_(rect),
      page_index_(page_index),
      source_(std::move(source)),
      handle_(std::move(handle)) {}

std::span<const text::CharBBox> TextBlock::chars() const {
  std::call_once(chars_once_, [this] {
    if (handle_ == nullptr) return;
    const text::BlockChars& all = *handle_;
    if (const uint64_t* one = std::get_if<uint64_t>(&source_)) {
      // The shared lists never change, so a single block reads its own.
      if (*one < all.size()) chars_ = all[*one];
    } else if (const auto* several = std::get_if<std::vector<uint64_t>>(&source_)) {
      for (uint64_t i : *several) {
        if (i < all.size()) merged_chars_.insert(merged_chars_.end(), all[i].begin(), all[i].end());
      }
      chars_ = merged_chars_;
    }
  });
  return chars_;
}

nb::object make_text_block_object(std::string text, const geometry::Rectangle& rect,
                                  uint64_t page_index, BlockCharSource source,
                                  SharedBlockChars handle) {
  return new_instance<TextBlock>(std::move(text), rect, page_index, std::move(source),
                                 std::move(handle));
}

void bind_text_block(nb::module_& m) {
  nb::class_<TextBlock> cls(m, "TextBlock", "TextBlock(rect, text)\n--\n\n");
  cls.def(
      "__init__",
      [](TextBlock* self, const geometry::Rectangle& rect, std::string text) {
        new (self) TextBlock(std::move(text), rect);
      },
      nb::arg("rect"), nb::arg("text"),
      nb::sig("def __init__(self, rect: Rectangle, text: str) -> None"));
  cls.def_prop_ro(
      "text", [](const TextBlock& self) { return utf8_to_str(self.text()); },
      nb::sig("def text(self) -> str"));
  cls.def_prop_ro(
      "rect", [](const TextBlock& self) { return self.rect(); },
      nb::sig("def rect(self) -> Rectangle"));
  cls.def_prop_ro("page_index", &TextBlock::page_index, nb::sig("def page_index(self) -> int"));
  cls.def_prop_ro("chars", &chars_list, nb::sig("def chars(self) -> list[TextChar]"));
  cls.def("__repr__", [](const TextBlock& self) {
    std::string out = "TextBlock(";
    append_quoted(out, self.text());
    out += ')';
    return out;
  });
  cls.def("__eq__", &text_block_eq, nb::sig("def __eq__(self, other: object) -> bool"));
  cls.def("__ne__", &negated_eq, nb::sig("def __ne__(self, other: object) -> bool"));
  cls.attr("__hash__") = nb::none();
}

void bind_text_char(nb::module_& m) {
  nb::class_<TextChar> cls(m, "TextChar");
  cls.def_prop_ro(
      "ch", [](const TextChar& self) { return char_to_str(self.ch); },
      nb::sig("def ch(self) -> str"));
  cls.def_prop_ro(
      "rect", [](const TextChar& self) { return self.rect; },
      nb::sig("def rect(self) -> Rectangle"));
  cls.def("__repr__", [](const TextChar& self) {
    char utf8[4];
    int32_t length = 0;
    U8_APPEND_UNSAFE(utf8, length, scalar_or_replacement(self.ch));
    std::string out = "TextChar(ch=";
    append_quoted(out, std::string_view(utf8, static_cast<size_t>(length)));
    out += ", rect=";
    append_rectangle(out, self.rect);
    out += ')';
    return out;
  });
}

void bind_document_diagnostics(nb::module_& m) {
  nb::class_<DocumentDiagnostics> cls(m, "DocumentDiagnostics");
  cls.def_ro("large_image_presence", &DocumentDiagnostics::large_image_presence);
  cls.def_prop_ro(
      "large_image_pages", [](const DocumentDiagnostics& self) { return self.large_image_pages; },
      nb::sig("def large_image_pages(self) -> list[int]"));
  cls.def_ro("obfuscated_text_present", &DocumentDiagnostics::obfuscated_text_present);
  cls.def("__repr__", [](const DocumentDiagnostics& self) {
    std::string out = "DocumentDiagnostics(large_image_presence=";
    out += self.large_image_presence ? "true" : "false";
    out += ", large_image_pages=[";
    for (size_t i = 0; i < self.large_image_pages.size(); ++i) {
      if (i > 0) out += ", ";
      out += std::to_string(self.large_image_pages[i]);
    }
    out += "], obfuscated_text_present=";
    out += self.obfuscated_text_present ? "true" : "false";
    out += ')';
    return out;
  });
}

}  // namespace tressa::py
