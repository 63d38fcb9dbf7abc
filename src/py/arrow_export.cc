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

template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};

// What the arrays share: the table and, for text columns that fit, their
// offsets narrowed to 32 bits.
struct SharedTable {
  index::ColumnTable table;
  std::vector<std::vector<int32_t>> narrow_offsets;  // per column; empty unless narrowed
};

// Stands in for the data of an empty column, which must not be null.
alignas(8) constexpr int64_t kNoData[1] = {0};

// One child array's layout: its buffers and format.
struct ColumnLayout {
  const char* format = "";
  int64_t buffer_count = 2;
  std::array<const void*, 3> buffers{};
};

ColumnLayout column_layout(const SharedTable& shared, size_t i) {
  const index::ColumnValues& values = shared.table.columns[i].values;
  const auto data_or_placeholder = [](const void* data) -> const void* {
    return data != nullptr ? data : kNoData;
  };
  return std::visit(
      Overloaded{
          [&](const std::vector<int64_t>& v) {
            return ColumnLayout{"l", 2, {nullptr, data_or_placeholder(v.data()), nullptr}};
          },
          [&](const std::vector<double>& v) {
            return ColumnLayout{"g", 2, {nullptr, data_or_placeholder(v.data()), nullptr}};
          },
          [&](const index::TextColumn& t) {
            const std::vector<int32_t>& narrow = shared.narrow_offsets[i];
            if (!narrow.empty()) {
              return ColumnLayout{
                  "u", 3, {nullptr, narrow.data(), data_or_placeholder(t.data.data())}};
            }
            return ColumnLayout{
                "U", 3, {nullptr, t.offsets.data(), data_or_placeholder(t.data.data())}};
          },
      },
      values);
}

struct ArrayHolder {
  std::shared_ptr<const SharedTable> shared;
  std::array<const void*, 3> buffers{};
  std::vector<ArrowArray> children;
  std::vector<ArrowArray*> child_pointers;
};

void release_array(ArrowArray* array) {
  auto* holder = static_cast<ArrayHolder*>(array->private_data);
  for (ArrowArray* child : holder->child_pointers) {
    if (child->release != nullptr) child->release(child);
  }
  delete holder;
  array->release = nullptr;
}

struct SchemaHolder {
  std::string name;
  std::vector<ArrowSchema> children;
  std::vector<ArrowSchema*> child_pointers;
};

void release_schema(ArrowSchema* schema) {
  auto* holder = static_cast<SchemaHolder*>(schema->private_data);
  for (ArrowSchema* child : holder->child_pointers) {
    if (child->release != nullptr) child->release(child);
  }
  delete holder;
  schema->release = nullptr;
}

ArrowSchema schema_node(const char* format, std::string name, int64_t child_count) {
  auto* holder = new SchemaHolder{std::move(name), {}, {}};
  holder->children.resize(static_cast<size_t>(child_count));
  for (ArrowSchema& child : holder->children) holder->child_pointers.push_back(&child);
  return ArrowSchema{
      format,  holder->name.c_str(), nullptr,
      0,       child_count,          child_count > 0 ? holder->child_pointers.data() : nullptr,
      nullptr, &release_schema,      holder};
}

ArrowArray array_node(std::shared_ptr<const SharedTable> shared, int64_t length,
                      const std::array<const void*, 3>& buffers, int64_t buffer_count,
                      int64_t child_count) {
  auto* holder = new ArrayHolder{std::move(shared), buffers, {}, {}};
  holder->children.resize(static_cast<size_t>(child_count));
  for (ArrowArray& child : holder->children) holder->child_pointers.push_back(&child);
  return ArrowArray{length,
                    0,
                    0,
                    buffer_count,
                    child_count,
                    holder->buffers.data(),
                    child_count > 0 ? holder->child_pointers.data() : nullptr,
                    nullptr,
                    &release_array,
                    holder};
}

template <class T>
void delete_capsule_struct(PyObject* capsule, const char* name) {
  auto* value = static_cast<T*>(PyCapsule_GetPointer(capsule, name));
  if (value == nullptr) {
    PyErr_Clear();
    return;
  }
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
    const auto* text = std::get_if<index::TextColumn>(&shared->table.columns[i].values);
    if (text == nullptr || text->data.size() > std::numeric_limits<int32_t>::max()) continue;
    shared->narrow_offsets[i].assign(text->offsets.begin(), text->offsets.end());
  }
  const SharedTable& columns = *shared;
  const auto rows = static_cast<int64_t>(columns.table.rows);
  const auto count = static_cast<int64_t>(columns.table.columns.size());

  auto* schema = new ArrowSchema(schema_node("+s", "", count));
  auto* array = new ArrowArray(array_node(shared, rows, {}, 1, count));
  for (size_t i = 0; i < columns.table.columns.size(); ++i) {
    const ColumnLayout layout = column_layout(columns, i);
    *schema->children[i] = schema_node(layout.format, columns.table.columns[i].name, 0);
    *array->children[i] = array_node(shared, rows, layout.buffers, layout.buffer_count, 0);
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
  if (!schema_capsule.is_valid() || !array_capsule.is_valid()) throw nb::python_error();
  return nb::make_tuple(schema_capsule, array_capsule);
}

}  // namespace tressa::py
