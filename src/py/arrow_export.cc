/*
 * Builds Arrow C data interface structures over a ColumnTable and wraps them in the two
 * PyCapsules. arrow_capsules moves the table into a SharedTable and makes 32-bit offsets for text
 * that fits. It then creates a struct schema and array, and export_column fills one child of each
 * per column. Every ArrayHolder keeps a shared_ptr to the SharedTable, so the buffers stay valid
 * until the last array holding it is released. The capsule destructors release a structure only
 * when no consumer has taken it.
 */
#include "py/arrow_export.h"

#include <array>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tressa::py {

namespace nb = nanobind;

namespace {

// Combines the lambdas into one visitor, so std::visit runs the lambda that matches the column's
// alternative.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};

// What the arrays share: the table and, for text columns (or dictionaries)
// that fit, their offsets narrowed to 32 bits.
struct SharedTable {
  index::ColumnTable table;
  // Indexed like table.columns; for a dictionary column the entry holds the dictionary's offsets,
  // not the indices.
  std::vector<std::vector<int32_t>> narrow_offsets;  // per column; empty unless narrowed
};

// Stands in for the data of an empty column, which must not be null.
alignas(8) constexpr int64_t kNoData[1] = {0};

const void* data_or_placeholder(const void* data) { return data != nullptr ? data : kNoData; }

// One array's layout: its format and buffers (the validity bitmap first).
struct ArrayLayout {
  const char* format = "";
  int64_t buffer_count = 2;
  // Kept in Arrow order: validity bitmap (null means no row is null), then offsets or values, then
  // character data for text.
  std::array<const void*, 3> buffers{};
};

// Uses the 32-bit copy ("u") when arrow_capsules made one, and otherwise the table's own offsets
// ("U"); neither sets a validity bitmap.
ArrayLayout text_layout(const index::TextColumn& t, const std::vector<int32_t>& narrow) {
  if (!narrow.empty()) {
    return ArrayLayout{"u", 3, {nullptr, narrow.data(), data_or_placeholder(t.data.data())}};
  }
  return ArrayLayout{"U", 3, {nullptr, t.offsets.data(), data_or_placeholder(t.data.data())}};
}

ArrayLayout column_layout(const SharedTable& shared, size_t i) {
  const index::Column& column = shared.table.columns[i];
  ArrayLayout layout = std::visit(
      Overloaded{
          [&](const std::vector<int64_t>& v) {
            return ArrayLayout{"l", 2, {nullptr, data_or_placeholder(v.data()), nullptr}};
          },
          [&](const std::vector<double>& v) {
            return ArrayLayout{"g", 2, {nullptr, data_or_placeholder(v.data()), nullptr}};
          },
          [&](const index::TextColumn& t) { return text_layout(t, shared.narrow_offsets[i]); },
          [&](const index::BitColumn& b) {
            return ArrayLayout{"b", 2, {nullptr, data_or_placeholder(b.bytes.data()), nullptr}};
          },
          [&](const index::DictionaryColumn& d) {
            return ArrayLayout{"i", 2, {nullptr, data_or_placeholder(d.indices.data()), nullptr}};
          },
      },
      column.values);
  // Only columns with a validity bitmap get buffer 0; the others keep null, which Arrow reads as
  // all rows valid.
  if (column.validity) layout.buffers[0] = data_or_placeholder(column.validity->bytes.data());
  return layout;
}

// Owns everything an ArrowArray points into: the buffer pointer array, the child structs and the
// dictionary; the shared_ptr keeps the table's data alive.
struct ArrayHolder {
  std::shared_ptr<const SharedTable> shared;
  std::array<const void*, 3> buffers{};
  std::vector<ArrowArray> children;
  std::vector<ArrowArray*> child_pointers;
  std::unique_ptr<ArrowArray> dictionary;
};

// Children and dictionary are released first, then the holder is deleted, which drops its table
// reference; a null release marks the struct as released, as the interface requires.
void release_array(ArrowArray* array) {
  auto* holder = static_cast<ArrayHolder*>(array->private_data);
  for (ArrowArray* child : holder->child_pointers) {
    if (child->release != nullptr) child->release(child);
  }
  if (holder->dictionary && holder->dictionary->release != nullptr) {
    holder->dictionary->release(holder->dictionary.get());
  }
  delete holder;
  array->release = nullptr;
}

struct SchemaHolder {
  std::string name;
  std::vector<ArrowSchema> children;
  std::vector<ArrowSchema*> child_pointers;
  std::unique_ptr<ArrowSchema> dictionary;
};

void release_schema(ArrowSchema* schema) {
  auto* holder = static_cast<SchemaHolder*>(schema->private_data);
  for (ArrowSchema* child : holder->child_pointers) {
    if (child->release != nullptr) child->release(child);
  }
  if (holder->dictionary && holder->dictionary->release != nullptr) {
    holder->dictionary->release(holder->dictionary.get());
  }
  delete holder;
  schema->release = nullptr;
}

ArrowSchema schema_node(const char* format, std::string name, int64_t child_count,
                        int64_t flags = 0) {
  auto* holder = new SchemaHolder{std::move(name), {}, {}, nullptr};
  // Children are sized once before their addresses are taken, so child_pointers stays valid;
  // export_column later overwrites each placeholder child in place.
  holder->children.resize(static_cast<size_t>(child_count));
  for (ArrowSchema& child : holder->children) holder->child_pointers.push_back(&child);
  return ArrowSchema{
      format,  holder->name.c_str(), nullptr,
      flags,   child_count,          child_count > 0 ? holder->child_pointers.data() : nullptr,
      nullptr, &release_schema,      holder};
}

ArrowArray array_node(std::shared_ptr<const SharedTable> shared, int64_t length,
                      const std::array<const void*, 3>& buffers, int64_t buffer_count,
                      int64_t child_count, int64_t null_count = 0) {
  // The buffer pointers are copied into the holder because the returned ArrowArray's buffers field
  // points at that copy, not at the caller's array.
  auto* holder = new ArrayHolder{std::move(shared), buffers, {}, {}, nullptr};
  holder->children.resize(static_cast<size_t>(child_count));
  for (ArrowArray& child : holder->children) holder->child_pointers.push_back(&child);
  return ArrowArray{length,
                    null_count,
                    0,
                    buffer_count,
                    child_count,
                    holder->buffers.data(),
                    child_count > 0 ? holder->child_pointers.data() : nullptr,
                    nullptr,
                    &release_array,
                    holder};
}

// Fills the schema and array of column `i`, its dictionary included.
void export_column(const std::shared_ptr<const SharedTable>& shared, size_t i, ArrowSchema& schema,
                   ArrowArray& array) {
  const index::Column& column = shared->table.columns[i];
  const ArrayLayout layout = column_layout(*shared, i);
  const auto rows = static_cast<int64_t>(shared->table.rows);
  schema = schema_node(layout.format, column.name, 0, column.nullable ? ARROW_FLAG_NULLABLE : 0);
  array = array_node(shared, rows, layout.buffers, layout.buffer_count, 0,
                     static_cast<int64_t>(column.null_count));
  // A dictionary column's main array holds only the int32 indices; its strings go in a separate
  // dictionary array, attached to both the schema and the array.
  const auto* dictionary = std::get_if<index::DictionaryColumn>(&column.values);
  if (dictionary == nullptr) return;
  const ArrayLayout entries = text_layout(dictionary->dictionary, shared->narrow_offsets[i]);
  // Offsets have one more entry than there are strings; for example, three entries have four
  // offsets.
  const auto entry_count = static_cast<int64_t>(dictionary->dictionary.offsets.size() - 1);
  auto* schema_holder = static_cast<SchemaHolder*>(schema.private_data);
  schema_holder->dictionary = std::make_unique<ArrowSchema>(schema_node(entries.format, "", 0));
  schema.dictionary = schema_holder->dictionary.get();
  auto* array_holder = static_cast<ArrayHolder*>(array.private_data);
  array_holder->dictionary = std::make_unique<ArrowArray>(
      array_node(shared, entry_count, entries.buffers, entries.buffer_count, 0));
  array.dictionary = array_holder->dictionary.get();
}

template <class T>
void delete_capsule_struct(PyObject* capsule, const char* name) {
  // GetPointer fails when the capsule's name differs; the error is cleared because a capsule
  // destructor cannot raise.
  auto* value = static_cast<T*>(PyCapsule_GetPointer(capsule, name));
  if (value == nullptr) {
    PyErr_Clear();
    return;
  }
  // A consumer that imports the structure moves it out and sets release to null, so only an
  // unconsumed structure is released here.
  if (value->release != nullptr) value->release(value);
  delete value;
}

void delete_schema_capsule(PyObject* capsule) {
  delete_capsule_struct<ArrowSchema>(capsule, "arrow_schema");
}
void delete_array_capsule(PyObject* capsule) {
  delete_capsule_struct<ArrowArray>(capsule, "arrow_array");
}

}  // namespace

nb::tuple arrow_capsules(index::ColumnTable table) {
  auto shared = std::make_shared<SharedTable>();
  shared->table = std::move(table);
  shared->narrow_offsets.resize(shared->table.columns.size());
  for (size_t i = 0; i < shared->table.columns.size(); ++i) {
    const index::ColumnValues& values = shared->table.columns[i].values;
    const auto* text = std::get_if<index::TextColumn>(&values);
    if (const auto* dictionary = std::get_if<index::DictionaryColumn>(&values)) {
      text = &dictionary->dictionary;
    }
    // Offsets end at the data size, so data of at most INT32_MAX bytes keeps every offset within
    // int32.
    if (text == nullptr || text->data.size() > std::numeric_limits<int32_t>::max()) continue;
    shared->narrow_offsets[i].assign(text->offsets.begin(), text->offsets.end());
  }
  std::shared_ptr<const SharedTable> columns = shared;
  const auto rows = static_cast<int64_t>(columns->table.rows);
  const auto count = static_cast<int64_t>(columns->table.columns.size());

  auto* schema = new ArrowSchema(schema_node("+s", "", count));
  // The root struct array has one buffer, its validity bitmap, left null so that no row is null;
  // its holder also keeps a table reference.
  auto* array = new ArrowArray(array_node(shared, rows, {}, 1, count));
  for (size_t i = 0; i < columns->table.columns.size(); ++i) {
    export_column(columns, i, *schema->children[i], *array->children[i]);
  }
  // From here on the capsules own the structures (a failed capsule frees its
  // own right away).
  nb::object schema_capsule =
      nb::steal(PyCapsule_New(schema, "arrow_schema", &delete_schema_capsule));
  if (!schema_capsule.is_valid()) {
    release_schema(schema);
    delete schema;
  }
  nb::object array_capsule = nb::steal(PyCapsule_New(array, "arrow_array", &delete_array_capsule));
  if (!array_capsule.is_valid()) {
    release_array(array);
    delete array;
  }
  // Both capsules are attempted before throwing, so each failure has already freed its own
  // structures; python_error captures the pending Python error.
  if (!schema_capsule.is_valid() || !array_capsule.is_valid()) throw nb::python_error();
  return nb::make_tuple(schema_capsule, array_capsule);
}

}  // namespace tressa::py
