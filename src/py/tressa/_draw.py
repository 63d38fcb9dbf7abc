"""Pictures of what was read: one page of a `TextBlockIndex` as SVG.

`draw` (attached to the index as `TextBlockIndex.draw`) draws the page box,
each block's box with its text laid where it was read, optionally an outline
per character, and highlighted rectangles in translucent colours. With the
document given and pypdfium2 installed, the rendered page lies underneath.
Everything is in the page's own coordinates (points from the top-left corner
of the displayed page, y downwards), so one SVG unit is one point. Only the
public API of the index is used.
"""

from __future__ import annotations

import math
import os
import warnings
from collections.abc import Iterable, Sequence
from typing import TYPE_CHECKING, Any, Literal, Union

from tressa._core import Rectangle, TextBlock, TextBlockIndex, TextMatch

if TYPE_CHECKING:
    # What `highlight` takes: a rectangle, anything with `rects` or `rect`, or
    # (nested) iterables of those.
    Highlight = Union[Rectangle, TextMatch, TextBlock, Iterable[Any], None]
    Box = tuple[float, float, float, float]  # top, left, bottom, right in page points

# The page image is rendered at this many pixels per point.
RENDER_SCALE = 2.0

RENDER_HINT = "install it with: pip install 'tressa[render]' (or pip install pypdfium2)"

# One colour per group of highlights, in turn.
HIGHLIGHT_COLOURS = ("#ff9f1c", "#2ec4b6", "#e71d36", "#8338ec", "#3a86ff", "#06d6a0")

# Where the baseline sits in a character box, as a fraction of the box's
# height from its bottom (the boxes reach from the descent to the ascent).
DESCENT = 0.2

# What XML cannot hold (controls, lone surrogates, U+FFFE and U+FFFF) shown as
# U+FFFD, and the white space that would break a line, as a space.
_TO_XML: dict[int, str] = {
    **{c: "\ufffd" for c in (*range(0x20), *range(0xD800, 0xE000), 0xFFFE, 0xFFFF)},
    **{ord(c): " " for c in "\t\n\r"},
}


class PageDrawing(str):
    """An SVG picture of one page, from `TextBlockIndex.draw`.

    It is the SVG text itself (a `str`): write it to a file, or let Jupyter
    show it, which it does through `_repr_svg_`. `page_index`, `width` and
    `height` say which page it shows and its size in points.
    """

    __module__ = "tressa"

    def __new__(cls, svg: str = "", page_index: int = 0, width: float = 0.0,
                height: float = 0.0) -> PageDrawing:
        drawing = super().__new__(cls, svg)
        drawing._page_index = page_index
        drawing._size = (width, height)
        return drawing

    _page_index: int
    _size: tuple[float, float]

    @property
    def svg(self) -> str:
        """The SVG text as a plain `str`."""
        return str.__str__(self)

    @property
    def page_index(self) -> int:
        """The page drawn (0-based)."""
        return self._page_index

    @property
    def width(self) -> float:
        """The displayed page's width in points."""
        return self._size[0]

    @property
    def height(self) -> float:
        """The displayed page's height in points."""
        return self._size[1]

    def save(self, path: str | os.PathLike[str]) -> None:
        """Writes the SVG to `path` in UTF-8."""
        with open(path, "w", encoding="utf-8", newline="") as f:
            f.write(self)

    def _repr_svg_(self) -> str:
        return str.__str__(self)

    def __repr__(self) -> str:
        return (f"<PageDrawing of page {self._page_index}: {self.width:g} x {self.height:g} pt, "
                f"{len(self)} characters of SVG>")


def draw(self: TextBlockIndex, page_index: int, *,
         blocks: Iterable[TextBlock] | None = None, highlight: Highlight = None,
         show_chars: bool = False, background: Literal["auto", "none", "render"] = "auto",
         source: Any = None, password: Any = None) -> PageDrawing:
    """An SVG picture of page `page_index` (0-based) and the text read on it.

    It shows the page box, each block's box with its text set where it was
    read, with `show_chars=True` a light outline per character, and the
    rectangles of `highlight` in translucent colours. `blocks` chooses the
    blocks (default: all of the page; blocks of other pages are left out).
    `highlight` takes a `Rectangle`, a `TextMatch` (its `rects`), a
    `TextBlock`, anything else with `rects` or `rect`, or a list of these (in
    document coordinates, as the index gives them; those of other pages are
    left out); the items of a list share a colour, and a list of lists gives
    each inner list a colour of its own.

    The SVG is in page points, y downwards (`to_page_space`). With
    `source` (the document the index was made from: bytes or a path, with
    `password`) and pypdfium2 installed, the rendered page lies underneath
    (`background="auto"`, the default); otherwise the page is pale.
    `background="none"` leaves the image out; `background="render"`
    requires it (ImportError without pypdfium2, ValueError without
    `source`). The result is a `PageDrawing`: the SVG text, which Jupyter
    shows as a picture.
    """
    if isinstance(page_index, bool) or not isinstance(page_index, int):
        raise TypeError(f"draw() argument 'page_index' must be int, not "
                        f"{type(page_index).__name__}")
    page_rects = self.page_rects
    if not 0 <= page_index < len(page_rects):
        raise IndexError(f"page_index {page_index} out of range for a document of "
                         f"{len(page_rects)} pages")
    if background not in ("auto", "none", "render"):
        raise ValueError(f"background must be \"auto\", \"none\" or \"render\", not "
                         f"{background!r}")
    page = page_rects[page_index]
    width, height = page.width, page.height

    image = None
    if background == "render" or (background == "auto" and source is not None):
        image = _page_image(source, password, page_index, required=background == "render")

    chosen = self.page_blocks(page_index) if blocks is None else list(blocks)
    placed = []  # (block, its box on the page)
    for block in chosen:
        box = _box_on_page(self, block.rect, page_index)
        if box is not None:
            placed.append((block, box))
    groups = [[box for rect in group if (box := _box_on_page(self, rect, page_index))]
              for group in _highlight_groups(highlight)]

    n = _number
    out = [
        f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
        f'width="{n(width)}" height="{n(height)}" viewBox="0 0 {n(width)} {n(height)}">',
        f"<title>page {page_index + 1}</title>",
    ]
    if image is not None:
        out.append(f'<image class="page-image" x="0" y="0" width="{n(width)}" '
                   f'height="{n(height)}" preserveAspectRatio="none" '
                   f'xlink:href="data:image/png;base64,{image}"/>')
    else:
        out.append(f'<rect class="page" width="{n(width)}" height="{n(height)}" '
                   f'fill="#fbfaf5"/>')
    for number, group in enumerate(g for g in groups if g):
        colour = HIGHLIGHT_COLOURS[number % len(HIGHLIGHT_COLOURS)]
        out.append(f'<g class="highlight" fill="{colour}" fill-opacity="0.35" '
                   f'stroke="{colour}" stroke-width="0.8">')
        out += [_rect(box) for box in group]
        out.append("</g>")
    if show_chars:
        top, left = page.top, page.left
        path = []
        for block, _ in placed:
            for char in block.chars:
                r = char.rect
                c = (r.top - top, r.left - left, r.bottom - top, r.right - left)
                if all(map(math.isfinite, c)):
                    path.append(f"M{n(c[1])} {n(c[0])}H{n(c[3])}V{n(c[2])}H{n(c[1])}Z")
        if path:
            out.append(f'<path class="chars" fill="none" stroke="#7a8fa6" stroke-opacity="0.6" '
                       f'stroke-width="0.25" d="{"".join(path)}"/>')
    out.append('<g class="blocks" fill="#3a86ff" fill-opacity="0.06" stroke="#1f5fcc" '
               'stroke-width="0.5">')
    out += [_rect(box) for _, box in placed]
    out.append("</g>")
    text_style = ('fill="#c0182b" fill-opacity="0.7"' if image is not None else 'fill="#1b1b1b"')
    out.append(f'<g class="text" {text_style} font-family="Helvetica, Arial, sans-serif" '
               f'style="white-space:pre">')
    for block, box in placed:
        out += _text(block, box, page)
    out.append("</g>")
    out.append(f'<rect class="page-box" width="{n(width)}" height="{n(height)}" fill="none" '
               f'stroke="#8c8c8c" stroke-width="0.5"/>')
    out.append("</svg>\n")
    return PageDrawing("\n".join(out), page_index, width, height)


# -- Geometry ------------------------------------------------------------------


def _box_on_page(index: TextBlockIndex, rect: Rectangle, page_index: int) -> Box | None:
    """`rect` (document coordinates) in the coordinates of page `page_index`, or
    None when it lies on another page or has no finite position."""
    try:
        page, box = index.to_page_space(rect)
    except ValueError:
        return None
    coords = (box.top, box.left, box.bottom, box.right)
    if page != page_index or not all(map(math.isfinite, coords)):
        return None
    return coords


def _highlight_groups(highlight: Highlight) -> list[list[Rectangle]]:
    """The rectangles of `highlight` by colour: the items given directly share the
    first, each nested iterable has one of its own."""
    if highlight is None:
        return []
    direct = _rects_of(highlight)
    if direct is not None:
        return [direct]
    if isinstance(highlight, (str, bytes)) or not isinstance(highlight, Iterable):
        raise _highlight_error(highlight)
    shared: list[Rectangle] = []
    groups: list[list[Rectangle]] = [shared]
    for item in highlight:
        rects = _rects_of(item)
        if rects is not None:
            shared.extend(rects)
        elif isinstance(item, Iterable) and not isinstance(item, (str, bytes)):
            groups.append(_flat_rects(item))
        else:
            raise _highlight_error(item)
    return groups


def _flat_rects(items: Iterable[Any]) -> list[Rectangle]:
    out: list[Rectangle] = []
    for item in items:
        rects = _rects_of(item)
        if rects is not None:
            out.extend(rects)
        elif isinstance(item, Iterable) and not isinstance(item, (str, bytes)):
            out.extend(_flat_rects(item))
        else:
            raise _highlight_error(item)
    return out


def _rects_of(item: Any) -> list[Rectangle] | None:
    """The rectangles one highlighted item stands for, or None when it is not one."""
    if isinstance(item, Rectangle):
        return [item]
    rects = getattr(item, "rects", None)
    if rects is not None:
        return [r for r in rects if isinstance(r, Rectangle)]
    rect = getattr(item, "rect", None)
    if isinstance(rect, Rectangle):
        return [rect]
    return None


def _highlight_error(item: Any) -> TypeError:
    return TypeError(f"highlight takes Rectangle, TextMatch, TextBlock (anything with rects or "
                     f"rect) or lists of them, not {type(item).__name__}")


# -- SVG -----------------------------------------------------------------------


def _number(value: float) -> str:
    """A coordinate to 1/100 pt, without trailing zeros."""
    text = f"{value:.2f}".rstrip("0").rstrip(".")
    return "0" if text == "-0" else text


def _rect(box: Box) -> str:
    top, left, bottom, right = box
    n = _number
    return (f'<rect x="{n(min(left, right))}" y="{n(min(top, bottom))}" '
            f'width="{n(abs(right - left))}" height="{n(abs(bottom - top))}"/>')


def _escape(text: str) -> str:
    """`text` as XML character data or attribute value: markup escaped, and the
    characters XML cannot hold (controls, lone surrogates) shown as U+FFFD."""
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;").translate(_TO_XML))


def _direction(boxes: Sequence[Box], text: str) -> str:
    """Which way a block's text runs on the displayed page: "right", "left"
    (upside down), "down" or "up", from its first and last characters."""
    if len(boxes) < 2:
        return "right"
    import unicodedata  # here, not at the package's import

    first, last = boxes[0], boxes[-1]
    dx = (last[1] + last[3] - first[1] - first[3]) / 2
    dy = (last[0] + last[2] - first[0] - first[2]) / 2
    if abs(dy) > abs(dx):
        return "down" if dy > 0 else "up"
    if dx < 0 and not any(unicodedata.bidirectional(ch) in ("R", "AL") for ch in text):
        return "left"
    return "right"


def _upright(text: str) -> bool:
    """Whether vertical text keeps its glyphs upright (East Asian wide characters)."""
    import unicodedata
    wide = sum(unicodedata.east_asian_width(ch) in ("W", "F") for ch in text)
    return wide * 2 > len(text)


def _text(block: TextBlock, box: Box, page: Rectangle) -> list[str]:
    """The SVG text elements that lay the block's text over its box, along the
    direction it runs, stretched to the box's length."""
    text = block.text
    if not text.strip():
        return []
    n = _number
    chars = block.chars
    boxes = [(c.rect.top - page.top, c.rect.left - page.left, c.rect.bottom - page.top,
              c.rect.right - page.left) for c in chars]
    top, left, bottom, right = box
    width, height = right - left, bottom - top
    direction = _direction(boxes, text)
    if direction in ("down", "up") and _upright(text):
        # Vertical East Asian writing: each character upright in its own box.
        out = []
        for char, (t, l, b, r) in zip(chars, boxes):
            size = min(r - l, b - t)
            if size > 0 and char.ch.strip() and all(map(math.isfinite, (t, l, b, r))):
                out.append(f'<text x="{n((l + r) / 2)}" y="{n(b - DESCENT * (b - t))}" '
                           f'font-size="{n(size)}" text-anchor="middle">'
                           f'{_escape(char.ch)}</text>')
        return out
    if direction in ("right", "left"):
        size, length = height, width
        if direction == "right":
            place = f'x="{n(left)}" y="{n(bottom - DESCENT * height)}"'
        else:
            place = f'transform="translate({n(right)} {n(top + DESCENT * height)}) rotate(180)"'
    else:
        size, length = width, height
        if direction == "down":
            place = f'transform="translate({n(left + DESCENT * width)} {n(top)}) rotate(90)"'
        else:
            place = f'transform="translate({n(right - DESCENT * width)} {n(bottom)}) rotate(-90)"'
    if size <= 0 or length <= 0:
        return []
    style = ""
    if block.bold:
        style += ' font-weight="bold"'
    if block.italic:
        style += ' font-style="italic"'
    return [f'<text {place} font-size="{n(size)}" textLength="{n(length)}" '
            f'lengthAdjust="spacingAndGlyphs"{style}>{_escape(text)}</text>']


# -- The page image ------------------------------------------------------------


def _page_image(source: Any, password: Any, page_index: int,
                required: bool) -> str | None:
    """The page rendered by pypdfium2 as base64 PNG, or None. When `required` is
    False a missing pypdfium2 or source gives None, and a document PDFium cannot
    render a warning and None; when True they raise."""
    try:
        import pypdfium2
    except ImportError as error:
        if required:
            raise ImportError(f"draw(background=\"render\") needs pypdfium2; {RENDER_HINT}"
                              ) from error
        return None
    if source is None:
        if required:
            raise ValueError("draw(background=\"render\") needs the document: pass source= "
                             "(the bytes or path the index was made from)")
        return None
    data = _source_bytes(source)
    if password is not None and not isinstance(password, str):
        password = bytes(password).decode("utf-8", "replace")
    try:
        pdf = pypdfium2.PdfDocument(data, password=password)
        try:
            if page_index >= len(pdf):
                raise IndexError(f"PDFium finds {len(pdf)} pages, not page_index {page_index}")
            page = pdf[page_index]
            bitmap = page.render(scale=RENDER_SCALE, rev_byteorder=True)
            png = _png(memoryview(bitmap.buffer).cast("B"), bitmap.width, bitmap.height,
                       bitmap.stride, bitmap.n_channels)
        finally:
            pdf.close()
    except Exception as error:  # PDFium's errors, a page it lacks
        if required:
            raise
        warnings.warn(f"the page image is left out: {type(error).__name__}: {error}",
                      RuntimeWarning, stacklevel=3)
        return None
    import base64

    return base64.b64encode(png).decode("ascii")


def _source_bytes(source: Any) -> bytes:
    """The document's bytes from what `TextBlockIndex` opens: bytes-like objects,
    sequences of integers, `str` paths and `os.PathLike` objects."""
    if isinstance(source, (str, os.PathLike)):
        with open(source, "rb") as f:
            return f.read()
    if isinstance(source, bytes):
        return source
    return bytes(source)


def _png(pixels: memoryview, width: int, height: int, stride: int, channels: int) -> bytes:
    """A PNG file of 8-bit pixels in rows of `stride` bytes: gray, RGB or RGBA."""
    import struct
    import zlib

    colour_type = {1: 0, 3: 2, 4: 6}[channels]
    row = width * channels
    raw = b"".join(b"\x00" + pixels[y * stride:y * stride + row] for y in range(height))

    def chunk(kind: bytes, data: bytes) -> bytes:
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 6))
            + chunk(b"IEND", b""))
