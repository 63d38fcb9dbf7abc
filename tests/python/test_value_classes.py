"""Rectangle, Point, TextBlock, TextChar and DocumentDiagnostics as Python sees them."""

import math

import pytest

import tressa
from tressa import Point, Rectangle, TextBlock

NAN = float("nan")
INF = float("inf")


def test_module_lists_its_classes_in_order():
    names = ["TextBlockIndex", "Rectangle", "Point", "TextBlock", "TextChar",
             "DocumentDiagnostics", "TextMatch", "PageDrawing", "PdfError", "PasswordError",
             "UnsupportedEncryptionError", "NotPdfError"]
    assert tressa.__all__ == names
    assert all(isinstance(getattr(tressa, name), type) for name in names)


@pytest.mark.parametrize(
    "value, text",
    [
        (1.0, "1"),
        (2.5, "2.5"),
        (0.1, "0.1"),
        (1e-3, "0.001"),
        (1e21, "1000000000000000000000"),
        (-0.0, "-0"),
        (0.0, "0"),
        (INF, "inf"),
        (-INF, "-inf"),
        (NAN, "NaN"),
        (-NAN, "NaN"),
        (1 / 3, "0.3333333333333333"),
        (1.5e-7, "0.00000015"),
        (1e100, "1" + "0" * 100),
        (123456789012345680.0, "123456789012345680"),
        (-123456.789, "-123456.789"),
        (5e-324, "0." + "0" * 323 + "5"),
        (1.7976931348623157e308, "17976931348623157" + "0" * 292),
    ],
)
def test_float_formatting_in_reprs(value, text):
    assert repr(Rectangle(value, 0, 0, 0)) == f"Rectangle(top={text}, left=0, bottom=0, right=0)"
    assert float(text.replace("NaN", "nan")) == value or math.isnan(value)


def test_rectangle_and_point_reprs():
    assert repr(Rectangle(1, 2.5, 3, 4)) == "Rectangle(top=1, left=2.5, bottom=3, right=4)"
    assert (repr(Rectangle(0.1, -0.0, 10.0**21, NAN))
            == "Rectangle(top=0.1, left=-0, bottom=1000000000000000000000, right=NaN)")
    assert repr(Rectangle(0, 0, 1, 1).corner("right", "bottom")) == "Point(x=1, y=1)"
    assert repr(Rectangle(0, -1.5, 1, 1).corner("left", "top")) == "Point(x=-1.5, y=0)"


@pytest.mark.parametrize(
    "text, literal",
    [
        ('say "hi"\n', r'"say \"hi\"\n"'),
        ("back\\slash", r'"back\\slash"'),
        ("\t\r\0", r'"\t\r\0"'),
        ("it's café", "\"it's café\""),
        ("a b", '"a b"'),
        ("\u00a0", r'"\u{a0}"'),  # no-break space (Zs)
        ("e\u0301", r'"e\u{301}"'),  # combining acute (Grapheme_Extend)
        ("\u200d", r'"\u{200d}"'),  # zero width joiner (Cf, Grapheme_Extend)
        ("\u200b", r'"\u{200b}"'),  # zero width space (Cf)
        ("\x1b\x7f", r'"\u{1b}\u{7f}"'),  # controls
        ("\ue000", r'"\u{e000}"'),  # private use
        ("\u0378", r'"\u{378}"'),  # unassigned
        ("\u2028\u2029", r'"\u{2028}\u{2029}"'),
        ("\u3000", r'"\u{3000}"'),  # ideographic space
        ("\U0001F600", '"\U0001F600"'),
        ("", '""'),
    ],
)
def test_quoted_text_in_block_repr(text, literal):
    assert repr(TextBlock(Rectangle(0, 0, 1, 1), text)) == f"TextBlock({literal})"


class Floaty:
    def __float__(self):
        return 2.5


def test_text_signatures_of_the_constructors():
    assert Rectangle.__text_signature__ == "(top, left, bottom, right)"
    assert TextBlock.__text_signature__ == "(rect, text)"


def test_rectangle_converts_floats_and_refuses_the_rest():
    r = Rectangle(top=1, left=True, bottom=Floaty(), right=4.0)
    assert (r.top, r.left, r.bottom, r.right) == (1.0, 1.0, 2.5, 4.0)
    assert all(type(v) is float for v in (r.top, r.left, r.bottom, r.right))
    for bad in ("1", None, [1]):
        with pytest.raises(TypeError):
            Rectangle(bad, 0, 0, 0)
    with pytest.raises(TypeError):
        Rectangle(0, 0, 0)


@pytest.mark.parametrize("edge", ["top", "left", "bottom", "right"])
def test_rectangle_is_immutable(edge):
    r = Rectangle(1, 2, 3, 4)
    with pytest.raises(AttributeError) as error:
        setattr(r, edge, 0.0)
    assert f"with_{edge}(...)" in str(error.value) and f"with_coords({edge}=...)" in str(error.value)
    with pytest.raises(AttributeError):
        delattr(r, edge)
    with pytest.raises(AttributeError):
        r.other = 1
    assert r == Rectangle(1, 2, 3, 4)
    assert getattr(r.with_coords(**{edge: 9.0}), edge) == 9.0


def test_rectangle_equality_is_ieee_and_hash_agrees():
    assert Rectangle(0.0, 0, 1, 1) == Rectangle(-0.0, 0, 1, 1)
    r = Rectangle(0, 0, 1, NAN)
    assert r != r and not r == Rectangle(0, 0, 1, NAN)
    assert Rectangle(0, 0, 1, 2) != Rectangle(0, 0, 1, 3)
    assert Rectangle(0, 0, 1, 1) != (0, 0, 1, 1)
    assert not Rectangle(0, 0, 1, 1) == "x"
    with pytest.raises(TypeError):
        Rectangle(0, 0, 1, 1) < Rectangle(0, 0, 1, 1)
    # Equal rectangles hash equal, the signed zeros and a subclass included.
    class Box(Rectangle):
        pass

    equal = [Rectangle(0.0, -0.0, 1, 2), Rectangle(-0.0, 0.0, 1.0, 2.0),
             Rectangle(top=0, left=0, bottom=True, right=2), Rectangle(0, 0, 1, 1).with_right(2),
             Box(0, 0, 1, 2)]
    assert all(a == b and hash(a) == hash(b) for a in equal for b in equal)
    assert len({*equal, Rectangle(0, 0, 1, 3)}) == 2
    assert {Rectangle(1, 2, 3, 4): "x"}[Rectangle(1.0, 2.0, 3.0, 4.0)] == "x"
    # A NaN edge: unequal even to itself, hashed by identity like a NaN float.
    assert hash(r) == hash(r) and r in {r} and Rectangle(0, 0, 1, NAN) not in {r}
    assert hash(Rectangle(INF, -INF, 0, 0)) == hash(Rectangle(INF, -INF, -0.0, 0))


@pytest.mark.parametrize(
    "rect, width, height",
    [
        (Rectangle(1, 2, 4, 7), 5.0, 3.0),
        (Rectangle(4, 7, 1, 2), 5.0, 3.0),  # edges in either order
        (Rectangle(0, 0, 0, 5), 5.0, 0.0),
        (Rectangle(0, NAN, 2, 5), 0.0, 2.0),  # a NaN edge counts as the other one
        (Rectangle(0, -INF, 1, INF), INF, 1.0),
    ],
)
def test_rectangle_width_height_and_area(rect, width, height):
    assert (rect.width, rect.height, rect.area) == (width, height, width * height)


def test_rectangle_iterates_and_converts_to_a_tuple_in_edge_order():
    r = Rectangle(1, 2, 3, 4)
    top, left, bottom, right = r
    assert (top, left, bottom, right) == r.as_tuple() == tuple(r) == (1.0, 2.0, 3.0, 4.0)
    assert list(r) == [r.top, r.left, r.bottom, r.right]
    assert Rectangle(*r) == r
    assert all(type(v) is float for v in r.as_tuple())


def test_ne_defers_to_the_other_operands_eq():
    class AlwaysEqual:
        def __eq__(self, other):
            return True

    assert not (Rectangle(0, 0, 1, 1) != AlwaysEqual())
    assert not (TextBlock(Rectangle(0, 0, 1, 1), "a") != AlwaysEqual())

    class Broken:
        def __eq__(self, other):
            raise KeyError("boom")

    with pytest.raises(KeyError):
        Rectangle(0, 0, 1, 1) != Broken()


def test_point_is_made_by_corner_only_and_hashes_by_identity():
    with pytest.raises(TypeError):
        Point()
    with pytest.raises(TypeError):
        Point(1, 2)
    p = Rectangle(0, 3, 4, 0).corner("left", "bottom")
    q = Rectangle(0, 0, 0, 0).corner("left", "top")
    assert (p.x, p.y) == (3.0, 4.0)
    assert p.distance(q) == 5.0
    assert hash(p) == hash(p) and p != Rectangle(0, 3, 4, 0).corner("left", "bottom")
    with pytest.raises(AttributeError):
        p.x = 1
    with pytest.raises(TypeError):
        p.distance(Rectangle(0, 0, 0, 0))


@pytest.mark.parametrize("cls", [tressa.TextChar, tressa.DocumentDiagnostics])
def test_result_only_classes_cannot_be_instantiated(cls):
    with pytest.raises(TypeError):
        cls()


def test_text_block_made_from_python():
    rect = Rectangle(1, 2, 3, 4)
    block = TextBlock(rect, "word")
    assert block.rect == Rectangle(1, 2, 3, 4)
    assert (block.text, block.page_index, block.chars) == ("word", 0, [])
    assert block.rect is not block.rect
    assert block.chars is not block.chars
    assert TextBlock(rect=rect, text="x").text == "x"
    with pytest.raises(TypeError):
        TextBlock("word", rect)
    with pytest.raises(TypeError):
        TextBlock(rect, b"word")
    with pytest.raises(TypeError):
        TextBlock((0, 0, 1, 1), "word")
    with pytest.raises(AttributeError):
        block.text = "other"


def test_text_block_equality_compares_rect_and_text():
    r = Rectangle(0, 0, 1, 1)
    assert TextBlock(r, "a") == TextBlock(Rectangle(-0.0, 0, 1, 1), "a")
    assert TextBlock(r, "a") != TextBlock(r, "b")
    assert TextBlock(r, "a") != TextBlock(Rectangle(0, 0, 1, 2), "a")
    assert not TextBlock(r, "a") == "a"
    with pytest.raises(TypeError):
        TextBlock(r, "a") < TextBlock(r, "b")
    with pytest.raises(TypeError):
        hash(TextBlock(r, "a"))
