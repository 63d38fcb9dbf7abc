// The binary form of an index's content (blocks, character boxes, the style
// table, page rectangles and document diagnostics), used to ship an index between
// threads, processes and machines without the source PDF. The writer is
// exact (floats keep their bits); the reader checks everything against the
// input's size before it allocates, never crashes and refuses a foreign,
// damaged or other-version input with an error value.
//
// Layout (little-endian; "varint" is LEB128), version 2:
//   "TRESSAIX"  u32 version  u32 flags (bit 0: character boxes present)
//   u64 page count, then per page f64 top, left, bottom, right
//   u8 large-image presence, u8 obfuscated text, u64 count, u64 page indices
//   the style table: u64 count, then per style varint name bytes, the
//       UTF-8 name, f64 size, u8 flags (1: colour present, 2: bold,
//       4: italic), [f64 red, green, blue]
//   u64 block count, then per block: u8 flags (1: top, 2: bottom, 8: page as
//       the block before, which are then left out; bits 4-5: the block's
//       direction), [u64 page], [f64 top],
//       f64 left, [f64 bottom], f64 right, varint text bytes, varint
//       character count (0 without character boxes), varint style (its
//       index + 1; 0: unknown)
//   the blocks' UTF-8 texts, one after the other
//   per character of each block: u8 flags (1: top, 2: bottom of the block,
//       4: left = the right of the character before, or the block's left,
//       8: the block's page, 16: the style of the character before, or the
//       block's), varint code point, [f64 top], [f64 left],
//       [f64 bottom], f64 right, [u64 page], [varint style + 1]
//   u32 CRC-32 of everything before it
// A character list on its own ("TRESSACB") has the same header, u64 count,
// u64 page and the block's rectangle as reference, the style table of the
// styles it uses, varint the block's style + 1, the characters, and the
// CRC. Floats keep their bits; "same" means the same bits. Style indices
// must lie within the table.
#ifndef TRESSA_INDEX_INDEX_SERIALIZATION_H_
#define TRESSA_INDEX_INDEX_SERIALIZATION_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "geometry/geometry.h"
#include "index/text_block_index.h"
#include "text/block_chars.h"
#include "text/text_block.h"

namespace tressa::index {

inline constexpr uint32_t kIndexFormatVersion = 2;

// What extraction noticed about a document (pages dominated by images,
// obfuscated Type 3 text); kept beside the index.
struct DocumentDiagnostics {
  std::vector<uint64_t> large_image_pages;  // ascending
  bool large_image_presence = false;
  bool obfuscated_text_present = false;
  friend bool operator==(const DocumentDiagnostics&, const DocumentDiagnostics&) = default;
};

// The content of a serialized index, ready for TextBlockIndex::from_parts.
struct IndexContent {
  std::vector<text::TextBlock> blocks;
  std::optional<text::BlockChars> chars;  // absent: built without character boxes
  std::vector<geometry::Rectangle> page_rects;
  DocumentDiagnostics diagnostics;
  text::StyleTable styles;  // what the blocks' and characters' style indices name
};

// Why an input was refused.
struct IndexFormatError {
  std::string message;
  friend bool operator==(const IndexFormatError&, const IndexFormatError&) = default;
};

std::string serialize_index(const TextBlockIndex& index, const DocumentDiagnostics& diagnostics);
std::variant<IndexContent, IndexFormatError> deserialize_index(std::string_view bytes);

// A character list read back: the characters, the styles they and the
// block name (numbered afresh) and the block's style.
struct CharBoxes {
  std::vector<text::CharBBox> chars;
  text::StyleTable styles;
  uint32_t block_style = text::kNoStyle;
};

// One block's character list; `page_index` and `block` (the block's page
// and rectangle) are the reference values that characters repeat. The
// styles the characters and `block_style` name in `styles` go with them.
std::string serialize_char_boxes(std::span<const text::CharBBox> chars, uint64_t page_index,
                                 const geometry::Rectangle& block, const text::StyleTable& styles,
                                 uint32_t block_style = text::kNoStyle);
std::variant<CharBoxes, IndexFormatError> deserialize_char_boxes(std::string_view bytes);

}  // namespace tressa::index

#endif  // TRESSA_INDEX_INDEX_SERIALIZATION_H_
