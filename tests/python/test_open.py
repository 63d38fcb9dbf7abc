"""TextBlockIndex.open: sources, keyword options and the OCR text layer."""

import pathlib

import pytest
from conftest import needs_text
from corpus_files import CORPUS

import pdfgen
from tressa import TextBlockIndex

pytestmark = needs_text


def ocr_pdf():
    """A page with visible text, an OCR layer (render mode 3) and clip-only text (7)."""
    return pdfgen.build_pdf([pdfgen.Page([
        pdfgen.Text(72, 720, "Printed heading"),
        pdfgen.Text(72, 690, "scanned words", render_mode=3),
        pdfgen.Text(72, 660, "clip only", render_mode=7),
    ])])


def words(index):
    return index.text.split()


@pytest.mark.parametrize("kind", ["bytes", "bytearray", "memoryview", "str", "path"])
def test_open_takes_every_source_and_keeps_the_ocr_layer_on_request(kind, tmp_path):
    pdf = ocr_pdf()
    file = tmp_path / "scan.pdf"
    file.write_bytes(pdf)
    source = {"bytes": pdf, "bytearray": bytearray(pdf), "memoryview": memoryview(pdf),
              "str": str(file), "path": pathlib.Path(file)}[kind]
    assert words(TextBlockIndex.open(source)) == ["Printed", "heading"]
    assert words(TextBlockIndex.open(source, ocr_layer=True, concurrency="off")) == [
        "Printed", "heading", "scanned", "words"]


def test_open_matches_the_constructor_and_its_errors(sample_pdf, tmp_path):
    assert repr(TextBlockIndex.open(sample_pdf)) == repr(TextBlockIndex(sample_pdf))
    with pytest.raises(OSError, match="failed to read"):
        TextBlockIndex.open(tmp_path / "missing.pdf")
    with pytest.raises(TypeError, match="bytes-like object or str path"):
        TextBlockIndex.open(3.5)
    with pytest.raises(TypeError, match="password must be"):
        TextBlockIndex.open(sample_pdf, password=1.5)
    with pytest.raises(ValueError, match="concurrency must be"):
        TextBlockIndex.open(sample_pdf, concurrency="sometimes")


@pytest.mark.parametrize("concurrency", ["off", "on"])
def test_corpus_ocr_scan(concurrency):
    path = CORPUS / "pypdf" / "Seige_of_Vicksburg_Sample_OCR.pdf"
    if not path.is_file():
        pytest.skip("corpus file is absent")
    assert words(TextBlockIndex.open(path, concurrency=concurrency)) == []
    scanned = TextBlockIndex.open(path, ocr_layer=True, concurrency=concurrency)
    assert 2200 < len(words(scanned)) < 2500
    assert scanned.has_regex(r"siege of vicksburg")
