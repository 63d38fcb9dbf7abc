// The blocks (or characters) of an index as columns in contiguous buffers:
// one buffer of numbers per numeric column and one of UTF-8 bytes with
// offsets per text column, the layout columnar consumers (Arrow) take
// without an object per row. Columns are a list, so that more can be added
// without changing how they are handed over.
#ifndef TRESSA_INDEX_COLUMN_TABLE_H_
#define TRESSA_INDEX_COLUMN_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "text/block_chars.h"
#include "text/text_block.h"

namespace tressa::index {

// Text of row i is data[offsets[i] .. offsets[i + 1]).
struct TextColumn {
  std::vector<int64_t> offsets{0};
  std::string data;
};

using ColumnValues = std::variant<std::vector<int64_t>, std::vector<double>, TextColumn>;

struct Column {
  std::string name;
  ColumnValues values;
};

struct ColumnTable {
  size_t rows = 0;
  std::vector<Column> columns;
};

// One row per block in block order: page, top, left, bottom, right, text.
ColumnTable block_columns(std::span<const text::TextBlock> blocks);

// One row per character, block by block: block (the block's position),
// page, top, left, bottom, right, text (the character). `chars` holds one
// list per block; blocks without a list have no rows.
ColumnTable char_columns(const text::BlockChars& chars);

}  // namespace tressa::index

#endif  // TRESSA_INDEX_COLUMN_TABLE_H_
