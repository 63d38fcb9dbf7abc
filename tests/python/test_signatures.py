"""Text signatures, docstrings and argument binding of every public callable."""

import inspect
import pydoc

import pytest

import tressa
from tressa import (
    DocumentDiagnostics,
    Point,
    Rectangle,
    TextBlock,
    TextBlockIndex,
    TextChar,
    TextMatch,
)

# Each callable with its text signature exactly as stored.
SIGNATURES = [
    (TextBlockIndex, '(obj, password=None, concurrency="on")'),
    (TextBlockIndex.from_path, '($cls, path, password=None, concurrency="on")'),
    (TextBlockIndex.open,
     '($cls, source, *, password=None, concurrency="on", ocr_layer=False)'),
    (TextBlockIndex.search, "($self, rect, overlap)"),
    (TextBlockIndex.search_regex, "($self, pattern)"),
    (TextBlockIndex.has_regex, "($self, pattern)"),
    (TextBlockIndex.matches, "($self, pattern, case_sensitive=False)"),
    (TextBlockIndex.scoped, "($self, rect, overlap=0.0, merge_threshold=0.0, normalize=False, "
                            "no_numeric_pair_merge=False, no_date_pair_merge=False)"),
    (TextBlockIndex.split, "($self, pattern, boundaries=None)"),
    (TextBlockIndex.page_text, "($self, page_index)"),
    (TextBlockIndex.page_blocks, "($self, page_index)"),
    (TextBlockIndex.to_page_space, "($self, rect)"),
    (TextBlockIndex.to_document_space, "($self, page_index, rect)"),
    (TextBlockIndex.to_arrow, "($self, chars=False)"),
    (TextBlockIndex.to_pandas, "($self, chars=False)"),
    (Rectangle, "(top, left, bottom, right)"),
    (Rectangle.distance, "($self, other)"),
    (Rectangle.with_coords, "($self, *, top=None, left=None, bottom=None, right=None)"),
    (Rectangle.with_top, "($self, top)"),
    (Rectangle.with_left, "($self, left)"),
    (Rectangle.with_bottom, "($self, bottom)"),
    (Rectangle.with_right, "($self, right)"),
    (Rectangle.with_margin, "($self, *, top=0.0, bottom=0.0, left=0.0, right=0.0)"),
    (Rectangle.expand, "($self, rectangles, directions, maximum_bounds)"),
    (Rectangle.get_center, "($self)"),
    (Rectangle.overlap_percentage, "($self, other)"),
    (Rectangle.overlaps_horizontally, "($self, other)"),
    (Rectangle.contains_left_side, "($self, other)"),
    (Rectangle.overlaps, "($self, other, pct=0.0)"),
    (Rectangle.validate, "($self)"),
    (Rectangle.overlaps_with_margins,
     "($self, other, top=0.0, bottom=0.0, left=0.0, right=0.0)"),
    (Rectangle.vertical_overlap, "($self, other, threshold)"),
    (Rectangle.corner, "($self, left_right, top_bottom)"),
    (Point.distance, "($self, other)"),
    (TextBlock, "(rect, text)"),
    (TextMatch.group, "($self, group=0)"),
    (TextMatch.groups, "($self)"),
]


@pytest.mark.parametrize("callable_, text", SIGNATURES, ids=[t for _, t in SIGNATURES])
def test_text_signature_and_docstring(callable_, text):
    assert callable_.__text_signature__ == text
    names = [p.split("=")[0] for p in text.strip("()").split(", ") if p not in ("", "*")]
    names = ["self" if n == "$self" else n for n in names if n != "$cls"]
    assert list(inspect.signature(callable_).parameters) == names
    body = inspect.getdoc(callable_)
    assert body and len(body.split()) >= 5, "a docstring body follows the signature line"


def test_every_public_callable_is_covered():
    covered = {c for c, _ in SIGNATURES}
    for cls in (TextBlockIndex, Rectangle, Point, TextBlock, TextChar, DocumentDiagnostics,
                TextMatch):
        for name, member in vars(cls).items():
            if not name.startswith("_") and callable(member) and not isinstance(member, property):
                assert getattr(cls, name) in covered, f"{cls.__name__}.{name}"


def test_help_documents_units_coordinates_regex_and_threads():
    page = pydoc.render_doc(TextBlockIndex, renderer=pydoc.plaintext)
    page = " ".join(page.replace("|", " ").split()).lower()
    for phrase in ("points", "y grows", "stacked", "re2", "case-insensitive", "look-around",
                   "(?m)", "create the index in the thread that uses it", "fraction overlap"):
        assert phrase in page, phrase
    assert "top, left, bottom, right" in inspect.getdoc(Rectangle)
    assert inspect.getdoc(TextBlockIndex.text)


def test_module_metadata():
    assert isinstance(tressa.__version__, str) and tressa.__version__
    assert {getattr(tressa, n).__module__ for n in tressa.__all__} == {"tressa"}
    assert repr(Rectangle) == "<class 'tressa.Rectangle'>"


R = Rectangle(0, 0, 10, 10)


@pytest.mark.parametrize(
    "call, words",
    [
        (lambda: R.overlaps(), ["overlaps()", "missing", "'other'"]),
        (lambda: R.overlaps(R, 0.5, 1), ["overlaps()", "at most 2 positional"]),
        (lambda: R.overlaps(R, pct=0.5, other=R), ["multiple values", "'other'"]),
        (lambda: R.overlaps(R, percent=0.5), ["unexpected keyword", "'percent'"]),
        (lambda: R.overlaps((0, 0, 1, 1)), ["'other'", "must be Rectangle", "tuple"]),
        (lambda: R.with_top("1"), ["'top'", "must be float", "str"]),
        (lambda: R.with_margin(1.0), ["with_margin()", "0 positional"]),
        (lambda: R.expand("up", ["up"], R), ["'rectangles'", "sequence of Rectangle"]),
        (lambda: R.expand([], "up", R), ["'directions'", "sequence of str"]),
        (lambda: R.corner("left", 1), ["'top_bottom'", "must be str"]),
        (lambda: Rectangle(1, 2, 3), ["Rectangle()", "'right'"]),
        (lambda: TextBlock(R, b"x"), ["'text'", "must be str"]),
        (lambda: TextBlockIndex(b"").scoped(R, normalize=1), ["'normalize'", "must be bool"]),
        (lambda: TextBlockIndex(b"").split("x", (0, 0, 1, 1)),
         ["'boundaries'", "Rectangle or None"]),
        (lambda: TextBlockIndex.from_path(), ["from_path()", "'path'"]),
        (lambda: TextBlockIndex(b"").matches("x", case_sensitive=1),
         ["'case_sensitive'", "must be bool"]),
        (lambda: TextBlockIndex(b"").page_text("0"), ["'page_index'", "must be int"]),
        (lambda: TextBlockIndex.open(b"", ocr_layer=1), ["'ocr_layer'", "must be bool"]),
        (lambda: TextBlockIndex.open(b"", None), ["open()", "at most 1 positional"]),
        (lambda: TextBlockIndex(b"").to_arrow(chars=1), ["'chars'", "must be bool"]),
        (lambda: TextBlockIndex(b"").page_blocks(True), ["'page_index'", "must be int"]),
        (lambda: TextBlockIndex(b"").to_document_space(0, (0, 0, 1, 1)),
         ["'rect'", "must be Rectangle"]),
        (lambda: R.validate(1), ["validate()", "no arguments"]),
    ],
)
def test_binding_errors_name_the_argument(call, words):
    with pytest.raises(TypeError) as error:
        call()
    for word in words:
        assert word in str(error.value)


def test_uninitialised_and_reinitialised_instances_are_refused():
    bare = Rectangle.__new__(Rectangle)
    with pytest.raises(TypeError, match="not initialised"):
        bare.overlaps(R)
    with pytest.raises(TypeError, match="'other' must be an initialised instance"):
        R.overlaps(bare)
    with pytest.raises(TypeError, match="already initialised"):
        R.__init__(1, 2, 3, 4)
    assert R == Rectangle(0, 0, 10, 10)
    index = TextBlockIndex.__new__(TextBlockIndex)
    with pytest.raises(TypeError, match="not initialised"):
        index.search(R, 0.5)


def test_subclass_of_a_value_class_constructs_and_converts():
    class Box(Rectangle):
        pass

    box = Box(1, 2, 3, 4)
    assert type(box) is Box and box == Rectangle(1, 2, 3, 4)
    assert R.overlaps(box) and box.with_top(0) == Rectangle(0, 2, 3, 4)
