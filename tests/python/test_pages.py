"""Pages: text and blocks in reading order, and page coordinates."""

import pytest
from conftest import needs_text
from corpus_files import CORPUS

import pdfgen
from tressa import Rectangle, TextBlockIndex

pytestmark = needs_text

WORDS = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda".split()


def column_lines(tag, x, count, top=700.0):
    """`count` lines of running text at x, each starting with tag + line number."""
    lines = []
    for i in range(count):
        words = [f"{tag}{i}"] + [WORDS[(i + k) % len(WORDS)] for k in range(5)]
        lines.append(pdfgen.Text(x, top - 11 * i, " ".join(words), size=9))
    return lines


def columns_pdf(xs, count=20):
    """One page: a title over all columns, then len(xs) columns tagged a, b, c..."""
    texts = [pdfgen.Text(150, 740, "A title that runs over every column of the page", size=12)]
    for tag, x in zip("abc", xs):
        texts += column_lines(tag, x, count)
    return pdfgen.build_pdf([pdfgen.Page(texts), pdfgen.Page([pdfgen.Text(72, 700, "end")])])


def heads(text):
    return [line.split()[0] for line in text.splitlines()]


@pytest.mark.parametrize("xs", [(50, 215), (40, 205, 370)], ids=["two columns", "three columns"])
def test_columns_are_read_one_after_another(xs):
    index = TextBlockIndex(columns_pdf(xs))
    tags = "abc"[: len(xs)]
    expected = ["A"] + [f"{t}{i}" for t in tags for i in range(20)]
    assert heads(index.page_text(0)) == expected
    # text keeps its line-by-line layout: line i of every column together.
    second_line = index.text.splitlines()[1].split()
    assert [w for w in second_line if w[1:].isdigit()] == [f"{t}0" for t in tags]
    # page_blocks follows page_text and returns the cached block objects.
    blocks = index.page_blocks(0)
    assert " ".join(b.text for b in blocks) == " ".join(index.page_text(0).split())
    assert all(any(b is c for c in index.text_blocks) for b in blocks[:3])
    assert index.page_text(1) == "end\n"


def test_single_column_pages_add_up_to_text(sample_pdf):
    index = TextBlockIndex(sample_pdf)
    assert "".join(index.page_text(i) for i in range(len(index.page_rects))) == index.text
    empty = TextBlockIndex(pdfgen.build_pdf([pdfgen.Page([]), pdfgen.Page([pdfgen.Text(72, 700, "x")])]))
    assert empty.page_text(0) == "" and empty.page_blocks(0) == []


@pytest.mark.parametrize("page", [-1, 2, 2**70])
def test_pages_out_of_range(index, page):
    for call in (index.page_text, index.page_blocks, lambda p: index.to_document_space(p, Rectangle(0, 0, 1, 1))):
        with pytest.raises(IndexError, match="out of range"):
            call(page)


def test_page_and_document_coordinates(index):
    first, second = index.page_rects
    block = index.page_blocks(1)[0]
    page, local = index.to_page_space(block.rect)
    assert page == 1 == block.page_index
    assert local == Rectangle(block.rect.top - second.top, block.rect.left,
                              block.rect.bottom - second.top, block.rect.right)
    assert 0 < local.top < local.bottom < second.bottom - second.top
    assert index.to_document_space(page, local) == block.rect
    # The page boundary belongs to the lower page; outside every page is an error.
    assert index.to_page_space(Rectangle(first.bottom - 1, 0, first.bottom + 1, 1))[0] == 1
    with pytest.raises(ValueError, match="no page"):
        index.to_page_space(Rectangle(-50, 0, -40, 10))


def test_corpus_multi_column_pages_read_column_by_column():
    cases = [
        # (file, page, [phrases in reading order])
        ("pdfplumber/federal-register-2020-17221.pdf", 0,
         ["This section of the FEDERAL REGISTER", "11.43 and 11.45, by any of the following",
          "Federal eRulemaking Portal", "reference a specific portion of the",
          "proposal, explain the reason for any"]),
        ("pdfminer/nonfree/naacl06-shinyama.pdf", 0,
         ["Preemptive Information Extraction", "Abstract", "Every day, a large number",
          "you need to repeat the whole process", "cles and adjust its patterns"]),
    ]
    for name, page, phrases in cases:
        path = CORPUS / name
        if not path.is_file():
            pytest.skip(f"corpus file {name} is absent")
        index = TextBlockIndex(path)
        text = " ".join(index.page_text(page).split())
        positions = [text.find(p) for p in phrases]
        assert -1 not in positions, (name, positions)
        assert positions == sorted(positions), (name, positions)
        # Every block of the page is read once.
        on_page = sorted(id(b) for b in index.text_blocks if b.page_index == page)
        assert sorted(id(b) for b in index.page_blocks(page)) == on_page
