"""Rectangle's geometric methods and expand, through their Python arguments."""

import pytest

from tressa import Point, Rectangle

SQUARE = Rectangle(0, 0, 10, 10)


def test_predicates_through_python_arguments():
    other = Rectangle(5, 5, 15, 15)
    assert SQUARE.overlap_percentage(other) == 0.25
    assert SQUARE.overlaps(other, 0.25) and not SQUARE.overlaps(other, pct=0.26)
    assert SQUARE.overlaps(other) and not SQUARE.overlaps(Rectangle(10, 0, 20, 10))
    assert SQUARE.distance(other) == pytest.approx(50 ** 0.5)
    assert SQUARE.get_center() == (5.0, 5.0)
    assert isinstance(SQUARE.get_center(), tuple)
    assert SQUARE.overlaps_horizontally(other)
    assert SQUARE.contains_left_side(Rectangle(0.1, 100, 10.1, 200))
    assert not SQUARE.vertical_overlap(Rectangle(5, 100, 20, 110), 0.5)
    assert SQUARE.vertical_overlap(other=Rectangle(5, 100, 20, 110), threshold=0.49)
    assert Rectangle(5, 5, 0, 0).validate() and not Rectangle(0, 0, 0, 5).validate()


def test_overlaps_with_margins_takes_margins_by_position_or_name():
    other = Rectangle(0, 12, 10, 20)
    assert SQUARE.overlaps_with_margins(other, right=5)
    assert not SQUARE.overlaps_with_margins(other, right=2)
    # positional order is top, bottom, left, right
    assert SQUARE.overlaps_with_margins(other, 0, 0, 0, 5)
    assert not SQUARE.overlaps_with_margins(other, 0, 0, 5, 0)


def test_constructions_return_new_rectangles():
    swapped = Rectangle(10, 10, 0, 0)
    assert swapped.with_margin(top=1, left=1) == Rectangle(-1, -1, 10, 10)
    assert swapped.with_coords(left=3) == Rectangle(10, 3, 0, 0)
    assert swapped.with_coords(top=None, right=7) == Rectangle(10, 10, 0, 7)
    assert swapped.with_top(1) == Rectangle(1, 10, 0, 0)
    assert swapped.with_left(1) == Rectangle(10, 1, 0, 0)
    assert swapped.with_bottom(1) == Rectangle(10, 10, 1, 0)
    assert swapped.with_right(1) == Rectangle(10, 10, 0, 1)
    assert swapped.with_coords() is not swapped
    assert repr(swapped.corner("left", "top")) == "Point(x=10, y=10)"
    assert swapped == Rectangle(10, 10, 0, 0)  # unchanged
    with pytest.raises(TypeError):
        swapped.with_margin(1)  # keyword-only
    with pytest.raises(TypeError):
        swapped.with_coords(1)
    with pytest.raises(TypeError):
        swapped.with_top("1")


@pytest.mark.parametrize(
    "left_right, top_bottom, message",
    [
        ("Left", "top", "left_right must be 'left' or 'right'"),
        ("left", "middle", "top_bottom must be 'top' or 'bottom'"),
        ("centre", "middle", "left_right must be 'left' or 'right'"),
        (" left", "top", "left_right must be 'left' or 'right'"),
    ],
)
def test_corner_errors(left_right, top_bottom, message):
    with pytest.raises(ValueError) as error:
        SQUARE.corner(left_right, top_bottom)
    assert str(error.value) == message


def test_methods_refuse_wrong_argument_types():
    for call in (
        lambda: SQUARE.overlaps((0, 0, 1, 1)),
        lambda: SQUARE.distance(Rectangle(0, 0, 1, 1).corner("left", "top")),
        lambda: SQUARE.corner(b"left", "top"),
        lambda: SQUARE.vertical_overlap(SQUARE),
        lambda: SQUARE.overlaps(SQUARE, "0.5"),
    ):
        with pytest.raises(TypeError):
            call()


START = Rectangle(10, 10, 20, 20)
BOUNDS = Rectangle(0, 0, 100, 100)
OBSTACLE = Rectangle(0, 30, 5, 40)


@pytest.mark.parametrize(
    "obstacles, directions, expected",
    [
        ([], ["up", "right"], Rectangle(0, 10, 20, 100)),
        ([OBSTACLE], ["up"], Rectangle(0, 10, 20, 20)),
        ([OBSTACLE], ["up", "right"], Rectangle(5, 10, 20, 100)),
        ([OBSTACLE], ("right", "up", "up"), Rectangle(5, 10, 20, 100)),
        ([Rectangle(5, 40, 0, 30)], ["up", "right"], Rectangle(5, 10, 20, 100)),
        ([Rectangle(0, 0, 10, 15)], ["up"], Rectangle(10, 10, 20, 20)),
        ([], ["down", "left"], Rectangle(10, 0, 100, 20)),
    ],
)
def test_expand(obstacles, directions, expected):
    result = START.expand(obstacles, directions, BOUNDS)
    assert result == expected
    assert START == Rectangle(10, 10, 20, 20)


def test_expand_bounds_equal_to_the_rectangle():
    assert START.expand([], ["up", "left"], Rectangle(10, 10, 20, 20)) == START


@pytest.mark.parametrize(
    "directions, bounds, message",
    [
        (["Up"], BOUNDS, "invalid direction 'Up'; expected one of: up, down, left, right"),
        (["up", "sideways", "x"], BOUNDS,
         "invalid direction 'sideways'; expected one of: up, down, left, right"),
        ([], BOUNDS, "directions must include at least one of: up, down, left, right"),
        (["up"], Rectangle(11, 10, 20, 20),
         "maximum_bounds must fully contain the rectangle being expanded"),
        (["up"], Rectangle(10, 10, 20, 19),
         "maximum_bounds must fully contain the rectangle being expanded"),
        (["up"], Rectangle(float("nan"), 0, 100, 100),
         "maximum_bounds must fully contain the rectangle being expanded"),
    ],
)
def test_expand_errors(directions, bounds, message):
    with pytest.raises(ValueError) as error:
        START.expand([], directions, bounds)
    assert str(error.value) == message


def test_expand_argument_types():
    with pytest.raises(TypeError):
        START.expand("up", ["up"], BOUNDS)  # a str is not a sequence of rectangles
    with pytest.raises(TypeError):
        START.expand([], "up", BOUNDS)
    with pytest.raises(TypeError):
        START.expand([(0, 0, 1, 1)], ["up"], BOUNDS)
    with pytest.raises(TypeError):
        START.expand([], [b"up"], BOUNDS)
    with pytest.raises(TypeError):
        START.expand([], ["up"], (0, 0, 100, 100))
    assert START.expand(obstacles := (OBSTACLE,), ["up"], maximum_bounds=BOUNDS) == Rectangle(
        0, 10, 20, 20
    )
    assert isinstance(START.corner("left", "top"), Point)
