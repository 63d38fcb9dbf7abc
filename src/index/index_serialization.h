// The binary form of an index's content (blocks, character boxes, page
// rectangles and document diagnostics), used to ship an index between
// threads, processes and machines without the source PDF. The writer is
// exact (floats keep their bits); the reader checks everything against the
// input's size before it allocates, never crashes and refuses a foreign,
// damaged or other-version input with an error value.
//
// Layout (little-endian), version 1:
//   "TRESSAIX"  u32 version  u32 flags (bit 0: character boxes present)
//   u64 page count, then per page f64 top, left, bottom, right
//   u8 large-image presence, u8 obfuscated text, u64 count, u64 page indices
//   u64 block count, then per block u64 page, f64 top, left, bottom, right,
//       u32 text bytes, u32 character count (0 without character boxes)
//   the blocks' UTF-8 texts, one after the other
//   per character: u32 code point (bit 31 set: a u64 page index follows,
//       else the block's page), f64 top, left, bottom, right, [u64 page]
//   u32 CRC-32 of everything before it
// A character list on its own ("TRESSACB") has the same header, u64 count
// and reference page, the characters, and the CRC.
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
#include "text/text_block.h"

namespace tressa::index {

inline constexpr uint32_t kIndexFormatVersion = 1;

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
};

// Why an input was refused.
struct IndexFormatError {
  std::string message;
  friend bool operator==(const IndexFormatError&, const IndexFormatError&) = default;
};

std::string serialize_index(const TextBlockIndex& index, const DocumentDiagnostics& diagnostics);
std::variant<IndexContent, IndexFormatError> deserialize_index(std::string_view bytes);

// One character list (a block's characters); characters on `page_index`
// are written without their page.
std::string serialize_char_boxes(std::span<const text::CharBBox> chars, uint64_t page_index);
std::variant<std::vector<text::CharBBox>, IndexFormatError> deserialize_char_boxes(
    std::string_view bytes);

}  // namespace tressa::index

#endif  // TRESSA_INDEX_INDEX_SERIALIZATION_H_
