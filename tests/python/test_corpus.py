"""End to end over the shared corpus of real-world PDFs (skipped when it is absent)."""

import csv
import os
import re
from pathlib import Path

import pytest

from tressa import Rectangle, TextBlockIndex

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


@pytest.mark.parametrize("entry", ENTRIES, ids=[e["path"] for e in ENTRIES])
def test_corpus_document(entry):
    path = CORPUS / entry["path"]
    data = path.read_bytes()
    encryption = entry["encrypted"]
    user_password = entry["user password"]

    if encryption == "aes-256":
        for password in (None, user_password):
            with pytest.raises(RuntimeError) as error:
                TextBlockIndex(data, password)
            assert str(error.value).startswith("unsupported PDF encryption: ")
        return

    password = None
    if encryption != "none" and user_password:
        password = user_password
        with pytest.raises(ValueError) as error:
            TextBlockIndex(data)
        assert str(error.value) == "invalid password for encrypted PDF"
        with pytest.raises(ValueError):
            TextBlockIndex(data, user_password + "x")

    index = TextBlockIndex(data, password)
    expected = blocks_of(index)
    for source in (bytearray(data), str(path), path):
        assert blocks_of(TextBlockIndex(source, password)) == expected
    assert blocks_of(TextBlockIndex.from_path(str(path), password)) == expected
    if entry["owner password"] not in ("", "?") and encryption != "none":
        assert blocks_of(TextBlockIndex(data, entry["owner password"])) == expected
    check_queries(index)
    assert isinstance(index.doc_rect, Rectangle)
