/*
 * Builds column tables from text blocks or from their per-character boxes, and shifts their box
 * columns into page coordinates. Both builders walk the rows once. Each row goes into BoxColumns
 * for page and edges, a TextColumn for its text and StyleColumns for its style fields, and the
 * buffers are then moved into the table's column list in a fixed order. StyleColumns reads the
 * style table first, so each row's font name becomes an index into a dictionary of distinct names.
 * to_page_coordinates works on a finished table and finds its box columns by name.
 */
#include "index/column_table.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "base/utf8.h"
#include "index/page_space.h"

namespace tressa::index {
namespace {

// The page and box columns filled row by row.
struct BoxColumns {
  // The five vectors grow together, one entry per pushed row, so index i is the same row in each.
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
  // Must come after the last push: the vectors are moved into the columns, so later pushes would
  // not reach the table.
  void move_into(std::vector<Column>& columns) {
    columns.push_back(Column{"page", std::move(page)});
    columns.push_back(Column{"top", std::move(top)});
    columns.push_back(Column{"left", std::move(left)});
    columns.push_back(Column{"bottom", std::move(bottom)});
    columns.push_back(Column{"right", std::move(right)});
  }
};

// The style columns filled row by row from a style table. Each distinct
// font name is one dictionary entry.
class StyleColumns {
 public:
  // Gives each style, by its position in styles(), the dictionary index of its font name. Names
  // are numbered by first appearance, so fonts Arial, Times, Arial give indices 0, 1, 0 and a
  // dictionary ArialTimes with offsets 0, 5, 10.
  explicit StyleColumns(const text::StyleTable& styles) : styles_(styles) {
    name_of_style_.reserve(styles.size());
    std::unordered_map<std::string_view, int32_t> entries;
    for (const text::CharStyle& s : styles.styles()) {
      // try_emplace inserts only when the name is new, taking the current entry count as its
      // index; a repeated name returns the existing entry with added false.
      const auto [it, added] =
          entries.try_emplace(s.font_name, static_cast<int32_t>(entries.size()));
      if (added) {
        names_.data.append(s.font_name);
        names_.offsets.push_back(static_cast<int64_t>(names_.data.size()));
      }
      name_of_style_.push_back(it->second);
    }
  }

  void reserve(size_t rows) {
    name_.reserve(rows);
    size_.reserve(rows);
    r_.reserve(rows);
    g_.reserve(rows);
    b_.reserve(rows);
  }

  // Pushes one row to every style buffer. A style that find does not know gets a false known bit
  // and zeros. A known style without colour gets a false colored bit and zero channels. The zeros
  // only fill the slot, since the validity bits mark those rows null.
  void push(uint32_t style) {
    const text::CharStyle* s = styles_.find(style);
    known_.push(s != nullptr);
    const bool colored = s != nullptr && s->color.has_value();
    colored_.push(colored);
    // name_of_style_ is indexed by the style number, in the order the constructor walked styles().
    name_.push_back(s != nullptr ? name_of_style_[style] : 0);
    size_.push_back(s != nullptr ? s->font_size : 0);
    r_.push_back(colored ? s->color->r : 0);
    g_.push_back(colored ? s->color->g : 0);
    b_.push_back(colored ? s->color->b : 0);
    bold_.push(s != nullptr && s->bold);
    italic_.push(s != nullptr && s->italic);
  }

  void move_into(std::vector<Column>& columns) {
    add(columns, "font_name", DictionaryColumn{std::move(name_), std::move(names_)}, known_);
    add(columns, "font_size", std::move(size_), known_);
    add(columns, "color_r", std::move(r_), colored_);
    add(columns, "color_g", std::move(g_), colored_);
    add(columns, "color_b", std::move(b_), colored_);
    add(columns, "bold", std::move(bold_), known_);
    add(columns, "italic", std::move(italic_), known_);
  }

 private:
  // Counts the false bits of valid as nulls and attaches a copy of valid only when there is at
  // least one, so a column where every row is known has no validity buffer; style columns are
  // marked nullable either way, and known_ is copied into each column it validates.
  static void add(std::vector<Column>& columns, std::string name, ColumnValues values,
                  const BitColumn& valid) {
    size_t nulls = 0;
    for (size_t i = 0; i < valid.size; ++i) nulls += valid[i] ? 0 : 1;
    Column column{std::move(name), std::move(values), std::nullopt, nulls, true};
    if (nulls > 0) column.validity = valid;
    columns.push_back(std::move(column));
  }

  const text::StyleTable& styles_;
  std::vector<int32_t> name_of_style_;
  TextColumn names_;
  BitColumn known_;
  BitColumn colored_;
  std::vector<int32_t> name_;
  std::vector<double> size_;
  std::vector<double> r_;
  std::vector<double> g_;
  std::vector<double> b_;
  BitColumn bold_;
  BitColumn italic_;
};

}  // namespace

// Sums the text sizes first so the UTF-8 buffer is allocated once; offsets already hold their
// leading 0, so blocks.size() + 1 entries suffice. Blocks with texts ab and cde give data abcde
// and offsets 0, 2, 5.
ColumnTable block_columns(std::span<const text::TextBlock> blocks, const text::StyleTable& styles) {
  BoxColumns boxes;
  boxes.reserve(blocks.size());
  TextColumn text;
  text.offsets.reserve(blocks.size() + 1);
  size_t bytes = 0;
  for (const text::TextBlock& b : blocks) bytes += b.text.size();
  text.data.reserve(bytes);
  StyleColumns style(styles);
  style.reserve(blocks.size());
  for (const text::TextBlock& b : blocks) {
    boxes.push(b.page_index, b.rect.top, b.rect.left, b.rect.bottom, b.rect.right);
    text.data.append(b.text);
    text.offsets.push_back(static_cast<int64_t>(text.data.size()));
    style.push(b.style);
  }
  ColumnTable table;
  table.rows = blocks.size();
  boxes.move_into(table.columns);
  // The text column sits between the box and style columns, the order the header lists.
  table.columns.push_back(Column{"text", std::move(text)});
  style.move_into(table.columns);
  return table;
}

// The row count comes from char_count() up front so every buffer can be reserved once; each
// character takes at least one UTF-8 byte, hence rows bytes of data are reserved.
ColumnTable char_columns(const text::BlockChars& chars, const text::StyleTable& styles) {
  const size_t rows = chars.char_count();
  std::vector<int64_t> block;
  block.reserve(rows);
  BoxColumns boxes;
  boxes.reserve(rows);
  TextColumn text;
  text.offsets.reserve(rows + 1);
  text.data.reserve(rows);
  StyleColumns style(styles);
  style.reserve(rows);
  std::vector<text::CharBBox> list;
  for (size_t i = 0; i < chars.size(); ++i) {
    // read refills list with block i's characters, and each one becomes a row whose block column
    // is i, so a block without characters adds no rows.
    chars.read(i, list);
    for (const text::CharBBox& c : list) {
      block.push_back(static_cast<int64_t>(i));
      boxes.push(c.page_index, c.top, c.left, c.bottom, c.right);
      // append_utf8 adds the character's encoding, and the offset pushed after it closes this
      // row's text.
      base::append_utf8(text.data, c.ch);
      text.offsets.push_back(static_cast<int64_t>(text.data.size()));
      style.push(c.style);
    }
  }
  ColumnTable table;
  table.rows = rows;
  table.columns.push_back(Column{"block", std::move(block)});
  boxes.move_into(table.columns);
  table.columns.push_back(Column{"text", std::move(text)});
  style.move_into(table.columns);
  return table;
}

// Looks columns up by name rather than position, so it serves tables from either builder, where
// the leading block column shifts the others by one.
void to_page_coordinates(ColumnTable& table, std::span<const geometry::Rectangle> page_rects) {
  auto values = [&](std::string_view name) -> auto& {
    for (Column& c : table.columns) {
      if (c.name == name) return c.values;
    }
    // A table without one of these columns is reported as a logic_error; a column of another value
    // type makes std::get throw bad_variant_access.
    throw std::logic_error("a column table without the column " + std::string(name));
  };
  const auto& page = std::get<std::vector<int64_t>>(values("page"));
  auto& top = std::get<std::vector<double>>(values("top"));
  auto& left = std::get<std::vector<double>>(values("left"));
  auto& bottom = std::get<std::vector<double>>(values("bottom"));
  auto& right = std::get<std::vector<double>>(values("right"));
  for (size_t i = 0; i < table.rows; ++i) {
    // Rows whose page index is negative or past page_rects keep their values instead of failing
    // the whole table.
    if (page[i] < 0 || static_cast<uint64_t>(page[i]) >= page_rects.size()) continue;
    // to_page_space gets the page's rectangle and the row's box in top, left, bottom, right order,
    // and all four moved edges are written back.
    const geometry::Rectangle moved =
        to_page_space(page_rects[static_cast<size_t>(page[i])],
                      geometry::Rectangle{top[i], left[i], bottom[i], right[i]});
    top[i] = moved.top;
    left[i] = moved.left;
    bottom[i] = moved.bottom;
    right[i] = moved.right;
  }
}

}  // namespace tressa::index
