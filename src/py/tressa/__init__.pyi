"""Word-level text blocks with character boxes from PDF documents, and queries on them.

Coordinates are document coordinates in points: the pages are stacked
downwards in page order, x grows to the right and y grows downwards, so a
rectangle's top is its smaller y.
"""

import os
from collections.abc import Sequence
from typing import Any, final

__all__ = [
    "TextBlockIndex",
    "Rectangle",
    "Point",
    "TextBlock",
    "TextChar",
    "DocumentDiagnostics",
    "TextMatch",
]

__version__: str

@final
class TextBlockIndex:
    """The text blocks of one PDF document with a spatial index over them.

    `obj` is the document: `bytes` (read in place), another bytes-like object
    or sequence of integers 0..255 (copied once), a `str` path or an
    `os.PathLike` returning a `str`. `concurrency` is "on", "off" or "auto"
    (page extraction on worker threads). An index may only be used on the
    thread that created (or unpickled) it; pickling gives a compact form of its
    blocks, characters, styles, page rectangles and diagnostics.

    Raises ValueError for a wrong password or a malformed encryption
    dictionary, RuntimeError for an unsupported encryption, OSError when a
    path cannot be read.
    """

    def __init__(
        self,
        obj: bytes | bytearray | memoryview | Sequence[int] | str | os.PathLike[str],
        password: str | bytes | bytearray | memoryview | Sequence[int] | None = None,
        concurrency: str = "on",
    ) -> None: ...
    @classmethod
    def from_path(
        cls,
        path: str | os.PathLike[str],
        password: str | bytes | bytearray | memoryview | Sequence[int] | None = None,
        concurrency: str = "on",
    ) -> TextBlockIndex:
        """Opens the document at `path` (a `str` or an `os.PathLike`)."""
    @classmethod
    def open(
        cls,
        source: bytes | bytearray | memoryview | Sequence[int] | str | os.PathLike[str],
        *,
        password: str | bytes | bytearray | memoryview | Sequence[int] | None = None,
        concurrency: str = "on",
        ocr_layer: bool = False,
    ) -> TextBlockIndex:
        """Opens a document from bytes, a path or an `os.PathLike`.

        `ocr_layer=True` also keeps text in render mode 3, the invisible text
        layer of OCR'd scans; clipped, near-white, transparent and render mode
        7 text still stays out.
        """
    def search(self, rect: Rectangle, overlap: float) -> list[TextBlock]:
        """Blocks of which `rect` covers at least the fraction `overlap` (0..1) of their area."""
    def search_regex(self, pattern: str) -> list[TextBlock]:
        """Blocks matched by `pattern` (case-insensitive unless the pattern says otherwise).

        A match spanning several blocks gives one merged block. Raises
        ValueError for an invalid pattern.
        """
    def has_regex(self, pattern: str) -> bool:
        """Whether `pattern` matches anywhere in the document's text."""
    def matches(self, pattern: str, case_sensitive: bool = False) -> list[TextMatch]:
        """Every match of `pattern` exactly: text, offsets, groups, rectangles per line.

        Raises ValueError for an invalid pattern.
        """
    def scoped(
        self,
        rect: Rectangle,
        overlap: float = 0.0,
        merge_threshold: float = 0.0,
        normalize: bool = False,
        no_numeric_pair_merge: bool = False,
        no_date_pair_merge: bool = False,
    ) -> TextBlockIndex:
        """A new index over the blocks in `rect`, lines optionally normalised and merged."""
    def split(self, pattern: str, boundaries: Rectangle | None = None) -> TextBlockIndex:
        """A new index in which blocks are cut around the first match of `pattern`."""
    def page_text(self, page_index: int) -> str:
        """The text of page `page_index` (0-based) in reading order, column by column.

        Lines are joined by "\\n" and followed by a final "\\n"; a page
        without text gives "". Raises IndexError for a page that does not exist.
        """
    def page_blocks(self, page_index: int) -> list[TextBlock]:
        """The blocks of page `page_index` (0-based) in the reading order of `page_text`."""
    def to_page_space(self, rect: Rectangle) -> tuple[int, Rectangle]:
        """`(page_index, rect in page coordinates)` for a rectangle in document coordinates.

        Page coordinates are points from the top-left corner of the displayed
        page, y downwards. Raises ValueError when no page holds the rectangle's
        vertical centre.
        """
    def to_document_space(self, page_index: int, rect: Rectangle) -> Rectangle:
        """`rect` from the coordinates of page `page_index` to document coordinates."""
    def to_arrow(self, chars: bool = False) -> Any:
        """The blocks (or, with `chars=True`, the characters) as a `pyarrow.Table`.

        Columns: page (int64), top, left, bottom, right (float64), text
        (string), and the style: font_name (dictionary of strings), font_size,
        color_r, color_g, color_b (float64), bold, italic (bool), null where
        unknown; with `chars=True` first block (int64), the character's block
        position in `text_blocks`. Needs pyarrow (`pip install 'tressa[arrow]'`).
        """
    def to_pandas(self, chars: bool = False) -> Any:
        """`to_arrow(chars).to_pandas()`: a `pandas.DataFrame` (needs pyarrow and pandas)."""
    @property
    def text(self) -> str:
        """The document's text, page by page in reading order."""
    @property
    def text_blocks(self) -> list[TextBlock]: ...
    @property
    def doc_rect(self) -> Rectangle:
        """The union of the page rectangles."""
    @property
    def page_rects(self) -> list[Rectangle]: ...
    @property
    def diagnostics(self) -> DocumentDiagnostics: ...

class Rectangle:
    """top, left, bottom, right; edges may be given in either order."""

    top: float
    left: float
    bottom: float
    right: float
    def __init__(self, top: float, left: float, bottom: float, right: float) -> None: ...
    def distance(self, other: Rectangle) -> float:
        """Distance between the centres."""
    def with_coords(
        self,
        *,
        top: float | None = None,
        left: float | None = None,
        bottom: float | None = None,
        right: float | None = None,
    ) -> Rectangle: ...
    def with_top(self, top: float) -> Rectangle: ...
    def with_left(self, left: float) -> Rectangle: ...
    def with_bottom(self, bottom: float) -> Rectangle: ...
    def with_right(self, right: float) -> Rectangle: ...
    def with_margin(
        self, *, top: float = 0.0, bottom: float = 0.0, left: float = 0.0, right: float = 0.0
    ) -> Rectangle: ...
    def expand(
        self, rectangles: Sequence[Rectangle], directions: Sequence[str], maximum_bounds: Rectangle
    ) -> Rectangle:
        """Grows towards "up", "down", "left" and "right" until `rectangles` or the bounds stop it."""
    def get_center(self) -> tuple[float, float]: ...
    def overlap_percentage(self, other: Rectangle) -> float:
        """The fraction (0..1) of this rectangle's area that `other` covers."""
    def overlaps_horizontally(self, other: Rectangle) -> bool: ...
    def contains_left_side(self, other: Rectangle) -> bool: ...
    def overlaps(self, other: Rectangle, pct: float = 0.0) -> bool: ...
    def validate(self) -> bool:
        """Whether the rectangle has a positive width and height."""
    def overlaps_with_margins(
        self,
        other: Rectangle,
        top: float = 0.0,
        bottom: float = 0.0,
        left: float = 0.0,
        right: float = 0.0,
    ) -> bool: ...
    def vertical_overlap(self, other: Rectangle, threshold: float) -> bool: ...
    def corner(self, left_right: str, top_bottom: str) -> Point:
        """The corner named by "left"/"right" and "top"/"bottom"."""
    def __eq__(self, other: object) -> bool: ...
    def __ne__(self, other: object) -> bool: ...
    __hash__: None  # type: ignore[assignment]

class Point:
    @property
    def x(self) -> float: ...
    @property
    def y(self) -> float: ...
    def distance(self, other: Point) -> float: ...

class TextBlock:
    """A word-level block of text with its rectangle, character boxes and style.

    The style attributes are those of its first character; a block made from
    Python has none (None, or False for bold and italic).
    """

    def __init__(self, rect: Rectangle, text: str) -> None: ...
    @property
    def text(self) -> str: ...
    @property
    def rect(self) -> Rectangle:
        """A copy of the block's rectangle."""
    @property
    def page_index(self) -> int: ...
    @property
    def chars(self) -> list[TextChar]: ...
    @property
    def font_name(self) -> str | None:
        """The font's name without a subset prefix ("Helvetica-Bold"); None when unknown."""
    @property
    def font_size(self) -> float | None:
        """Size on the page in points (after the text and page matrices), to 1/100."""
    @property
    def color(self) -> tuple[float, float, float] | None:
        """The fill as (red, green, blue) in 0..1; None when unknown (e.g. a pattern)."""
    @property
    def bold(self) -> bool:
        """From the font descriptor's flags and weight, or the font's name."""
    @property
    def italic(self) -> bool:
        """From the font descriptor's flags and italic angle, or the font's name."""
    def __eq__(self, other: object) -> bool: ...
    def __ne__(self, other: object) -> bool: ...
    __hash__: None  # type: ignore[assignment]

class TextChar:
    """One character with its box and style."""

    @property
    def ch(self) -> str: ...
    @property
    def rect(self) -> Rectangle: ...
    @property
    def font_name(self) -> str | None:
        """The font's name without a subset prefix ("Helvetica-Bold"); None when unknown."""
    @property
    def font_size(self) -> float | None:
        """Size on the page in points (after the text and page matrices), to 1/100."""
    @property
    def color(self) -> tuple[float, float, float] | None:
        """The fill as (red, green, blue) in 0..1; None when unknown (e.g. a pattern)."""
    @property
    def bold(self) -> bool:
        """From the font descriptor's flags and weight, or the font's name."""
    @property
    def italic(self) -> bool:
        """From the font descriptor's flags and italic angle, or the font's name."""

class DocumentDiagnostics:
    @property
    def large_image_presence(self) -> bool: ...
    @property
    def large_image_pages(self) -> list[int]: ...
    @property
    def obfuscated_text_present(self) -> bool: ...

@final
class TextMatch:
    """One exact match of a pattern in an index's text (from `TextBlockIndex.matches`)."""

    @property
    def text(self) -> str:
        """Exactly the matched characters: `index.text[start:end]`."""
    @property
    def start(self) -> int: ...
    @property
    def end(self) -> int: ...
    @property
    def page_index(self) -> int: ...
    @property
    def rects(self) -> list[Rectangle]:
        """One rectangle per line, covering only the matched characters."""
    @property
    def chars(self) -> list[TextChar]: ...
    @property
    def blocks(self) -> list[TextBlock]: ...
    def group(self, group: int | str = 0) -> str | None:
        """The text of a group by number or name; None when it took no part."""
    def groups(self) -> tuple[str | None, ...]: ...
