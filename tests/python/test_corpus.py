"""End to end over the shared corpus of real-world PDFs (skipped when it is absent)."""

import csv
import os
import re
import subprocess
from pathlib import Path

import pytest

from conftest import needs_qpdf
from tressa import NotPdfError, PasswordError, Rectangle, TextBlockIndex

CORPUS = Path(os.environ.get("TRESSA_CORPUS_DIR",
                             Path(__file__).resolve().parents[3] / "shared" / "corpus"))


def corpus_entries():
    manifest = CORPUS / "MANIFEST.tsv"
    if not manifest.is_file():
        return []
    with manifest.open(newline="") as f:
        rows = list(csv.DictReader(f, delimiter="\t"))
    return [row for row in rows if (CORPUS / row["path"]).is_file()]


ENTRIES = corpus_entries()
pytestmark = pytest.mark.skipif(not ENTRIES, reason=f"no corpus at {CORPUS}")


# C0, DEL and C1: no block holds one (white space never enters a block).
CONTROL = re.compile("[\x00-\x1f\x7f-\x9f]")


def blocks_of(index):
    return [(b.text, b.page_index, repr(b.rect)) for b in index.text_blocks]


def intersects(block, query):
    q_top, q_bottom = sorted((query.top, query.bottom))
    q_left, q_right = sorted((query.left, query.right))
    r = block.rect
    return r.left <= q_right and r.right >= q_left and r.top <= q_bottom and r.bottom >= q_top


def check_queries(index):
    text = index.text
    blocks = index.text_blocks
    for block in blocks:
        assert block.text in text
    queries = index.page_rects[:3] + [index.doc_rect]
    if blocks:
        first = blocks[0].rect
        queries.append(first.with_margin(top=20, bottom=20, left=50, right=50))
    for query in queries:
        for overlap in (0.0, 0.5, 1.0):
            for block in index.search(query, overlap):
                assert intersects(block, query), (block, query)
    if blocks:
        word = next((b.text for b in blocks if b.text.strip()), "")
        if word:
            pattern = re.escape(word)
            assert index.has_regex(pattern)
            assert index.search_regex(pattern)
    assert len(index.scoped(index.doc_rect).text_blocks) <= len(blocks)
    assert len(index.split(r"\d+").text_blocks) >= len(blocks)


# Damaged files in which no page can be found (every reference tool refuses
# them too): an empty file, five bytes, and fuzz cases without a page tree or
# page objects. Every other file opens, damaged or not.
WITHOUT_PAGES = {
    "malformed/pdfjs/REDHAT-1531897-0.pdf", "malformed/pdfjs/bug1020226.pdf",
    "malformed/pdfplumber/empty.pdf", "malformed/qpdf/bad1.pdf", "malformed/qpdf/issue-100.pdf",
    "malformed/qpdf/issue-146.pdf", "malformed/qpdf/issue-99.pdf",
}


@pytest.mark.parametrize("entry", ENTRIES, ids=[e["path"] for e in ENTRIES])
def test_corpus_document(entry):
    path = CORPUS / entry["path"]
    data = path.read_bytes()
    if entry["path"] in WITHOUT_PAGES:
        with pytest.raises(NotPdfError):
            TextBlockIndex(data, entry["user password"] or None)
        return
    encryption = entry["encrypted"]
    user_password = entry["user password"]

    password = None
    if encryption != "none" and user_password:
        password = user_password
        for wrong, message in ((None, "a password is required"),
                               (user_password + "x", "invalid password for encrypted PDF")):
            with pytest.raises(PasswordError) as error:
                TextBlockIndex(data, wrong)
            assert str(error.value) == message

    index = TextBlockIndex(data, password)
    expected = blocks_of(index)
    for source in (bytearray(data), str(path), path):
        assert blocks_of(TextBlockIndex(source, password)) == expected
    assert blocks_of(TextBlockIndex.from_path(str(path), password)) == expected
    if entry["owner password"] not in ("", "?") and encryption != "none":
        assert blocks_of(TextBlockIndex(data, entry["owner password"])) == expected
    check_queries(index)
    assert isinstance(index.doc_rect, Rectangle)
    controls = [b.text for b in index.text_blocks if CONTROL.search(b.text)]
    assert not controls, controls[:5]


AES256_ENTRIES = [e for e in ENTRIES if e["encrypted"] == "aes-256"]


@needs_qpdf
@pytest.mark.parametrize("entry", AES256_ENTRIES, ids=[e["path"] for e in AES256_ENTRIES])
def test_aes256_document_reads_as_its_qpdf_decryption(entry, tmp_path):
    """The text of an AES-256 file is that of the same file decrypted by qpdf."""
    path = CORPUS / entry["path"]
    plain = tmp_path / "plain.pdf"
    run = subprocess.run(["qpdf", f"--password={entry['user password']}", "--decrypt", str(path),
                          str(plain)], capture_output=True)
    assert run.returncode in (0, 3), run.stderr  # 3: success with warnings
    expected = blocks_of(TextBlockIndex(plain.read_bytes()))
    assert expected, "the decrypted file has text"
    passwords = [entry["user password"]]
    if entry["owner password"] not in ("", "?"):
        passwords.append(entry["owner password"])
    for password in passwords:
        assert blocks_of(TextBlockIndex(path.read_bytes(), password)) == expected


ROTATED_WORDS = {
    # /Rotate 90, text turned to read across the displayed page.
    "pdfplumber/senate-expenditures.pdf": [r"\bBAIN\b", r"\bOBLIGATION/SERVICE\b"],
    # /Rotate 270.
    "pdfplumber/issue-1054-example.pdf": [r"\bHERAUSGEBER\b", r"\bBundesministerium\b"],
    # One page per rotation; every page shows the same grid, row by row.
    "pymupdf/test-2812.pdf": [r"(?m)^cell\[0\]\[0\] cell\[0\]\[1\] ", r"(?m) cell\[7\]\[4\]$"],
}


@pytest.mark.parametrize("name", sorted(ROTATED_WORDS))
def test_words_on_rotated_pages_are_words(name):
    path = CORPUS / name
    if not path.is_file():
        pytest.skip(f"{name} is not in the corpus")
    index = TextBlockIndex(path.read_bytes())
    blocks = index.text_blocks
    single = sum(len(b.text) == 1 for b in blocks)
    assert single <= 0.35 * len(blocks), (single, len(blocks))
    for pattern in ROTATED_WORDS[name]:
        assert index.search_regex("(?-i)" + pattern), pattern


def test_check_boxes_show_only_their_checked_state():
    # Of the form's 40 check boxes and radio buttons, one is in its on state
    # (AS /Yes); the others are Off and draw only their on state, which a
    # viewer leaves undrawn: the rendered page shows a single check mark.
    path = CORPUS / "pdfjs/prefilled_f1040.pdf"
    if not path.is_file():
        pytest.skip("prefilled_f1040.pdf is not in the corpus")
    index = TextBlockIndex(path.read_bytes())
    assert index.text.count("\u2714") == 1
