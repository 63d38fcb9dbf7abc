"""The Python API of tressa in one table: every class with its constructor,
methods, properties and special methods, each parameter with its name, type,
default and kind, and the short docstrings of the type stubs.

This is the one place where a signature is written. tools/gen_py_api.py turns
the table into
  - src/py/api_signatures.h: the parameter lists (names, defaults, how many
    are required and positional) that the C++ registrations bind arguments
    with, the text-signature lines that start their docstrings, and the
    nb::sig strings of the members nanobind registers;
  - src/py/tressa/__init__.pyi: the type stubs.
tests/python/test_signatures.py checks the live module against the table.

A few members are written in Python (src/py/tressa) rather than in the native
core: a `Method` with `python=True` is a Python function that the package
attaches to a native class, and a `Class` with `python=True` is a Python class
(with its `bases`); the header leaves them out, the stubs have them all.

Types are written as in the stubs; a default is the Python source of its
value (None, a bool, an int, a float or a str literal).
"""

from __future__ import annotations

from dataclasses import dataclass
from typing import Optional, Tuple, Union


@dataclass(frozen=True)
class Param:
    name: str
    type: str
    default: Optional[str] = None  # Python source of the default; None: required
    keyword_only: bool = False


@dataclass(frozen=True)
class Init:
    """The constructor: its text signature is the class name with the parameters."""

    params: Tuple[Param, ...]


@dataclass(frozen=True)
class Method:
    """A method in a CPython method table: its docstring starts with its text
    signature; one with parameters binds them with the generated list."""

    name: str
    params: Tuple[Param, ...]
    returns: str
    doc: str = ""  # the stub's docstring
    classmethod: bool = False
    python: bool = False  # a Python function attached to the native class


@dataclass(frozen=True)
class Property:
    """A read-only property registered by nanobind with the nb::sig
    "def {name}(self) -> {type}"."""

    name: str
    type: str
    doc: str = ""


@dataclass(frozen=True)
class Special:
    """A special method. `nanobind`: registered by nanobind with an nb::sig
    of this signature; otherwise it fills a type slot."""

    name: str
    params: Tuple[Param, ...]
    returns: str
    nanobind: bool = True


Member = Union[Init, Method, Property, Special]


@dataclass(frozen=True)
class Error:
    """An exception class, created by the core as `tressa.{name}` with these
    bases (the first a class of this table or a builtin exception)."""

    name: str
    bases: Tuple[str, ...]
    doc: str


@dataclass(frozen=True)
class Class:
    name: str
    doc: str  # the stub's docstring
    members: Tuple[Member, ...]
    final: bool = False
    hashable: bool = True  # False: __hash__ is None
    python: bool = False  # a Python class, not one of the native core
    bases: Tuple[str, ...] = ()  # the stub's base classes (builtins)


# The pickle protocol of every class; not part of the public API.
REDUCE = Method("__reduce__", (), "Any")
SETSTATE = Method("__setstate__", (Param("state", "Any"),), "None")
PICKLE_METHODS = (REDUCE, SETSTATE)

SOURCE = "bytes | bytearray | memoryview | Sequence[int] | str | os.PathLike[str]"
PASSWORD = "str | bytes | bytearray | memoryview | Sequence[int] | None"
PATH = "str | os.PathLike[str]"
COORDINATES = 'Literal["document", "page"]'
HIGHLIGHTED = "Rectangle | TextBlock | TextMatch"
HIGHLIGHT = f"{HIGHLIGHTED} | Iterable[{HIGHLIGHTED} | Iterable[{HIGHLIGHTED}]] | None"

OTHER = Param("other", "Rectangle")
EQUALITY = (
    Special("__eq__", (Param("other", "object"),), "bool"),
    Special("__ne__", (Param("other", "object"),), "bool"),
)

FONT_NAME = Property(
    "font_name", "str | None",
    'The font\'s name without a subset prefix ("Helvetica-Bold"); None when unknown.')
FONT_SIZE = Property(
    "font_size", "float | None",
    "Size on the page in points (after the text and page matrices), to 1/100.")
COLOR = Property(
    "color", "tuple[float, float, float] | None",
    "The fill as (red, green, blue) in 0..1; None when unknown (e.g. a pattern).")
BOLD = Property("bold", "bool", "From the font descriptor's flags and weight, or the font's name.")
ITALIC = Property(
    "italic", "bool", "From the font descriptor's flags and italic angle, or the font's name.")
STYLE = (FONT_NAME, FONT_SIZE, COLOR, BOLD, ITALIC)

TEXT_BLOCK_INDEX = Class(
    "TextBlockIndex",
    final=True,
    doc="""The text blocks of one PDF document with a spatial index over them.

`obj` is the document: `bytes` (read in place), another bytes-like object
or sequence of integers 0..255 (copied once), a `str` path or an
`os.PathLike` returning a `str`. `concurrency` is "on", "off" or "auto"
(page extraction on worker threads). An index may only be used on the
thread that created it (an unpickled one: the first thread that uses it);
any thread may pickle it, to a compact form of its blocks, characters,
styles, page rectangles and diagnostics.

Raises PasswordError (a ValueError) for a missing or wrong password,
UnsupportedEncryptionError (a RuntimeError) for an unsupported
encryption, NotPdfError (a ValueError) for input that is not a PDF or has
no page, ValueError for a malformed encryption dictionary, OSError when a
path cannot be read.""",
    members=(
        Init((
            Param("obj", SOURCE),
            Param("password", PASSWORD, "None"),
            Param("concurrency", "str", '"on"'),
        )),
        Method(
            "from_path",
            (
                Param("path", PATH),
                Param("password", PASSWORD, "None"),
                Param("concurrency", "str", '"on"'),
            ),
            "TextBlockIndex",
            "Opens the document at `path` (a `str` or an `os.PathLike`).",
            classmethod=True),
        Method(
            "open",
            (
                Param("source", SOURCE),
                Param("password", PASSWORD, "None", keyword_only=True),
                Param("concurrency", "str", '"on"', keyword_only=True),
                Param("ocr_layer", "bool", "False", keyword_only=True),
            ),
            "TextBlockIndex",
            """Opens a document from bytes, a path or an `os.PathLike`.

Only the text a reader sees is read: render modes 3 and 7, clipped,
fully transparent, near-white text off any contrasting fill (the bare
paper included) and text under a later opaque fill or image stay out.
`ocr_layer=True` also keeps text in render mode 3, the invisible text
layer of OCR'd scans, and text under a later image (some OCR tools draw
it under the scan); clipped, near-white, transparent, render mode 7
text and text under a later opaque fill still stay out.""",
            classmethod=True),
        Method(
            "search", (Param("rect", "Rectangle"), Param("overlap", "float")), "list[TextBlock]",
            "Blocks of which `rect` covers at least the fraction `overlap` (0..1) of their area."),
        Method(
            "search_regex", (Param("pattern", "str"),), "list[TextBlock]",
            """Blocks matched by `pattern` (case-insensitive unless the pattern says otherwise).

A match spanning several blocks gives one merged block. Raises
ValueError for an invalid pattern, naming what RE2 syntax lacks
(look-around, backreferences) when the pattern uses it."""),
        Method(
            "has_regex", (Param("pattern", "str"),), "bool",
            "Whether `pattern` matches anywhere in the document's text."),
        Method(
            "matches", (Param("pattern", "str"), Param("case_sensitive", "bool", "False")),
            "list[TextMatch]",
            """Every match of `pattern` exactly: text, offsets, groups, rectangles per line.

Raises ValueError for an invalid pattern."""),
        Method(
            "scoped",
            (
                Param("rect", "Rectangle"),
                Param("overlap", "float", "0.0"),
                Param("merge_threshold", "float", "0.0"),
                Param("normalize", "bool", "False"),
                Param("no_numeric_pair_merge", "bool", "False"),
                Param("no_date_pair_merge", "bool", "False"),
            ),
            "TextBlockIndex",
            "A new index over the blocks in `rect`, lines optionally normalised and merged."),
        Method(
            "split", (Param("pattern", "str"), Param("boundaries", "Rectangle | None", "None")),
            "TextBlockIndex",
            "A new index in which blocks are cut around the first match of `pattern`."),
        Method(
            "page_text", (Param("page_index", "int"),), "str",
            """The text of page `page_index` (0-based) in reading order, column by column.

Lines are joined by "\\n" and followed by a final "\\n"; a page
without text gives "". Raises IndexError for a page that does not exist."""),
        Method(
            "page_blocks", (Param("page_index", "int"),), "list[TextBlock]",
            "The blocks of page `page_index` (0-based) in the reading order of `page_text`."),
        Method(
            "to_page_space", (Param("rect", "Rectangle"),), "tuple[int, Rectangle]",
            """`(page_index, rect in page coordinates)` for a rectangle in document coordinates.

Page coordinates are points from the top-left corner of the displayed
page, y downwards. Raises ValueError when no page holds the rectangle's
vertical centre."""),
        Method(
            "to_document_space", (Param("page_index", "int"), Param("rect", "Rectangle")),
            "Rectangle",
            "`rect` from the coordinates of page `page_index` to document coordinates."),
        Method(
            "to_arrow",
            (
                Param("chars", "bool", "False"),
                Param("coordinates", COORDINATES, '"document"', keyword_only=True),
            ),
            "Any",
            """The blocks (or, with `chars=True`, the characters) as a `pyarrow.Table`.

Columns: page (int64, 0-based), top, left, bottom, right (float64), text
(string), and the style: font_name (dictionary of strings), font_size,
color_r, color_g, color_b (float64), bold, italic (bool), null where
unknown; with `chars=True` first block (int64), the character's block
position in `text_blocks`. The boxes are in document coordinates, or with
`coordinates="page"` in points from the top-left corner of their page
(as `to_page_space` gives them). Needs pyarrow
(`pip install 'tressa[arrow]'`)."""),
        Method(
            "to_pandas",
            (
                Param("chars", "bool", "False"),
                Param("coordinates", COORDINATES, '"document"', keyword_only=True),
            ),
            "Any",
            "`to_arrow(...).to_pandas()`: a `pandas.DataFrame` (needs pyarrow and pandas)."),
        Method(
            "draw",
            (
                Param("page_index", "int"),
                Param("blocks", "Iterable[TextBlock] | None", "None", keyword_only=True),
                Param("highlight", HIGHLIGHT, "None", keyword_only=True),
                Param("show_chars", "bool", "False", keyword_only=True),
                Param("background", 'Literal["auto", "none", "render"]', '"auto"',
                      keyword_only=True),
                Param("source", f"{SOURCE} | None", "None", keyword_only=True),
                Param("password", PASSWORD, "None", keyword_only=True),
            ),
            "PageDrawing",
            """An SVG picture of page `page_index` (0-based) and the text read on it.

The page box, each block's box (of `blocks`, default all of the page)
with its text where it was read, an outline per character with
`show_chars=True`, and the rectangles of `highlight` (rectangles,
matches, blocks, or lists of them; a list of lists gives each inner list
a colour) in translucent colours, in page points. With `source` (the
document, and its `password`) and pypdfium2 installed
(`pip install 'tressa[render]'`), the rendered page lies underneath;
`background="none"` leaves it out, `"render"` requires it.""",
            python=True),
        Property("text", "str", "The document's text, page by page in reading order."),
        Property("text_blocks", "list[TextBlock]"),
        Property("doc_rect", "Rectangle", "The union of the page rectangles."),
        Property("page_rects", "list[Rectangle]"),
        Property("diagnostics", "DocumentDiagnostics"),
        *PICKLE_METHODS,
    ),
)

RECTANGLE = Class(
    "Rectangle",
    doc="""top, left, bottom, right in points, y downwards; edges may be given in either order.

Immutable and hashable: `with_top(...)`, `with_coords(...)` and the other
`with_` methods return changed copies. Iterating gives (top, left,
bottom, right).""",
    members=(
        Init((Param("top", "float"), Param("left", "float"), Param("bottom", "float"),
              Param("right", "float"))),
        Property("top", "float"),
        Property("left", "float"),
        Property("bottom", "float"),
        Property("right", "float"),
        Property("width", "float", "The horizontal extent: max(left, right) - min(left, right)."),
        Property("height", "float", "The vertical extent: max(top, bottom) - min(top, bottom)."),
        Property("area", "float", "width * height."),
        Method("as_tuple", (), "tuple[float, float, float, float]",
               "`(top, left, bottom, right)`."),
        Method("distance", (OTHER,), "float", "Distance between the centres."),
        Method(
            "with_coords",
            tuple(Param(edge, "float | None", "None", keyword_only=True)
                  for edge in ("top", "left", "bottom", "right")),
            "Rectangle",
            "A copy with the given edges replaced; None keeps an edge."),
        Method("with_top", (Param("top", "float"),), "Rectangle"),
        Method("with_left", (Param("left", "float"),), "Rectangle"),
        Method("with_bottom", (Param("bottom", "float"),), "Rectangle"),
        Method("with_right", (Param("right", "float"),), "Rectangle"),
        Method(
            "with_margin",
            tuple(Param(edge, "float", "0.0", keyword_only=True)
                  for edge in ("top", "bottom", "left", "right")),
            "Rectangle"),
        Method(
            "expand",
            (
                Param("rectangles", "Sequence[Rectangle]"),
                Param("directions", "Sequence[str]"),
                Param("maximum_bounds", "Rectangle"),
            ),
            "Rectangle",
            'Grows towards "up", "down", "left" and "right" until `rectangles` or the bounds stop'
            " it."),
        Method("get_center", (), "tuple[float, float]"),
        Method("overlap_percentage", (OTHER,), "float",
               "The fraction (0..1) of this rectangle's area that `other` covers."),
        Method("overlaps_horizontally", (OTHER,), "bool"),
        Method("contains_left_side", (OTHER,), "bool"),
        Method("overlaps", (OTHER, Param("pct", "float", "0.0")), "bool"),
        Method("validate", (), "bool", "Whether the rectangle has a positive width and height."),
        Method(
            "overlaps_with_margins",
            (OTHER, *(Param(edge, "float", "0.0") for edge in ("top", "bottom", "left", "right"))),
            "bool"),
        Method("vertical_overlap", (OTHER, Param("threshold", "float")), "bool"),
        Method("corner", (Param("left_right", "str"), Param("top_bottom", "str")), "Point",
               'The corner named by "left"/"right" and "top"/"bottom".'),
        *EQUALITY,
        Special("__hash__", (), "int", nanobind=False),
        Special("__iter__", (), "Iterator[float]", nanobind=False),
        REDUCE,
    ),
)

POINT = Class(
    "Point",
    doc='A point (x, y) in points, y downwards, made by `Rectangle.corner`.',
    hashable=True,
    members=(
        Property("x", "float"),
        Property("y", "float"),
        Method("distance", (Param("other", "Point"),), "float"),
        *PICKLE_METHODS,
    ),
)

TEXT_BLOCK = Class(
    "TextBlock",
    hashable=False,
    doc="""A word-level block of text with its rectangle, character boxes and style.

The style attributes are those of its first character; a block made from
Python has none (None, or False for bold and italic).""",
    members=(
        Init((Param("rect", "Rectangle"), Param("text", "str"))),
        Property("text", "str"),
        Property("rect", "Rectangle"),
        Property("page_index", "int"),
        Property("chars", "list[TextChar]"),
        *STYLE,
        *EQUALITY,
        *PICKLE_METHODS,
    ),
)

TEXT_CHAR = Class(
    "TextChar",
    doc="One character with its box and style.",
    members=(
        Property("ch", "str"),
        Property("rect", "Rectangle"),
        *STYLE,
        *PICKLE_METHODS,
    ),
)

DOCUMENT_DIAGNOSTICS = Class(
    "DocumentDiagnostics",
    doc="What extraction noticed: pages dominated by large images, obfuscated text.",
    members=(
        Property("large_image_presence", "bool"),
        Property("large_image_pages", "list[int]"),
        Property("obfuscated_text_present", "bool"),
        *PICKLE_METHODS,
    ),
)

TEXT_MATCH = Class(
    "TextMatch",
    final=True,
    doc="One exact match of a pattern in an index's text (from `TextBlockIndex.matches`).",
    members=(
        Property("text", "str", "Exactly the matched characters: `index.text[start:end]`."),
        Property("start", "int"),
        Property("end", "int"),
        Property("page_index", "int"),
        Property("rects", "list[Rectangle]",
                 "One rectangle per line, covering only the matched characters."),
        Property("chars", "list[TextChar]"),
        Property("blocks", "list[TextBlock]"),
        Method("group", (Param("group", "int | str", "0"),), "str | None",
               "The text of a group by number or name; None when it took no part."),
        Method("groups", (), "tuple[str | None, ...]"),
        *PICKLE_METHODS,
    ),
)

PAGE_DRAWING = Class(
    "PageDrawing",
    python=True,
    bases=("str",),
    doc="""An SVG picture of one page, from `TextBlockIndex.draw`.

It is the SVG text itself (a `str`): write it to a file, or let Jupyter
show it, which it does through `_repr_svg_`.""",
    members=(
        Property("svg", "str", "The SVG text as a plain `str`."),
        Property("page_index", "int", "The page drawn (0-based)."),
        Property("width", "float", "The displayed page's width in points."),
        Property("height", "float", "The displayed page's height in points."),
        Method("save", (Param("path", PATH),), "None", "Writes the SVG to `path` in UTF-8."),
        Special("_repr_svg_", (), "str", nanobind=False),
        Special("__repr__", (), "str", nanobind=False),
    ),
)

# In the order of the module's __all__.
CLASSES = (TEXT_BLOCK_INDEX, RECTANGLE, POINT, TEXT_BLOCK, TEXT_CHAR, DOCUMENT_DIAGNOSTICS,
           TEXT_MATCH, PAGE_DRAWING)

# The exceptions, bases first; each keeps a builtin base, so code that
# catches ValueError or RuntimeError keeps catching them.
ERRORS = (
    Error("PdfError", ("Exception",),
          "Base of the errors raised for a document that cannot be opened."),
    Error("PasswordError", ("PdfError", "ValueError"),
          "The document is encrypted and no password was given (\"a password is required\"),\n"
          "or the password given opens it neither as user nor as owner\n"
          "(\"invalid password for encrypted PDF\")."),
    Error("UnsupportedEncryptionError", ("PdfError", "RuntimeError"),
          "The document is encrypted by a method tressa does not implement."),
    Error("NotPdfError", ("PdfError", "ValueError"),
          "The input is not a PDF: no %PDF header and no object, or no page found."),
)

STUB_MODULE_DOC = """Word-level text blocks with character boxes from PDF documents, and queries on them.

Coordinates are document coordinates in points: the pages are stacked
downwards in page order, x grows to the right and y grows downwards, so a
rectangle's top is its smaller y."""

STUB_IMPORTS = (
    "import os",
    "from collections.abc import Iterable, Iterator, Sequence",
    "from typing import Any, Literal, final",
)
