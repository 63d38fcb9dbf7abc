// The blocks (or characters) of an index as columns in contiguous buffers:
// one buffer of numbers per numeric column, one of UTF-8 bytes with offsets
// per text column, bits for booleans and validity, indices into a small
// text column for repeated names: the layout columnar consumers (Arrow)
// take without an object per row. Columns are a list, so that more can be added
// without changing how they are handed over.
#ifndef TRESSA_INDEX_COLUMN_TABLE_H_
#define TRESSA_INDEX_COLUMN_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "geometry/geometry.h"
#include "text/block_chars.h"
#include "text/char_style.h"
#include "text/text_block.h"

namespace tressa::index {

// Text of row i is data[offsets[i] .. offsets[i + 1]).
struct TextColumn {
  std::vector<int64_t> offsets{0};
  std::string data;
};

// One bit per row, least significant bit first: booleans and validity.
struct BitColumn {
  std::vector<uint8_t> bytes;
  size_t size = 0;

  void push(bool bit) {
    if (size % 8 == 0) bytes.push_back(0);
    if (bit) bytes.back() |= static_cast<uint8_t>(1u << (size % 8));
    ++size;
  }
  bool operator[](size_t i) const { return (bytes[i / 8] >> (i % 8) & 1) != 0; }
};

// Row i is entry indices[i] of `dictionary` (a null row holds 0).
struct DictionaryColumn {
  std::vector<int32_t> indices;
  TextColumn dictionary;
};

using ColumnValues = std::variant<std::vector<int64_t>, std::vector<double>, TextColumn, BitColumn,
                                  DictionaryColumn>;

struct Column {
  std::string name;
  ColumnValues values;
  // Which rows hold a value; absent when all do.
  std::optional<BitColumn> validity = std::nullopt;
  size_t null_count = 0;
  bool nullable = false;  // may hold nulls in some table (whether or not in this one)
};

struct ColumnTable {
  size_t rows = 0;
  std::vector<Column> columns;
};

// One row per block in block order: page, top, left, bottom, right, text,
// then the style columns of the block's style in `styles`: font_name (a
// dictionary of the names), font_size, color_r, color_g, color_b, bold,
// italic. A row whose style is unknown is null in every style column, one
// whose colour is unknown in the colour columns.
ColumnTable block_columns(std::span<const text::TextBlock> blocks,
                          const text::StyleTable& styles = text::StyleTable{});

// One row per character, block by block: block (the block's position),
// page, top, left, bottom, right, text (the character), then the style
// columns as for blocks. `chars` holds one list per block; blocks without a
// list have no rows.
ColumnTable char_columns(const text::BlockChars& chars,
                         const text::StyleTable& styles = text::StyleTable{});

// Moves the top, left, bottom and right of each row of a table made above
// from document coordinates into those of the row's page (page_space.h): by
// the top-left corner of page_rects[page]. A row whose page has no rectangle
// keeps its values.
void to_page_coordinates(ColumnTable& table, std::span<const geometry::Rectangle> page_rects);

}  // namespace tressa::index

#endif  // TRESSA_INDEX_COLUMN_TABLE_H_
