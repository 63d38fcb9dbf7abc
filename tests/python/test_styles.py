"""Character styles: font name, size on the page, fill colour, bold and italic on characters
and blocks, and finding text by them."""

import statistics

import pytest

import pdfgen
from conftest import needs_text
from corpus_files import CORPUS
from tressa import Rectangle, TextBlock, TextBlockIndex

pytestmark = needs_text


def style(value):
    return (value.font_name, value.font_size, value.color, value.bold, value.italic)


@pytest.fixture(scope="module")
def styled():
    texts = [
        pdfgen.Text(72, 720, "Heading", "Helvetica-Bold", size=18),
        pdfgen.Text(72, 690, "plain", "Times-Roman", fill=b"1 0 0 rg"),
        pdfgen.Text(72, 670, "slanted", "Times-Italic", fill=b"0 1 0 0 k"),
        pdfgen.Text(72, 650, "gray", "Courier", fill=b"0.5 g"),
        pdfgen.Text(72, 630, "patterned", "Helvetica", fill=b"/Pattern cs /P0 scn"),
    ]
    # F1 (Courier, the first font by name) in a text matrix scaled 2.5 times.
    scaled = b"BT /F1 10 Tf 2.5 0 0 2.5 72 500 Tm (Big) Tj ET\n"
    return TextBlockIndex(pdfgen.build_pdf([pdfgen.Page(texts, extra_content=scaled)]))


def test_blocks_and_characters_carry_their_style(styled):
    expected = {
        "Heading": ("Helvetica-Bold", 18.0, (0.0, 0.0, 0.0), True, False),
        "plain": ("Times-Roman", 12.0, (1.0, 0.0, 0.0), False, False),
        "slanted": ("Times-Italic", 12.0, (1.0, 0.0, 1.0), False, True),
        "gray": ("Courier", 12.0, (0.5, 0.5, 0.5), False, False),
        "patterned": ("Helvetica", 12.0, None, False, False),
        "Big": ("Courier", 25.0, (0.0, 0.0, 0.0), False, False),
    }
    assert {b.text: style(b) for b in styled.text_blocks} == expected
    for block in styled.text_blocks:
        assert [style(c) for c in block.chars] == [expected[block.text]] * len(block.text)
    # The reprs say nothing new.
    block = styled.text_blocks[0]
    assert repr(block) == 'TextBlock("Heading")'
    assert repr(block.chars[0]).startswith('TextChar(ch="H", rect=Rectangle(')


def test_matches_search_results_and_made_blocks(styled):
    match = styled.matches("ead")[0]
    assert [style(c) for c in match.chars] == [style(styled.text_blocks[0])] * 3
    # A match over several blocks is one block in the first block's style.
    merged = styled.search_regex(r"plain\s+slanted")[0]
    assert style(merged) == style(styled.text_blocks[1])
    # Blocks made by hand have no style.
    assert style(TextBlock(Rectangle(0, 0, 1, 1), "x")) == (None, None, None, False, False)


def test_finding_bold_totals_and_headings(index, styled):
    assert [b.text for b in index.text_blocks if b.bold and b.text.startswith("Total")] == [
        "Total:"]
    body = statistics.mode(b.font_size for b in styled.text_blocks)
    assert [b.text for b in styled.text_blocks if b.font_size > body] == ["Heading", "Big"]


def test_serial_and_parallel_runs_give_the_same_styles(sample_pdf):
    pages = [pdfgen.Page([pdfgen.Text(72, 700, f"word{p}", font, fill=fill)])
             for p, (font, fill) in enumerate(
                 [("Courier", b"1 0 0 rg"), ("Times-Italic", b""), ("Courier", b"0 0 1 rg")] * 3)]
    pdf = pdfgen.build_pdf(pages)
    serial = TextBlockIndex(pdf, concurrency="off")
    parallel = TextBlockIndex(pdf, concurrency="on")
    records = [[(b.text, style(b), [style(c) for c in b.chars]) for b in i.text_blocks]
               for i in (serial, parallel)]
    assert records[0] == records[1]
    assert serial.to_arrow(chars=True).equals(parallel.to_arrow(chars=True))


def test_corpus_headings_are_bold_and_larger():
    path = CORPUS / "pdfjs" / "tracemonkey.pdf"
    if not path.is_file():
        pytest.skip("corpus file is absent")
    index = TextBlockIndex(path)
    first_page = index.page_blocks(0)
    title = [b.text for b in first_page if b.bold and b.font_size > 15]
    assert title == ["Trace-based", "Just-in-Time", "Type", "Specialization", "for", "Dynamic",
                     "Languages"]
    headings = " ".join(b.text for b in first_page if b.bold and b.font_size < 15)
    assert headings.startswith("Abstract Categories and Subject Descriptors General Terms")
    assert "1. Introduction" in headings
    # Body text: the regular face at about 9 points, no subset prefixes anywhere.
    body = [b for b in index.text_blocks if b.font_name == "NimbusRomNo9L-Regu"]
    assert len(body) > len(index.text_blocks) // 2
    assert not any(b.bold or b.italic for b in body)
    assert {round(b.font_size) for b in body} >= {9}
    assert not any("+" in (c.font_name or "") for b in first_page for c in b.chars)
