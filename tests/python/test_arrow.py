"""to_arrow and to_pandas: the same values as text_blocks, in native columns."""

import gc
import sys

import pytest
from conftest import BLANK_PDF, needs_text
from corpus_files import CORPUS

from tressa import Rectangle, TextBlockIndex

pa = pytest.importorskip("pyarrow")
pytestmark = needs_text

STYLE_COLUMNS = ["font_name", "font_size", "color_r", "color_g", "color_b", "bold", "italic"]
BLOCK_COLUMNS = ["page", "top", "left", "bottom", "right", "text"] + STYLE_COLUMNS
BLOCK_TYPES = (["int64"] + ["double"] * 4 + ["string"]
               + ["dictionary<values=string, indices=int32, ordered=0>"] + ["double"] * 4
               + ["bool"] * 2)


def style_row(value):
    r, g, b = value.color or (None, None, None)
    return {"font_name": value.font_name, "font_size": value.font_size, "color_r": r,
            "color_g": g, "color_b": b, "bold": value.bold, "italic": value.italic}


def block_rows(index):
    return [{"page": b.page_index, "top": b.rect.top, "left": b.rect.left,
             "bottom": b.rect.bottom, "right": b.rect.right, "text": b.text, **style_row(b)}
            for b in index.text_blocks]


def char_rows(index):
    return [{"block": i, "page": b.page_index, "top": c.rect.top, "left": c.rect.left,
             "bottom": c.rect.bottom, "right": c.rect.right, "text": c.ch, **style_row(c)}
            for i, b in enumerate(index.text_blocks) for c in b.chars]


def test_blocks_and_chars_match_the_objects(index):
    table = index.to_arrow()
    assert table.column_names == BLOCK_COLUMNS
    assert [str(t) for t in table.schema.types] == BLOCK_TYPES
    # Only the style columns may hold nulls; here the pattern-filled text does.
    assert [f.name for f in table.schema if f.nullable] == STYLE_COLUMNS
    assert table.column("color_r").null_count > 0
    assert table.column("font_size").null_count == 0
    assert table.to_pylist() == block_rows(index)
    chars = index.to_arrow(chars=True)
    assert chars.column_names == ["block"] + BLOCK_COLUMNS
    assert chars.to_pylist() == char_rows(index)
    assert index.to_arrow(True).equals(chars)


BOXES = ["top", "left", "bottom", "right"]


@pytest.mark.parametrize("chars", [False, True], ids=["blocks", "chars"])
def test_page_coordinates_agree_with_to_page_space(index, chars):
    document = index.to_arrow(chars=chars)
    page = index.to_arrow(chars=chars, coordinates="page")
    assert index.to_arrow(chars=chars, coordinates="document").equals(document)
    assert page.schema.equals(document.schema)
    assert page.drop(BOXES).equals(document.drop(BOXES))
    moved = 0
    for in_document, on_page in zip(document.to_pylist(), page.to_pylist()):
        rect = Rectangle(*(in_document[edge] for edge in BOXES))
        expected = index.to_page_space(rect)
        assert (on_page["page"], Rectangle(*(on_page[edge] for edge in BOXES))) == expected
        moved += on_page["top"] != in_document["top"]
    assert moved > 0  # the second page's rows


def test_pandas_page_coordinates_and_a_bad_coordinates_value(index):
    pd = pytest.importorskip("pandas")
    frame = index.to_pandas(chars=True, coordinates="page")
    pd.testing.assert_frame_equal(frame, index.to_arrow(chars=True, coordinates="page").to_pandas())
    for call in (index.to_arrow, index.to_pandas):
        with pytest.raises(ValueError, match=r"^coordinates must be one of: 'document', 'page'"):
            call(coordinates="Page")
        with pytest.raises(TypeError, match="'coordinates' must be str"):
            call(coordinates=None)
        with pytest.raises(TypeError, match="at most 1 positional"):
            call(False, "page")


def test_empty_index():
    empty = TextBlockIndex(BLANK_PDF)
    assert empty.to_arrow().num_rows == 0
    assert empty.to_arrow(chars=True).column_names == ["block"] + BLOCK_COLUMNS


def test_columns_outlive_the_index_and_the_table(sample_pdf):
    table = TextBlockIndex(sample_pdf).to_arrow(chars=True)
    text = table.column("text")
    expected = text.to_pylist()
    del table
    gc.collect()
    assert text.to_pylist() == expected
    assert pa.concat_tables([TextBlockIndex(sample_pdf).to_arrow()] * 2).num_rows > 0


def test_pandas(index):
    pd = pytest.importorskip("pandas")
    frame = index.to_pandas()
    assert isinstance(frame, pd.DataFrame)
    assert list(frame.columns) == BLOCK_COLUMNS
    assert frame["text"].tolist() == [b.text for b in index.text_blocks]
    assert len(index.to_pandas(chars=True)) == sum(len(b.chars) for b in index.text_blocks)


@pytest.mark.parametrize("missing, call, message", [
    ("pyarrow", lambda i: i.to_arrow(), r"to_arrow\(\) needs pyarrow.*tressa\[arrow\]"),
    ("pyarrow", lambda i: i.to_pandas(), r"to_pandas\(\) needs pyarrow"),
    ("pandas", lambda i: i.to_pandas(), r"to_pandas\(\) needs pandas.*tressa\[pandas\]"),
])
def test_missing_optional_dependency(index, monkeypatch, missing, call, message):
    monkeypatch.setitem(sys.modules, missing, None)  # makes `import missing` fail
    with pytest.raises(ImportError, match=message):
        call(index)


def test_corpus_document():
    path = CORPUS / "pdfminer" / "nonfree" / "naacl06-shinyama.pdf"
    if not path.is_file():
        pytest.skip("corpus file is absent")
    index = TextBlockIndex(path)
    assert index.to_arrow().to_pylist() == block_rows(index)
    assert index.to_arrow(chars=True).to_pylist() == char_rows(index)
    page = index.to_arrow(coordinates="page").to_pylist()
    assert [(row["page"], Rectangle(*(row[edge] for edge in BOXES))) for row in page] == [
        index.to_page_space(b.rect) for b in index.text_blocks]
