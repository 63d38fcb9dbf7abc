"""TextBlockIndex.draw: an SVG picture of a page and what was read on it."""

import base64
import pickle
import re
import struct
import sys
import xml.etree.ElementTree as ET
import zlib

import pytest
from conftest import needs_text
from corpus_files import CORPUS

import pdfgen
from tressa import PageDrawing, Rectangle, TextBlock, TextBlockIndex

pytestmark = needs_text

SVG = "{http://www.w3.org/2000/svg}"
XLINK = "{http://www.w3.org/1999/xlink}"


def parse(drawing):
    return ET.fromstring(drawing)


def group(root, name):
    """The elements of the group (or the single element) of class `name`."""
    found = [e for e in root.iter() if e.get("class") == name]
    return list(found[0]) if found and found[0].tag == SVG + "g" else found


def box_of(rect_element):
    x, y, w, h = (float(rect_element.get(k)) for k in ("x", "y", "width", "height"))
    return (y, x, y + h, x + w)


def assert_close(got, want, tolerance=0.006):
    assert len(got) == len(want)
    for g, w in zip(got, want):
        assert all(abs(a - b) <= tolerance for a, b in zip(g, w)), (g, w)


def page_box(index, rect):
    _, box = index.to_page_space(rect)
    return box.as_tuple()


@pytest.fixture(scope="module")
def doc():
    """Page 1 upright, page 2 turned by /Rotate 90, page 3 with text needing escapes."""
    pdf = pdfgen.build_pdf([
        pdfgen.Page([pdfgen.Text(72, 720, "Invoice 42"), pdfgen.Text(72, 690, "Total: 12.50")]),
        pdfgen.Page([pdfgen.Text(72, 500, "Turned total", size=20)], rotate=90),
        pdfgen.Page([pdfgen.Text(72, 150, 'a<b & "c" > d'), pdfgen.Text(72, 120, "Привет мир")],
                    width=300, height=200),
    ])
    return pdf, TextBlockIndex(pdf)


@pytest.mark.parametrize("page", [0, 1, 2])
def test_blocks_and_text_sit_in_page_coordinates(doc, page):
    _, index = doc
    root = parse(index.draw(page, background="none"))
    shown = index.page_rects[page]
    assert root.get("viewBox") == f"0 0 {shown.width:g} {shown.height:g}"
    blocks = index.page_blocks(page)
    assert_close([box_of(r) for r in group(root, "blocks")],
                 [page_box(index, b.rect) for b in blocks])
    texts = group(root, "text")
    assert [t.text for t in texts] == [b.text for b in blocks]
    assert {t.get("textLength") is not None for t in texts} == {True}
    if page == 1:  # text running down the turned page is laid along its boxes
        assert all(re.search(r"rotate\(90\)$", t.get("transform")) for t in texts)


def test_blocks_argument_draws_those_of_the_page(doc):
    _, index = doc
    chosen = [index.page_blocks(0)[1], *index.page_blocks(1)]
    root = parse(index.draw(0, blocks=chosen, show_chars=True, background="none"))
    assert [t.text for t in group(root, "text")] == ["42"]
    [chars] = group(root, "chars")
    assert chars.get("d").count("M") == 2
    assert group(parse(index.draw(0, blocks=[], background="none")), "blocks") == []


def test_highlight_kinds_and_colours(doc):
    _, index = doc
    total = index.matches("total")  # one on page 0, one on page 1
    block = index.page_blocks(0)[0]
    rect = Rectangle(100, 50, 120, 80)

    class Cell:  # anything with a rect
        rect = Rectangle(10, 10, 20, 20)

    def highlights(highlight):
        root = parse(index.draw(0, highlight=highlight, background="none"))
        groups = [e for e in root.iter() if e.get("class") == "highlight"]
        return [(g.get("fill"), [box_of(r) for r in g]) for g in groups]

    assert highlights(None) == []
    [(_, boxes)] = highlights(total)
    assert_close(boxes, [page_box(index, r) for r in total[0].rects])
    [(_, boxes)] = highlights([rect, block, Cell()])
    assert_close(boxes, [rect.as_tuple(), page_box(index, block.rect), Cell.rect.as_tuple()])
    assert highlights(total[1]) == []  # on another page
    coloured = highlights([[rect], total, [block]])
    assert len(coloured) == 3 and len({fill for fill, _ in coloured}) == 3
    for wrong in ["total", 42, [rect, 1.5]]:
        with pytest.raises(TypeError, match="highlight takes Rectangle"):
            index.draw(0, highlight=wrong, background="none")


class BlockLike:
    """A block as TextBlock cannot hold it (a lone surrogate)."""

    def __init__(self, text):
        self.rect, self.text, self.chars, self.bold, self.italic = (
            Rectangle(10, 10, 22, 80), text, [], True, False)


@pytest.mark.parametrize("block", [TextBlock(Rectangle(10, 10, 22, 80), "nul\x00 and \x1b"),
                                   BlockLike("lone \ud800 surrogate"),
                                   TextBlock(Rectangle(10, 10, 22, 80), "\ufffe<&>\"'")])
def test_text_that_xml_cannot_hold_still_parses(doc, block):
    _, index = doc
    text = block.text
    svg = index.draw(0, blocks=[block], background="none")
    svg.encode("utf-8")
    [shown] = group(parse(svg), "text")
    assert shown.text.replace("\ufffd", "") == re.sub(r"[\x00-\x1f\ud800-\udfff\ufffe]", "",
                                                       text)


CORPUS_FILES = ["pypdf/multilang.pdf", "pdfjs/vertical.pdf", "pymupdf/2201.00069.pdf"]


@pytest.mark.parametrize("name", CORPUS_FILES)
def test_corpus_pages_with_odd_characters_parse(name):
    path = CORPUS / name
    if not path.is_file():
        pytest.skip(f"{name} is not in the corpus")
    index = TextBlockIndex.from_path(path)
    root = parse(index.draw(0, show_chars=True, background="none"))
    blocks = index.page_blocks(0)
    assert len(group(root, "blocks")) == len(blocks)
    shown = "".join(t.text for t in group(root, "text"))
    assert shown == "".join(b.text for b in blocks if b.text.strip())


def test_errors(doc):
    pdf, index = doc
    for page in [3, -1]:
        with pytest.raises(IndexError, match="out of range for a document of 3 pages"):
            index.draw(page)
    with pytest.raises(TypeError, match="'page_index' must be int"):
        index.draw(True)
    with pytest.raises(ValueError, match="background must be"):
        index.draw(0, background="png")


def test_page_drawing_is_the_svg_text(doc, tmp_path):
    _, index = doc
    drawing = index.draw(2, background="none")
    assert isinstance(drawing, PageDrawing) and isinstance(drawing, str)
    assert drawing.svg == drawing._repr_svg_() == str(drawing) and type(drawing.svg) is str
    assert drawing.startswith("<svg ") and drawing.endswith("</svg>\n")
    assert (drawing.page_index, drawing.width, drawing.height) == (2, 300, 200)
    assert repr(drawing).startswith("<PageDrawing of page 2: 300 x 200 pt")
    drawing.save(tmp_path / "page.svg")
    assert (tmp_path / "page.svg").read_text(encoding="utf-8") == drawing
    again = pickle.loads(pickle.dumps(drawing))
    assert again == drawing and (again.page_index, again.height) == (2, 200)


def test_without_pypdfium2_the_page_is_pale(doc, monkeypatch):
    pdf, index = doc
    monkeypatch.setitem(sys.modules, "pypdfium2", None)  # import fails
    root = parse(index.draw(0, source=pdf))
    assert group(root, "page-image") == [] and len(group(root, "page")) == 1
    with pytest.raises(ImportError, match=r"pip install 'tressa\[render\]'"):
        index.draw(0, source=pdf, background="render")


# -- With the rendered page underneath ----------------------------------------


def decode_png(data):
    """(width, height, channels, rows) of a PNG as draw writes it (8-bit, filter 0)."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    chunks, at = {}, 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        chunks.setdefault(kind, b"")
        chunks[kind] += data[at + 8:at + 8 + length]
        at += 12 + length
    width, height, depth, colour = struct.unpack(">IIBB", chunks[b"IHDR"][:10])
    channels = {0: 1, 2: 3, 6: 4}[colour]
    raw = zlib.decompress(chunks[b"IDAT"])
    stride = width * channels + 1
    rows = [raw[y * stride + 1:(y + 1) * stride] for y in range(height)]
    assert depth == 8 and all(raw[y * stride] == 0 for y in range(height))
    return width, height, channels, rows


def ink_box(png, page_width):
    """The box of the dark pixels, in page points."""
    width, height, channels, rows = decode_png(png)
    dark = [(x, y) for y, row in enumerate(rows) for x in range(width)
            if row[x * channels] < 128]
    scale = width / page_width
    xs, ys = [x for x, _ in dark], [y for _, y in dark]
    return (min(ys) / scale, min(xs) / scale, (max(ys) + 1) / scale, (max(xs) + 1) / scale)


@pytest.mark.parametrize("rotate", [0, 90, 270])
def test_rendered_page_lies_under_the_boxes(rotate):
    pytest.importorskip("pypdfium2")
    pdf = pdfgen.build_pdf([pdfgen.Page([pdfgen.Text(100, 500, "Wordy", size=30)],
                                        width=300, height=600, rotate=rotate)])
    index = TextBlockIndex(pdf)
    drawing = index.draw(0, source=pdf)
    [image] = group(parse(drawing), "page-image")
    shown = index.page_rects[0]
    assert (float(image.get("width")), float(image.get("height"))) == (shown.width, shown.height)
    href = image.get(XLINK + "href")
    png = base64.b64decode(href[len("data:image/png;base64,"):])
    [block] = index.page_blocks(0)
    top, left, bottom, right = page_box(index, block.rect)
    ink = ink_box(png, shown.width)
    # The glyphs lie inside the box, and fill it along the way the word runs.
    assert top - 1 <= ink[0] and left - 1 <= ink[1] and ink[2] <= bottom + 1 and ink[3] <= right + 1
    along = (ink[3] - ink[1], right - left) if rotate == 0 else (ink[2] - ink[0], bottom - top)
    assert along[0] >= along[1] - 4
    assert index.draw(0, source=pdf, background="none").find("<image") < 0


def test_render_needs_the_document(doc):
    pytest.importorskip("pypdfium2")
    pdf, index = doc
    with pytest.raises(ValueError, match="needs the document"):
        index.draw(0, background="render")
    with pytest.warns(RuntimeWarning, match="page image is left out"):
        drawing = index.draw(0, source=b"not a PDF")
    assert group(parse(drawing), "page-image") == []
    for source in [bytearray(pdf), memoryview(pdf)]:
        assert "<image" in index.draw(1, source=source)
