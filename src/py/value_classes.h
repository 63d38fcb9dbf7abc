// The Python value classes TextBlock, TextChar and DocumentDiagnostics: their
// payloads, their registration, and the fast construction of TextBlock
// objects used by the index.
#ifndef TRESSA_PY_VALUE_CLASSES_H_
#define TRESSA_PY_VALUE_CLASSES_H_

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nanobind/nanobind.h>

#include "geometry/geometry.h"
#include "index/index_serialization.h"
#include "text/block_chars.h"
#include "text/text_block.h"

namespace tressa::py {

namespace nb = nanobind;

// The document's character boxes, one run per block, shared read-only by an
// index, the indexes derived from it and the TextBlock objects.
using SharedBlockChars = std::shared_ptr<const text::BlockChars>;
// The style table that blocks' and characters' style indices name.
using SharedStyles = std::shared_ptr<const text::StyleTable>;

// Where a TextBlock's character boxes come from: nowhere, one block, or
// several blocks in the given order.
struct NoBlockChars {};
using BlockCharSource = std::variant<NoBlockChars, uint64_t, std::vector<uint64_t>>;

// The payload of a Python TextBlock. The character boxes are resolved on the
// first read of `chars`, at most once even under concurrent first reads.
class TextBlock {
 public:
  TextBlock(std::string text, const geometry::Rectangle& rect, uint64_t page_index = 0,
            BlockCharSource source = NoBlockChars{}, SharedBlockChars handle = nullptr,
            SharedStyles styles = nullptr, uint32_t style = text::kNoStyle);
  TextBlock(const TextBlock&) = delete;
  TextBlock& operator=(const TextBlock&) = delete;

  const std::string& text() const { return text_; }
  const geometry::Rectangle& rect() const { return rect_; }
  uint64_t page_index() const { return page_index_; }
  std::span<const text::CharBBox> chars() const;
  const SharedStyles& styles() const { return styles_; }
  uint32_t style_index() const { return style_; }
  // The block's style (its first character's); nullptr when unknown.
  const text::CharStyle* style() const { return styles_ ? styles_->find(style_) : nullptr; }

 private:
  std::string text_;
  geometry::Rectangle rect_;
  uint64_t page_index_;
  BlockCharSource source_;
  SharedBlockChars handle_;
  SharedStyles styles_;
  uint32_t style_;
  mutable std::once_flag chars_once_;
  mutable std::vector<text::CharBBox> chars_;  // read from the shared store
};

struct TextChar {
  char32_t ch = 0;
  geometry::Rectangle rect;
  SharedStyles styles;
  uint32_t style_index = text::kNoStyle;

  const text::CharStyle* style() const { return styles ? styles->find(style_index) : nullptr; }
};

using DocumentDiagnostics = index::DocumentDiagnostics;

// A new Python DocumentDiagnostics object holding a copy of `diagnostics`.
nb::object make_diagnostics_object(const DocumentDiagnostics& diagnostics);

// A new list of new TextChar objects for the boxes, their style indices
// naming `styles`.
nb::list text_char_list(std::span<const text::CharBBox> chars, const SharedStyles& styles);

// A str from UTF-8 text; a malformed sequence reads as U+FFFD.
nb::object utf8_to_str(std::string_view text);

// A new Python TextBlock object built in place.
nb::object make_text_block_object(std::string text, const geometry::Rectangle& rect,
                                  uint64_t page_index, BlockCharSource source,
                                  SharedBlockChars handle, SharedStyles styles, uint32_t style);

void bind_text_block(nb::module_& m);
void bind_text_char(nb::module_& m);
void bind_document_diagnostics(nb::module_& m);

}  // namespace tressa::py

#endif  // TRESSA_PY_VALUE_CLASSES_H_
