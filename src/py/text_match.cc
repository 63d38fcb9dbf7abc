/*
 * Exposes a regex match on the document as the Python class TextMatch: the match text and each
 * group's text, its span, page, rectangles, characters and TextBlock objects. Group text is cut on
 * demand from the match text, using character offsets relative to the match start.
 * make_text_match_object builds instances directly around native data. Pickling goes through
 * reduce, which flattens the match into a tuple of plain values and packed character bytes, and
 * setstate, which validates that tuple and rebuilds the instance in place.
 */
#include "py/text_match.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include <nanobind/stl/string.h>
#include <nanobind/stl/vector.h>

#include "index/index_serialization.h"
#include "py/api_signatures.h"
#include "py/call_binding.h"
#include "py/docstrings.h"
#include "py/pickle_support.h"
#include "py/repr_format.h"
#include "py/value_classes.h"

namespace tressa::py {

namespace {

// The text of characters [range.begin, range.end) of the document text,
// which lie inside the match.
nb::object text_of(const index::TextMatch& m, const index::CharRange& range) {
  // Offsets count code points of the Python string, so a range becomes positions within the match
  // text by subtracting the match start and is then clamped into [0, length]: for a match starting
  // at 10 with text "hello", range [12, 14) gives "ll", and a range ending past 15 stops at the
  // string's end.
  nb::object whole = utf8_to_str(m.text);
  const Py_ssize_t length = PyUnicode_GET_LENGTH(whole.ptr());
  auto clamp = [&](size_t at) {
    const size_t offset = at > m.range.begin ? at - m.range.begin : 0;
    return static_cast<Py_ssize_t>(std::min<size_t>(offset, static_cast<size_t>(length)));
  };
  PyObject* part = PyUnicode_Substring(whole.ptr(), clamp(range.begin), clamp(range.end));
  if (part == nullptr) throw nb::python_error();
  return nb::steal(part);
}

// Group `number` of the match: its text, or None when it took no part.
nb::object group_text(const TextMatch& self, size_t number) {
  // Group 0 is the whole match; group n is stored at groups[n - 1], where an empty optional means
  // the group took no part.
  if (number == 0) return utf8_to_str(self.match.text);
  const std::optional<index::CharRange>& range = self.match.groups[number - 1];
  return range ? text_of(self.match, *range) : nb::none();
}

[[noreturn]] void raise_no_such_group() {
  PyErr_SetString(PyExc_IndexError, "no such group");
  throw nb::python_error();
}

nb::object group(PyObject* self, PyObject* const* args, size_t nargs, PyObject* kwnames) {
  const Arguments a(api::kTextMatchGroup, args, nargs, kwnames);
  const TextMatch& m = initialised_self<TextMatch>(self);
  // With no argument, the number comes from the binding's conversion of argument 0; a str is
  // looked up by name, and anything else must be an int.
  PyObject* which = a[0];
  if (which == nullptr) return group_text(m, static_cast<size_t>(a.to_int(0)));
  if (PyUnicode_Check(which)) {
    const std::string_view name = a.to_str(0);
    // Names are searched in order, so the first entry with a matching name wins; an unknown name
    // raises IndexError like a bad number.
    for (const auto& [group_name, number] : *m.names) {
      if (group_name == name) return group_text(m, number);
    }
    raise_no_such_group();
  }
  if (!PyLong_Check(which)) raise_argument_type(api::kTextMatchGroup, 0, "int or str", which);
  const long long number = PyLong_AsLongLong(which);
  // A number too large for long long sets OverflowError, which is cleared and reported as
  // IndexError, so every out-of-range number raises the same error.
  if (number == -1 && PyErr_Occurred()) {
    PyErr_Clear();
    raise_no_such_group();
  }
  // Valid numbers run from 0 to the group count inclusive because 0 means the whole match: with
  // two groups, 0, 1 and 2 are accepted and 3 raises.
  if (number < 0 || static_cast<unsigned long long>(number) > m.match.groups.size()) {
    raise_no_such_group();
  }
  return group_text(m, static_cast<size_t>(number));
}

nb::object groups(PyObject* self) {
  const TextMatch& m = initialised_self<TextMatch>(self);
  const size_t count = m.match.groups.size();
  // Only groups 1 to count appear, not group 0; PyTuple_SET_ITEM steals a reference, so release()
  // hands over each new string or None.
  nb::object tuple = nb::steal(PyTuple_New(static_cast<Py_ssize_t>(count)));
  if (!tuple.is_valid()) throw nb::python_error();
  for (size_t i = 0; i < count; ++i) {
    PyTuple_SET_ITEM(tuple.ptr(), static_cast<Py_ssize_t>(i), group_text(m, i + 1).release().ptr());
  }
  return tuple;
}

nb::list object_list(const std::vector<nb::object>& objects) {
  nb::list out = nb::steal<nb::list>(PyList_New(static_cast<Py_ssize_t>(objects.size())));
  if (!out.is_valid()) throw nb::python_error();
  for (size_t i = 0; i < objects.size(); ++i) {
    // Copying into a temporary nb::object adds a reference that PyList_SET_ITEM then takes over,
    // so the list and the vector each hold one.
    PyList_SET_ITEM(out.ptr(), static_cast<Py_ssize_t>(i), nb::object(objects[i]).release().ptr());
  }
  return out;
}

// state: (text, page index, start, end, [(start, end) or None per group],
// [(name, number)], [rect state per line], characters as bytes, [TextBlock])
nb::object reduce(PyObject* self) {
  const TextMatch& t = initialised_self<TextMatch>(self);
  const index::TextMatch& m = t.match;
  nb::list groups;
  for (const std::optional<index::CharRange>& g : m.groups) {
    groups.append(g ? nb::object(nb::make_tuple(g->begin, g->end)) : nb::none());
  }
  nb::list names;
  for (const auto& [name, number] : *t.names) names.append(nb::make_tuple(name, number));
  nb::list rects;
  for (const geometry::Rectangle& r : m.rects) rects.append(rect_state(r));
  // A match without a style table is packed against an empty one, and a match without rectangles
  // against a default rectangle, so serialize_char_boxes always receives a table and a rectangle.
  static const text::StyleTable kNoStyles;
  const std::string packed = index::serialize_char_boxes(
      m.chars, m.page_index, m.rects.empty() ? geometry::Rectangle{} : m.rects.front(),
      t.styles ? *t.styles : kNoStyles);
  nb::object packed_bytes =
      nb::steal(PyBytes_FromStringAndSize(packed.data(), static_cast<Py_ssize_t>(packed.size())));
  if (!packed_bytes.is_valid()) throw nb::python_error();
  return reduce_with_state(
      self, nb::make_tuple(utf8_to_str(m.text), m.page_index, m.range.begin, m.range.end, groups,
                           names, rects, packed_bytes, object_list(t.blocks)));
}

// A list item of a state, as a list.
nb::list list_from_state(const nb::object& item) {
  if (!PyList_Check(item.ptr())) raise_bad_state("TextMatch", "expected a list in the state");
  return nb::borrow<nb::list>(item);
}

nb::object setstate(PyObject* self, PyObject* const* args, size_t nargs, PyObject* kwnames) {
  const Arguments bound(api::kSetState, args, nargs, kwnames);
  const auto [text, page, start, end, groups, names, rects, packed, blocks] =
      state_items<nb::object, uint64_t, uint64_t, uint64_t, nb::object, nb::object, nb::object,
                  nb::object, nb::object>(bound[0], "TextMatch");
  TextMatch t;
  index::TextMatch& m = t.match;
  m.text = text_from_state(text.ptr(), "TextMatch");
  m.page_index = page;
  m.range = index::CharRange{start, end};
  // A state whose end lies before its start is refused before any group or character is read.
  if (end < start) raise_bad_state("TextMatch", "the match ends before it starts");
  for (nb::handle g : list_from_state(groups)) {
    if (g.is_none()) {
      m.groups.push_back(std::nullopt);
      continue;
    }
    const auto [b, e] = state_items<uint64_t, uint64_t>(g.ptr(), "TextMatch");
    m.groups.push_back(index::CharRange{b, e});
  }
  auto group_names = std::make_shared<GroupNames>();
  // Names are read after the groups so each number can be checked against the group count: numbers
  // 1 to groups.size() pass, while 0 and larger numbers are refused.
  for (nb::handle n : list_from_state(names)) {
    const auto [name, number] = state_items<nb::object, uint64_t>(n.ptr(), "TextMatch");
    if (number == 0 || number > m.groups.size()) raise_bad_state("TextMatch", "no such group");
    group_names->emplace_back(text_from_state(name.ptr(), "TextMatch"), number);
  }
  t.names = std::move(group_names);
  for (nb::handle r : list_from_state(rects))
    m.rects.push_back(rect_from_state(r.ptr(), "TextMatch"));
  // Characters and their style table come back together from the packed bytes; a format error
  // becomes the bad-state error carrying the decoder's message.
  auto chars = index::deserialize_char_boxes(bytes_from_state(packed.ptr(), "TextMatch"));
  if (auto* error = std::get_if<index::IndexFormatError>(&chars)) {
    raise_bad_state("TextMatch", error->message.c_str());
  }
  index::CharBoxes& boxes = std::get<index::CharBoxes>(chars);
  m.chars = std::move(boxes.chars);
  t.styles = std::make_shared<const text::StyleTable>(std::move(boxes.styles));
  for (nb::handle b : list_from_state(blocks)) {
    // Each block must be a TextBlock instance; the list holds new references to the same objects,
    // not copies.
    if (!nb::isinstance<TextBlock>(b)) raise_bad_state("TextMatch", "expected TextBlocks");
    t.blocks.push_back(nb::borrow(b));
  }
  // Every check above runs before this point, so a rejected state raises without this function
  // having touched the instance.
  restore_in_place(self, std::move(t));
  return nb::none();
}

}  // namespace

nb::object make_text_match_object(index::TextMatch match, std::shared_ptr<const GroupNames> names,
                                  std::vector<nb::object> blocks, SharedStyles styles) {
  // The type handle is looked up once and kept; the instance is allocated without running a Python
  // constructor, filled by placement new and then marked ready so Python code can use it.
  static nb::handle type = nb::type<TextMatch>();
  nb::object object = nb::inst_alloc(type);
  new (nb::inst_ptr<TextMatch>(object))
      TextMatch{std::move(match), std::move(names), std::move(blocks), std::move(styles)};
  nb::inst_mark_ready(object);
  return object;
}

void bind_text_match(nb::module_& m) {
  nb::class_<TextMatch> cls(m, "TextMatch", doc::kTextMatch, nb::is_final());
  cls.def_prop_ro(
      "text", [](const TextMatch& self) { return utf8_to_str(self.match.text); },
      nb::sig(api::kTextMatchTextSig), doc::kTextMatchText);
  cls.def_prop_ro(
      "start", [](const TextMatch& self) { return self.match.range.begin; },
      nb::sig(api::kTextMatchStartSig), doc::kTextMatchStart);
  cls.def_prop_ro(
      "end", [](const TextMatch& self) { return self.match.range.end; },
      nb::sig(api::kTextMatchEndSig), doc::kTextMatchEnd);
  cls.def_prop_ro(
      "page_index", [](const TextMatch& self) { return self.match.page_index; },
      nb::sig(api::kTextMatchPageIndexSig));
  cls.def_prop_ro(
      "rects", [](const TextMatch& self) { return self.match.rects; }, nb::rv_policy::copy,
      nb::sig(api::kTextMatchRectsSig), doc::kTextMatchRects);
  cls.def_prop_ro(
      "chars", [](const TextMatch& self) { return text_char_list(self.match.chars, self.styles); },
      nb::sig(api::kTextMatchCharsSig), doc::kTextMatchChars);
  cls.def_prop_ro(
      "blocks", [](const TextMatch& self) { return object_list(self.blocks); },
      nb::sig(api::kTextMatchBlocksSig), doc::kTextMatchBlocks);
  // The entries are static because CPython method objects keep pointers to their PyMethodDef
  // rather than copying it.
  static PyMethodDef methods[] = {
      method<&group>("group", doc::kTextMatchGroup),
      method_without_arguments<&groups>("groups", doc::kTextMatchGroups),
      method_without_arguments<&reduce>("__reduce__", doc::kReduce),
      method<&setstate>("__setstate__", doc::kSetState),
  };
  add_methods(cls, methods);
  // The repr shows the text, page and span but no groups or rectangles.
  cls.def("__repr__", [](const TextMatch& self) {
    std::string out = "TextMatch(text=";
    append_quoted(out, self.match.text);
    out += ", page_index=" + std::to_string(self.match.page_index);
    out += ", start=" + std::to_string(self.match.range.begin);
    out += ", end=" + std::to_string(self.match.range.end) + ")";
    return out;
  });
}

}  // namespace tressa::py
