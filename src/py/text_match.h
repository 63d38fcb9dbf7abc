// The Python value class TextMatch: one exact match of a pattern in an
// index's text, with its offsets, capture groups, rectangles per line,
// characters and blocks.
#ifndef TRESSA_PY_TEXT_MATCH_H_
#define TRESSA_PY_TEXT_MATCH_H_

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nanobind/nanobind.h>

#include "index/text_match.h"
#include "py/value_classes.h"

namespace tressa::py {

namespace nb = nanobind;

// The named groups of a pattern with their numbers, shared by its matches.
using GroupNames = std::vector<std::pair<std::string, size_t>>;

// The payload of a Python TextMatch.
struct TextMatch {
  index::TextMatch match;
  std::shared_ptr<const GroupNames> names;
  std::vector<nb::object> blocks;  // TextBlock objects, in page-text order
  SharedStyles styles;             // what the characters' style indices name
};

// A new Python TextMatch object.
nb::object make_text_match_object(index::TextMatch match, std::shared_ptr<const GroupNames> names,
                                  std::vector<nb::object> blocks, SharedStyles styles);

void bind_text_match(nb::module_& m);

}  // namespace tressa::py

#endif  // TRESSA_PY_TEXT_MATCH_H_
