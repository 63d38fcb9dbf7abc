/*
 * Registers the Python classes TextBlock, TextChar and DocumentDiagnostics on a nanobind module,
 * each with read-only properties, a repr, and pickling through __reduce__ and __setstate__.
 * Objects made from C++ go through new_instance, which builds the payload directly inside newly
 * allocated Python instance memory. A TextBlock reads its characters lazily from a shared store,
 * and each read of its chars property makes new TextChar objects. Pickling packs a block's
 * characters into bytes with the index's char-box serializer, and unpickling rebuilds a one-block
 * store and a style table from them. TextBlock and TextChar share style properties that look up a
 * style table held by shared pointer and give None or False when no style is found.
 */
#include "py/value_classes.h"

#include <utility>

#include <nanobind/stl/string.h>
#include <nanobind/stl/vector.h>

#include "base/utf8.h"
#include "py/api_signatures.h"
#include "py/call_binding.h"
#include "py/docstrings.h"
#include "py/geometry_classes.h"
#include "py/pickle_support.h"
#include "py/repr_format.h"

namespace tressa::py {

namespace {

using text::CharBBox;

// Builds a T in place inside a new instance of its Python class, without
// going through the type caster's lookup and copy.
template <typename T, typename... Args>
nb::object new_instance(Args&&... args) {
  // The type lookup runs once per T, on the first call, and later calls reuse the handle.
  static nb::handle type = nb::type<T>();
  nb::object object = nb::inst_alloc(type);
  new (nb::inst_ptr<T>(object)) T(std::forward<Args>(args)...);
  // Marking the instance ready only after the placement new succeeds means nanobind treats the
  // payload as live, and destroys it later, only once it is fully built.
  nb::inst_mark_ready(object);
  return object;
}

nb::object char_to_str(char32_t c) {
  // PyUnicode_FromOrdinal raises for values above 0x10FFFF, so a null return means a Python error
  // is already set, and it is rethrown as nb::python_error.
  PyObject* s = PyUnicode_FromOrdinal(static_cast<int>(base::scalar_or_replacement(c)));
  if (s == nullptr) throw nb::python_error();
  return nb::steal(s);
}

nb::object text_block_eq(nb::handle self, nb::handle other) {
  // Returning NotImplemented lets Python try the reflected comparison for other types. Equality
  // looks only at rect and text, so blocks that differ only in page index, characters or style
  // compare equal.
  if (!nb::isinstance<TextBlock>(other)) return nb::not_implemented();
  const TextBlock& a = *nb::inst_ptr<TextBlock>(self);
  const TextBlock& b = *nb::inst_ptr<TextBlock>(other);
  return nb::bool_(a.rect() == b.rect() && a.text() == b.text());
}

// New TextChar objects are built on every read, so two reads of chars give distinct lists holding
// distinct objects.
nb::list chars_list(const TextBlock& block) {
  return text_char_list(block.chars(), block.styles());
}

// A style as a state item: None, or (font_name, font_size, (r, g, b) or
// None, bold, italic).
nb::object style_state(const text::CharStyle* s) {
  if (s == nullptr) return nb::none();
  nb::object color =
      s->color ? nb::object(nb::make_tuple(s->color->r, s->color->g, s->color->b)) : nb::none();
  return nb::make_tuple(utf8_to_str(s->font_name), s->font_size, color, s->bold, s->italic);
}

// A one-style table holding the style a state item gives, and its index;
// nullptr and kNoStyle for None.
std::pair<SharedStyles, uint32_t> style_from_state(PyObject* item, const char* class_name) {
  // Every unpickled TextChar gets a fresh table of its own, so characters that shared one table
  // before pickling no longer share it afterwards.
  if (item == Py_None) return {nullptr, text::kNoStyle};
  const auto [name, size, color, bold, italic] =
      state_items<nb::object, double, nb::object, bool, bool>(item, class_name);
  // The font name is checked and converted before the style is built, so a malformed name raises
  // before any table is made.
  const std::string font_name = text_from_state(name.ptr(), class_name);
  text::StyleView style{font_name, size, std::nullopt, bold, italic};
  if (!color.is_none()) {
    const auto [r, g, b] = state_items<double, double, double>(color.ptr(), class_name);
    style.color = text::StyleColor{r, g, b};
  }
  // intern returns the style's index in the fresh table, which becomes the character's
  // style_index.
  auto table = std::make_shared<text::StyleTable>();
  const uint32_t index = table->intern(style);
  return {std::move(table), index};
}

// The nb::sig strings of the style properties of one class.
struct StyleSignatures {
  const char* font_name;
  const char* font_size;
  const char* color;
  const char* bold;
  const char* italic;
};

// The style properties of TextBlock and TextChar, which both have style().
template <class T>
void bind_style_properties(nb::class_<T>& cls, const StyleSignatures& sig) {
  cls.def_prop_ro(
      "font_name",
      [](const T& self) -> nb::object {
        const text::CharStyle* s = self.style();
        return s != nullptr ? utf8_to_str(s->font_name) : nb::none();
      },
      nb::sig(sig.font_name), doc::kFontName);
  cls.def_prop_ro(
      "font_size",
      [](const T& self) -> nb::object {
        const text::CharStyle* s = self.style();
        if (s == nullptr) return nb::none();
        // Gives None when the style is unknown, like font_name, whereas bold and italic give False
        // in that case.
        return nb::float_(s->font_size);
      },
      nb::sig(sig.font_size), doc::kFontSize);
  cls.def_prop_ro(
      "color",
      [](const T& self) -> nb::object {
        const text::CharStyle* s = self.style();
        // Gives None both when no style is found and when the style has no colour.
        if (s == nullptr || !s->color) return nb::none();
        return nb::object(nb::make_tuple(s->color->r, s->color->g, s->color->b));
      },
      nb::sig(sig.color), doc::kColor);
  cls.def_prop_ro(
      "bold",
      [](const T& self) {
        const text::CharStyle* s = self.style();
        // A missing style reads as False rather than None.
        return s != nullptr && s->bold;
      },
      nb::sig(sig.bold), doc::kBold);
  cls.def_prop_ro(
      "italic",
      [](const T& self) {
        const text::CharStyle* s = self.style();
        return s != nullptr && s->italic;
      },
      nb::sig(sig.italic), doc::kItalic);
}

}  // namespace

nb::list text_char_list(std::span<const text::CharBBox> chars, const SharedStyles& styles) {
  // PyList_New leaves every slot null. If building a TextChar throws partway, result still owns
  // the list and frees it along with the slots filled so far.
  PyObject* list = PyList_New(static_cast<Py_ssize_t>(chars.size()));
  if (list == nullptr) throw nb::python_error();
  nb::list result = nb::steal<nb::list>(list);
  for (size_t i = 0; i < chars.size(); ++i) {
    const text::CharBBox& c = chars[i];
    // All characters share the same styles pointer, and each keeps only its own index into that
    // table.
    nb::object item = new_instance<TextChar>(
        TextChar{c.ch, geometry::Rectangle{c.top, c.left, c.bottom, c.right}, styles, c.style});
    // PyList_SET_ITEM steals the reference, so ownership passes from item to the list through
    // release().
    PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), item.release().ptr());
  }
  return result;
}

nb::object utf8_to_str(std::string_view text) {
  // A null result means the decoder already set a Python error, which is rethrown.
  PyObject* s = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
  if (s == nullptr) throw nb::python_error();
  return nb::steal(s);
}

TextBlock::TextBlock(std::string text, const geometry::Rectangle& rect, uint64_t page_index,
                     BlockCharSource source, SharedBlockChars handle, SharedStyles styles,
                     uint32_t style)
    : text_(std::move(text)),
      rect_(rect),
      page_index_(page_index),
      source_(std::move(source)),
      handle_(std::move(handle)),
      styles_(std::move(styles)),
      style_(style) {}

std::span<const text::CharBBox> TextBlock::chars() const {
  // std::call_once runs the resolver once, and concurrent first callers wait until it finishes.
  // After that, chars_ is only read.
  std::call_once(chars_once_, [this] {
    // A block without a store, such as one constructed from Python, always has no characters.
    if (handle_ == nullptr) return;
    const text::BlockChars& all = *handle_;
    if (const uint64_t* one = std::get_if<uint64_t>(&source_)) {
      // An out-of-range index gives no characters rather than an error. For example, index 5 with
      // a store of 3 blocks gives an empty span.
      if (*one < all.size()) all.read(*one, chars_);
    } else if (const auto* several = std::get_if<std::vector<uint64_t>>(&source_)) {
      std::vector<text::CharBBox> list;
      for (uint64_t i : *several) {
        if (i >= all.size()) continue;
        all.read(i, list);
        chars_.insert(chars_.end(), list.begin(), list.end());
      }
    }
  });
  // The span points into chars_, so it stays valid for as long as the TextBlock does.
  return chars_;
}

nb::object make_text_block_object(std::string text, const geometry::Rectangle& rect,
                                  uint64_t page_index, BlockCharSource source,
                                  SharedBlockChars handle, SharedStyles styles, uint32_t style) {
  return new_instance<TextBlock>(std::move(text), rect, page_index, std::move(source),
                                 std::move(handle), std::move(styles), style);
}

namespace {

// Argument 0 must be a Rectangle and argument 1 a str. The page index, character source and style
// keep their defaults (page 0, no characters, kNoStyle).
void construct_text_block(PyObject* self, const Arguments& args) {
  const geometry::Rectangle& rect = args.to_instance<geometry::Rectangle>(0, "Rectangle");
  const geometry::Rectangle copy = rect;
  const std::string_view text = args.to_str(1);
  new (nb::inst_ptr<TextBlock>(self)) TextBlock(std::string(text), copy);
}

using TextBlockConstructor = Constructor<api::kTextBlock, &construct_text_block>;

// state: (text, (top, left, bottom, right), page index, characters as bytes)
nb::object text_block_reduce(PyObject* self) {
  const TextBlock& block = initialised_self<TextBlock>(self);
  const std::span<const text::CharBBox> chars = block.chars();
  // The serializer takes the table by reference, so an empty table is passed when the block has
  // none.
  static const text::StyleTable kNoStyles;
  // The bytes hold the characters, page, rect, style table and block style, and the tuple also
  // repeats the text, rect and page.
  const std::string packed = index::serialize_char_boxes(
      chars, block.page_index(), block.rect(), block.styles() ? *block.styles() : kNoStyles,
      block.style_index());
  nb::object packed_bytes =
      nb::steal(PyBytes_FromStringAndSize(packed.data(), static_cast<Py_ssize_t>(packed.size())));
  // PyBytes_FromStringAndSize returns null on failure, and stealing null leaves an invalid object,
  // which is checked here.
  if (!packed_bytes.is_valid()) throw nb::python_error();
  return reduce_with_state(self, nb::make_tuple(utf8_to_str(block.text()), rect_state(block.rect()),
                                                block.page_index(), packed_bytes));
}

nb::object text_block_setstate(PyObject* self, PyObject* const* args, size_t nargs,
                               PyObject* kwnames) {
  const Arguments bound(api::kSetState, args, nargs, kwnames);
  const auto [text, rect, page, packed] =
      state_items<nb::object, nb::object, uint64_t, nb::object>(bound[0], "TextBlock");
  // Deserializing yields either an IndexFormatError, whose message is raised as a bad-state error,
  // or the decoded boxes.
  auto chars = index::deserialize_char_boxes(bytes_from_state(packed.ptr(), "TextBlock"));
  if (auto* error = std::get_if<index::IndexFormatError>(&chars)) {
    raise_bad_state("TextBlock", error->message.c_str());
  }
  index::CharBoxes& boxes = std::get<index::CharBoxes>(chars);
  BlockCharSource source = NoBlockChars{};
  SharedBlockChars handle;
  // Only a non-empty character list gets a store. It holds one block read through index 0, so
  // chars() returns exactly the unpickled characters, and an empty list keeps NoBlockChars with a
  // null handle.
  if (!boxes.chars.empty()) {
    source = uint64_t{0};
    text::BlockChars one;
    one.push_back(boxes.chars);
    handle = std::make_shared<const text::BlockChars>(std::move(one));
  }
  // An empty style table stays null, so style() returns nullptr.
  SharedStyles styles;
  if (!boxes.styles.empty())
    styles = std::make_shared<const text::StyleTable>(std::move(boxes.styles));
  // This runs only after the whole state has been parsed, so malformed state raises before the
  // payload memory is touched.
  check_uninitialised(self);
  new (nb::inst_ptr<TextBlock>(self))
      TextBlock(text_from_state(text.ptr(), "TextBlock"), rect_from_state(rect.ptr(), "TextBlock"),
                page, std::move(source), std::move(handle), std::move(styles), boxes.block_style);
  nb::inst_mark_ready(self);
  return nb::none();
}

}  // namespace

void bind_text_block(nb::module_& m) {
  // Construction from Python goes through TextBlockConstructor, which parses the arguments against
  // api::kTextBlock and calls construct_text_block.
  static PyType_Slot slots[] = {
      {Py_tp_init, reinterpret_cast<void*>(&TextBlockConstructor::init)},
      {kTypeVectorcallSlot, reinterpret_cast<void*>(&TextBlockConstructor::vectorcall)},
      {0, nullptr},
  };
  nb::class_<TextBlock> cls(m, "TextBlock", doc::kTextBlock, nb::type_slots(slots));
  cls.def_prop_ro(
      "text", [](const TextBlock& self) { return utf8_to_str(self.text()); },
      nb::sig(api::kTextBlockTextSig));
  cls.def_prop_ro(
      "rect", [](const TextBlock& self) { return self.rect(); }, nb::sig(api::kTextBlockRectSig));
  cls.def_prop_ro("page_index", &TextBlock::page_index, nb::sig(api::kTextBlockPageIndexSig));
  cls.def_prop_ro("chars", &chars_list, nb::sig(api::kTextBlockCharsSig));
  bind_style_properties(cls, StyleSignatures{api::kTextBlockFontNameSig, api::kTextBlockFontSizeSig,
                                             api::kTextBlockColorSig, api::kTextBlockBoldSig,
                                             api::kTextBlockItalicSig});
  static PyMethodDef methods[] = {
      method_without_arguments<&text_block_reduce>("__reduce__", doc::kReduce),
      method<&text_block_setstate>("__setstate__", doc::kSetState),
  };
  add_methods(cls, methods);
  // The repr shows only the quoted text.
  cls.def("__repr__", [](const TextBlock& self) {
    std::string out = "TextBlock(";
    append_quoted(out, self.text());
    out += ')';
    return out;
  });
  cls.def("__eq__", &text_block_eq, nb::sig(api::kTextBlockEqSig));
  cls.def("__ne__", &negated_eq, nb::sig(api::kTextBlockNeSig));
  // Setting __hash__ to None makes instances unhashable, which matches their value-based __eq__.
  cls.attr("__hash__") = nb::none();
}

void bind_text_char(nb::module_& m) {
  nb::class_<TextChar> cls(m, "TextChar", doc::kTextChar);
  cls.def_prop_ro(
      "ch", [](const TextChar& self) { return char_to_str(self.ch); },
      nb::sig(api::kTextCharChSig));
  cls.def_prop_ro(
      "rect", [](const TextChar& self) { return self.rect; }, nb::sig(api::kTextCharRectSig));
  bind_style_properties(
      cls, StyleSignatures{api::kTextCharFontNameSig, api::kTextCharFontSizeSig,
                           api::kTextCharColorSig, api::kTextCharBoldSig, api::kTextCharItalicSig});
  // state: (ch, (top, left, bottom, right), style state)
  static PyMethodDef methods[] = {
      method_without_arguments<[](PyObject* self) {
        const TextChar& c = initialised_self<TextChar>(self);
        return reduce_with_state(
            self, nb::make_tuple(char_to_str(c.ch), rect_state(c.rect), style_state(c.style())));
      }>("__reduce__", doc::kReduce),
      method<[](PyObject* self, PyObject* const* args, size_t nargs, PyObject* kwnames) {
        const Arguments bound(api::kSetState, args, nargs, kwnames);
        const auto [ch, rect, style] =
            state_items<nb::object, nb::object, nb::object>(bound[0], "TextChar");
        // The state must hold a str of exactly one code point, so for example "ab", "" or 5 is
        // rejected.
        if (!PyUnicode_Check(ch.ptr()) || PyUnicode_GET_LENGTH(ch.ptr()) != 1) {
          raise_bad_state("TextChar", "expected one character in the state");
        }
        // The code point goes through the same scalar_or_replacement as char_to_str before it is
        // stored.
        const char32_t c = static_cast<char32_t>(PyUnicode_READ_CHAR(ch.ptr(), 0));
        auto [styles, index] = style_from_state(style.ptr(), "TextChar");
        restore_in_place(
            self, TextChar{base::scalar_or_replacement(c), rect_from_state(rect.ptr(), "TextChar"),
                           std::move(styles), index});
        return nb::none();
      }>("__setstate__", doc::kSetState),
  };
  add_methods(cls, methods);
  // The repr leaves out the style.
  cls.def("__repr__", [](const TextChar& self) {
    std::string utf8;
    base::append_utf8(utf8, self.ch);
    std::string out = "TextChar(ch=";
    append_quoted(out, utf8);
    out += ", rect=";
    append_rectangle(out, self.rect);
    out += ')';
    return out;
  });
}

nb::object make_diagnostics_object(const DocumentDiagnostics& diagnostics) {
  return new_instance<DocumentDiagnostics>(diagnostics);
}

void bind_document_diagnostics(nb::module_& m) {
  nb::class_<DocumentDiagnostics> cls(m, "DocumentDiagnostics", doc::kDocumentDiagnostics);
  // The flags are exposed as plain read-only fields. large_image_pages goes through a getter that
  // returns a new list on each read, so changing that list does not change the object.
  cls.def_ro("large_image_presence", &DocumentDiagnostics::large_image_presence,
             nb::sig(api::kDocumentDiagnosticsLargeImagePresenceSig));
  cls.def_prop_ro(
      "large_image_pages", [](const DocumentDiagnostics& self) { return self.large_image_pages; },
      nb::sig(api::kDocumentDiagnosticsLargeImagePagesSig));
  cls.def_ro("obfuscated_text_present", &DocumentDiagnostics::obfuscated_text_present,
             nb::sig(api::kDocumentDiagnosticsObfuscatedTextPresentSig));
  // state: ([page, ...], large_image_presence, obfuscated_text_present)
  static PyMethodDef methods[] = {
      method_without_arguments<[](PyObject* self) {
        const DocumentDiagnostics& d = initialised_self<DocumentDiagnostics>(self);
        nb::list pages;
        for (uint64_t page : d.large_image_pages) pages.append(page);
        return reduce_with_state(
            self, nb::make_tuple(pages, d.large_image_presence, d.obfuscated_text_present));
      }>("__reduce__", doc::kReduce),
      method<[](PyObject* self, PyObject* const* args, size_t nargs, PyObject* kwnames) {
        const Arguments bound(api::kSetState, args, nargs, kwnames);
        const auto [pages, presence, obfuscated] =
            state_items<nb::object, bool, bool>(bound[0], "DocumentDiagnostics");
        // Only a list is accepted, not a tuple. Each element must convert to uint64_t.
        if (!PyList_Check(pages.ptr())) raise_bad_state("DocumentDiagnostics", "expected a list");
        DocumentDiagnostics d;
        d.large_image_presence = presence;
        d.obfuscated_text_present = obfuscated;
        for (nb::handle page : nb::borrow<nb::list>(pages)) {
          d.large_image_pages.push_back(state_item<uint64_t>(page.ptr(), "DocumentDiagnostics"));
        }
        restore_in_place(self, std::move(d));
        return nb::none();
      }>("__setstate__", doc::kSetState),
  };
  add_methods(cls, methods);
  cls.def("__repr__", [](const DocumentDiagnostics& self) {
    std::string out = "DocumentDiagnostics(large_image_presence=";
    // The repr writes lowercase true and false, not Python's True and False.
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
