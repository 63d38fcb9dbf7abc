// Hands an index::ColumnTable to Arrow consumers through the Arrow C data
// interface: one struct array with a child per column and its schema, in the
// PyCapsules "arrow_schema" and "arrow_array" of the Arrow PyCapsule
// interface. The buffers are the table's own: nothing is copied per row, and
// the table is freed when the last array that uses it is released.
#ifndef TRESSA_PY_ARROW_EXPORT_H_
#define TRESSA_PY_ARROW_EXPORT_H_

#include <cstdint>

#include <nanobind/nanobind.h>

#include "index/column_table.h"

// The structures of the Arrow C data interface, as that interface defines
// them for producers to copy.
#ifndef ARROW_C_DATA_INTERFACE
#define ARROW_C_DATA_INTERFACE

#define ARROW_FLAG_DICTIONARY_ORDERED 1
#define ARROW_FLAG_NULLABLE 2
#define ARROW_FLAG_MAP_KEYS_SORTED 4

struct ArrowSchema {
  const char* format;
  const char* name;
  const char* metadata;
  int64_t flags;
  int64_t n_children;
  struct ArrowSchema** children;
  struct ArrowSchema* dictionary;
  void (*release)(struct ArrowSchema*);
  void* private_data;
};

struct ArrowArray {
  int64_t length;
  int64_t null_count;
  int64_t offset;
  int64_t n_buffers;
  int64_t n_children;
  const void** buffers;
  struct ArrowArray** children;
  struct ArrowArray* dictionary;
  void (*release)(struct ArrowArray*);
  void* private_data;
};

#endif  // ARROW_C_DATA_INTERFACE

namespace tressa::py {

// (schema capsule, array capsule) for `table`. Numeric columns become int64
// ("l") or float64 ("g") arrays, text columns utf8 ("u"), or large_utf8
// ("U") past 2 GiB of text, bit columns boolean ("b"), dictionary columns
// int32 indices ("i") over a utf8 dictionary. A column with a validity
// bitmap is nullable and has its nulls.
nanobind::tuple arrow_capsules(index::ColumnTable table);

}  // namespace tressa::py

#endif  // TRESSA_PY_ARROW_EXPORT_H_
