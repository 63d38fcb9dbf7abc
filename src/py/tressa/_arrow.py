"""Arrow tables and pandas frames from the column buffers of the native core.

The core fills one contiguous buffer per column and hands them over through
the Arrow PyCapsule interface (the Arrow C data interface), so no Python
object is made per row. pyarrow (and pandas for frames) are optional: they are
imported here, on first use, with an ImportError that says how to install them.
"""

from __future__ import annotations

from typing import Any

_INSTALL_HINT = "install it with: pip install 'tressa[arrow]'"


def require_pyarrow(caller: str) -> Any:
    """The pyarrow module, or ImportError naming `caller` and the extra to install."""
    try:
        import pyarrow
    except ImportError as error:
        raise ImportError(f"TextBlockIndex.{caller}() needs pyarrow; {_INSTALL_HINT}") from error
    return pyarrow


def require_pandas(caller: str) -> Any:
    """The pandas module, or ImportError naming `caller` and the extra to install."""
    require_pyarrow(caller)
    try:
        import pandas
    except ImportError as error:
        raise ImportError(
            f"TextBlockIndex.{caller}() needs pandas; install it with: pip install 'tressa[pandas]'"
        ) from error
    return pandas


class _CapsulePair:
    """A struct array and its schema as the Arrow PyCapsule protocol hands them over."""

    __slots__ = ("_schema", "_array")

    def __init__(self, schema: object, array: object) -> None:
        self._schema = schema
        self._array = array

    def __arrow_c_array__(self, requested_schema: object = None) -> tuple[object, object]:
        return self._schema, self._array


def table_from_capsules(schema: object, array: object) -> Any:
    """A pyarrow.Table of one record batch over the exported columns (no copy)."""
    pyarrow = require_pyarrow("to_arrow")
    batch = pyarrow.record_batch(_CapsulePair(schema, array))
    return pyarrow.Table.from_batches([batch])


# The columns of the command line's words (`tressa words`) and their Arrow types.
WORD_FIELDS = (
    ("file", "string"),
    ("page", "int64"),
    ("top", "float64"),
    ("left", "float64"),
    ("bottom", "float64"),
    ("right", "float64"),
    ("text", "string"),
)


def word_schema() -> Any:
    """The pyarrow.Schema of the command line's words: WORD_FIELDS (the caller has
    checked that pyarrow is installed)."""
    import pyarrow
    return pyarrow.schema([(name, getattr(pyarrow, kind)()) for name, kind in WORD_FIELDS])
