"""Shared fixtures: generated documents and the check that extraction works."""

import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).parent))

import pdfgen  # noqa: E402
import tressa  # noqa: E402


@pytest.fixture(scope="session")
def extraction_works():
    """Fails (never skips) the tests that need text when a one-word document
    yields no blocks: a broken extraction must not pass as skipped tests."""
    blocks = tressa.TextBlockIndex(pdfgen.one_word_pdf("Hello")).text_blocks
    assert [b.text for b in blocks] == ["Hello"], "text extraction is broken: " + repr(blocks)


# Marks a test that needs working text extraction; it fails when extraction
# is broken.
needs_text = pytest.mark.usefixtures("extraction_works")

needs_qpdf = pytest.mark.skipif(not pdfgen.have_qpdf(), reason="qpdf is not installed")


# One blank page: an index with no blocks (input without a page is refused).
BLANK_PDF = pdfgen.build_pdf([pdfgen.Page()])


def sample_pages():
    """Two pages: an invoice-like first page and a short second page."""
    return [
        pdfgen.Page([
            pdfgen.Text(72, 720, "Invoice 42"),
            pdfgen.Text(72, 690, "Total: 12.50", "Helvetica-Bold"),
            pdfgen.Text(72, 660, "foo bar", "Times-Roman"),
            pdfgen.Text(300, 660, "Due 2024-01-31", "Courier", fill=b"0.2 0.4 0.6 rg"),
        ]),
        pdfgen.Page([
            pdfgen.Text(72, 720, "Second page"),
            pdfgen.Text(72, 700, "foo again", fill=b"/Pattern cs /P0 scn"),
        ]),
    ]


@pytest.fixture(scope="session")
def sample_pdf() -> bytes:
    return pdfgen.build_pdf(sample_pages())


@pytest.fixture
def index(sample_pdf):
    return tressa.TextBlockIndex(sample_pdf)
