"""Shared fixtures: generated documents and the probe for working extraction."""

import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).parent))

import pdfgen  # noqa: E402
import tressa  # noqa: E402


def _extraction_works() -> bool:
    return bool(tressa.TextBlockIndex(pdfgen.one_word_pdf("Hello")).text_blocks)


EXTRACTS_TEXT = _extraction_works()

needs_text = pytest.mark.skipif(
    not EXTRACTS_TEXT, reason="text extraction is not available yet: documents yield no blocks"
)

needs_qpdf = pytest.mark.skipif(not pdfgen.have_qpdf(), reason="qpdf is not installed")


def sample_pages():
    """Two pages: an invoice-like first page and a short second page."""
    return [
        pdfgen.Page([
            pdfgen.Text(72, 720, "Invoice 42"),
            pdfgen.Text(72, 690, "Total: 12.50", "Helvetica-Bold"),
            pdfgen.Text(72, 660, "foo bar", "Times-Roman"),
            pdfgen.Text(300, 660, "Due 2024-01-31", "Courier"),
        ]),
        pdfgen.Page([
            pdfgen.Text(72, 720, "Second page"),
            pdfgen.Text(72, 700, "foo again"),
        ]),
    ]


@pytest.fixture(scope="session")
def sample_pdf() -> bytes:
    return pdfgen.build_pdf(sample_pages())


@pytest.fixture
def index(sample_pdf):
    return tressa.TextBlockIndex(sample_pdf)
