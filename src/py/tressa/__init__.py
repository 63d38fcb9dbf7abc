"""Word-level text blocks with character boxes from PDF documents, and queries on them.

Open a document with ``TextBlockIndex(data_or_path)``,
``TextBlockIndex.from_path(path)`` or ``TextBlockIndex.open(source, ...)``
(which can keep the OCR text layer of scans); query it with ``search``
(rectangles), ``search_regex``, ``has_regex`` and ``matches`` (RE2 patterns,
case-insensitive; exact matches with groups and boxes), ``scoped`` and ``split``; read pages in reading order with
``page_text`` and ``page_blocks``; take the blocks into pyarrow or pandas with
``to_arrow`` and ``to_pandas``; see a page and what was read on it with
``draw`` (an SVG picture that Jupyter shows inline). ``python -m tressa`` (or
the ``tressa`` command) is the command line. Coordinates are document
coordinates in points: the pages are stacked downwards, x grows to the right
and y grows downwards; ``Rectangle`` takes ``(top, left, bottom, right)``.

A document that cannot be opened raises a ``PdfError``: ``PasswordError`` (a
``ValueError``) for a missing or wrong password, ``UnsupportedEncryptionError``
(a ``RuntimeError``) and ``NotPdfError`` (a ``ValueError``) for input that is
not a PDF or has no page.

The classes live in the native core ``tressa._core`` and are exported here;
``TextBlockIndex.draw`` and its result ``PageDrawing`` are written in Python
(``tressa._draw``) and attached here.
"""

from tressa._core import (
    DocumentDiagnostics,
    NotPdfError,
    PasswordError,
    PdfError,
    Point,
    Rectangle,
    TextBlock,
    TextBlockIndex,
    TextChar,
    TextMatch,
    UnsupportedEncryptionError,
)
from tressa._draw import PageDrawing
from tressa._draw import draw as _draw

_draw.__qualname__ = "TextBlockIndex.draw"
_draw.__module__ = "tressa"
TextBlockIndex.draw = _draw
del _draw

__all__ = [
    "TextBlockIndex",
    "Rectangle",
    "Point",
    "TextBlock",
    "TextChar",
    "DocumentDiagnostics",
    "TextMatch",
    "PageDrawing",
    "PdfError",
    "PasswordError",
    "UnsupportedEncryptionError",
    "NotPdfError",
]


def __getattr__(name: str) -> str:
    # The version is read from the installed metadata on first use: importing
    # importlib.metadata costs more than the rest of `import tressa`.
    if name != "__version__":
        raise AttributeError(f"module 'tressa' has no attribute {name!r}")
    from importlib import metadata

    try:
        version = metadata.version("tressa")
    except metadata.PackageNotFoundError:  # run from a build tree, not installed
        version = "0+unknown"
    globals()["__version__"] = version
    return version
