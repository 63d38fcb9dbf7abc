"""A small PDF writer for tests and examples.

Builds documents whose pages show text in the standard-14 fonts through
content streams, with optional page rotation and Flate compression, and
encrypted copies through the qpdf tool when it is installed. Characters
outside Windows-1252 (Cyrillic, CJK, ...) are shown through the codes 1-31,
which a ToUnicode CMap maps to them, up to 31 of them a document; the fonts
of such a document give every code the width 600, as Courier does.

    from pdfgen import Page, Text, build_pdf
    pdf = build_pdf([Page([Text(72, 720, "Hello world")])])
"""

from __future__ import annotations

import dataclasses
import shutil
import subprocess
import tempfile
import zlib
from pathlib import Path

STANDARD_FONTS = (
    "Helvetica",
    "Helvetica-Bold",
    "Times-Roman",
    "Times-Italic",
    "Courier",
    "Courier-Bold",
)


@dataclasses.dataclass
class Text:
    """One line of text whose baseline starts at (x, y), PDF user space, turned
    anticlockwise by `angle` degrees (0, 90, 180 or 270) about that point."""

    x: float
    y: float
    text: str
    font: str = "Helvetica"
    size: float = 12.0
    # 0 fills the glyphs; 3 draws nothing (an OCR text layer), 7 only clips.
    render_mode: int = 0
    angle: int = 0
    # Operators that set the fill before the text (b"1 0 0 rg"); kept to it.
    fill: bytes = b""


@dataclasses.dataclass
class Page:
    texts: list[Text] = dataclasses.field(default_factory=list)
    width: float = 612.0
    height: float = 792.0
    rotate: int = 0
    # Content added verbatim after the text (e.g. drawing operators).
    extra_content: bytes = b""


def _extra_chars(pages: list[Page]) -> dict[str, int]:
    """The codes 1-31 given to the characters that Windows-1252 lacks."""
    extra = []
    for page in pages:
        for item in page.texts:
            for ch in item.text:
                if ch not in extra:
                    try:
                        ch.encode("cp1252")
                    except UnicodeEncodeError:
                        extra.append(ch)
    if len(extra) > 31:
        raise ValueError("at most 31 characters outside Windows-1252 in a document")
    return {ch: code for code, ch in enumerate(extra, start=1)}


def _literal(text: str, extra: dict[str, int] | None = None) -> bytes:
    data = b"".join(
        bytes([extra[ch]]) if extra and ch in extra else ch.encode("cp1252") for ch in text
    )
    return b"(" + data.replace(b"\\", b"\\\\").replace(b"(", b"\\(").replace(b")", b"\\)") + b")"


def _number(value: float) -> bytes:
    return (f"{value:.4f}".rstrip("0").rstrip(".") or "0").encode()


_TURNS = {0: b"", 90: b"0 1 -1 0", 180: b"-1 0 0 -1", 270: b"0 -1 1 0"}


def content_stream(page: Page, font_names: dict[str, str],
                   extra: dict[str, int] | None = None) -> bytes:
    """The content stream that shows every Text of `page`."""
    parts = []
    for item in page.texts:
        place = b"%s %s Td" % (_number(item.x), _number(item.y))
        if item.angle:
            place = b"%s %s %s Tm" % (_TURNS[item.angle % 360], _number(item.x), _number(item.y))
        parts.append(
            b"%sBT /%s %s Tf %s%s %s Tj ET%s\n"
            % (
                b"q %s " % item.fill if item.fill else b"",
                font_names[item.font].encode(),
                _number(item.size),
                b"%d Tr " % item.render_mode if item.render_mode else b"",
                place,
                _literal(item.text, extra),
                b" Q" if item.fill else b"",
            )
        )
    return b"".join(parts) + page.extra_content


def build_pdf(pages: list[Page], compress: bool = False) -> bytes:
    """A complete PDF file (header, objects, cross-reference table, trailer)."""
    fonts = sorted({t.font for p in pages for t in p.texts} or {"Helvetica"})
    font_names = {font: f"F{i + 1}" for i, font in enumerate(fonts)}
    extra = _extra_chars(pages)

    objects: list[bytes] = []

    def add(body: bytes) -> int:
        objects.append(body)
        return len(objects)

    catalog = add(b"")  # filled in once the page tree exists
    pages_id = add(b"")
    font_extra = b""
    if extra:
        pairs = b"\n".join(b"<%02X> <%04X>" % (code, ord(ch)) for ch, code in extra.items())
        cmap = (b"/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                b"/CMapName /Extra def 1 begincodespacerange <00> <FF> endcodespacerange\n"
                b"%d beginbfchar\n%s\nendbfchar\n"
                b"endcmap CMapName currentdict /CMap defineresource pop end end" % (len(extra), pairs))
        to_unicode = add(b"<< /Length %d >>\nstream\n%s\nendstream" % (len(cmap), cmap))
        font_extra = b" /ToUnicode %d 0 R /FirstChar 1 /LastChar 255 /Widths [%s]" % (
            to_unicode, b" ".join([b"600"] * 255))
    font_ids = {
        font: add(
            b"<< /Type /Font /Subtype /Type1 /BaseFont /%s /Encoding /WinAnsiEncoding%s >>"
            % (font.encode(), font_extra)
        )
        for font in fonts
    }
    font_dict = b" ".join(
        b"/%s %d 0 R" % (font_names[f].encode(), font_ids[f]) for f in fonts
    )
    page_ids = []
    for page in pages:
        data = content_stream(page, font_names, extra)
        if compress:
            data = zlib.compress(data)
            header = b"<< /Length %d /Filter /FlateDecode >>" % len(data)
        else:
            header = b"<< /Length %d >>" % len(data)
        contents = add(header + b"\nstream\n" + data + b"\nendstream")
        rotate = b" /Rotate %d" % page.rotate if page.rotate else b""
        page_ids.append(
            add(
                b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 %s %s]%s"
                b" /Resources << /Font << %s >> >> /Contents %d 0 R >>"
                % (pages_id, _number(page.width), _number(page.height), rotate, font_dict,
                   contents)
            )
        )
    objects[catalog - 1] = b"<< /Type /Catalog /Pages %d 0 R >>" % pages_id
    kids = b" ".join(b"%d 0 R" % i for i in page_ids)
    objects[pages_id - 1] = b"<< /Type /Pages /Kids [%s] /Count %d >>" % (kids, len(page_ids))

    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objects) + 1,
        catalog,
        xref,
    )
    return bytes(out)


def one_word_pdf(word: str = "Hello") -> bytes:
    return build_pdf([Page([Text(72, 720, word)])])


def have_qpdf() -> bool:
    return shutil.which("qpdf") is not None


ENCRYPTIONS = {
    "rc4-40": ["40"],
    "rc4-128": ["128", "--use-aes=n"],
    "aes-128": ["128", "--use-aes=y"],
    "aes-256": ["256"],
    "aes-256-r5": ["256", "--force-R5"],
}


def encrypt_pdf(pdf: bytes, user: str, owner: str, method: str = "rc4-128") -> bytes:
    """`pdf` encrypted by qpdf with the given passwords; requires have_qpdf()."""
    with tempfile.TemporaryDirectory() as tmp:
        source = Path(tmp, "in.pdf")
        target = Path(tmp, "out.pdf")
        source.write_bytes(pdf)
        args = ["qpdf", "--allow-weak-crypto", "--encrypt", user, owner, *ENCRYPTIONS[method],
                "--", str(source), str(target)]
        subprocess.run(args, check=True, capture_output=True)
        return target.read_bytes()
