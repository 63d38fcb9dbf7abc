#include "index/column_table.h"

#include <utility>

#include "base/utf8.h"

namespace tressa::index {
namespace {

// The page and box columns filled row by row.
struct BoxColumns {
  std::vector<int64_t> page;
  std::vector<double> top;
  std::vector<double> left;
  std::vector<double> bottom;
  std::vector<double> right;

  void reserve(size_t rows) {
    page.reserve(rows);
    top.reserve(rows);
    left.reserve(rows);
    bottom.reserve(rows);
    right.reserve(rows);
  }
  void push(uint64_t page_index, double t, double l, double b, double r) {
    // Page indices past the int64 range cannot come from a document; they
    // saturate rather than wrap.
    page.push_back(page_index > INT64_MAX ? INT64_MAX : static_cast<int64_t>(page_index));
    top.push_back(t);
    left.push_back(l);
    bottom.push_back(b);
    right.push_back(r);
  }
  void move_into(std::vector<Column>& columns) {
    columns.push_back(Column{"page", std::move(page)});
    columns.push_back(Column{"top", std::move(top)});
    columns.push_back(Column{"left", std::move(left)});
    columns.push_back(Column{"bottom", std::move(bottom)});
    columns.push_back(Column{"right", std::move(right)});
  }
};

}  // namespace

ColumnTable block_columns(std::span<const text::TextBlock> blocks) {
  BoxColumns boxes;
  boxes.reserve(blocks.size());
  TextColumn text;
  text.offsets.reserve(blocks.size() + 1);
  size_t bytes = 0;
  for (const text::TextBlock& b : blocks) bytes += b.text.size();
  text.data.reserve(bytes);
  for (const text::TextBlock& b : blocks) {
    boxes.push(b.page_index, b.rect.top, b.rect.left, b.rect.bottom, b.rect.right);
    text.data.append(b.text);
    text.offsets.push_back(static_cast<int64_t>(text.data.size()));
  }
  ColumnTable table;
  table.rows = blocks.size();
  boxes.move_into(table.columns);
  table.columns.push_back(Column{"text", std::move(text)});
  return table;
}

ColumnTable char_columns(const text::BlockChars& chars) {
  const size_t rows = chars.char_count();
  std::vector<int64_t> block;
  block.reserve(rows);
  BoxColumns boxes;
  boxes.reserve(rows);
  TextColumn text;
  text.offsets.reserve(rows + 1);
  text.data.reserve(rows);
  std::vector<text::CharBBox> list;
  for (size_t i = 0; i < chars.size(); ++i) {
    chars.read(i, list);
    for (const text::CharBBox& c : list) {
      block.push_back(static_cast<int64_t>(i));
      boxes.push(c.page_index, c.top, c.left, c.bottom, c.right);
      base::append_utf8(text.data, c.ch);
      text.offsets.push_back(static_cast<int64_t>(text.data.size()));
    }
  }
  ColumnTable table;
  table.rows = rows;
  table.columns.push_back(Column{"block", std::move(block)});
  boxes.move_into(table.columns);
  table.columns.push_back(Column{"text", std::move(text)});
  return table;
}

}  // namespace tressa::index
