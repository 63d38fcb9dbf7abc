"""Coordinates as the command line writes them: in the space of their page
(points from its top-left corner, y downwards, as `TextBlockIndex.to_page_space`
gives them), rounded to 1/1000 pt, with pages numbered from 1."""

from __future__ import annotations

from collections.abc import Iterable, Iterator

from tressa import Rectangle, TextBlock, TextBlockIndex


def point(value: float) -> float:
    """A coordinate rounded to 1/1000 pt, -0.0 made 0.0."""
    return round(value, 3) + 0.0


def page_box(index: TextBlockIndex, rect: Rectangle) -> tuple[int, dict[str, float]]:
    """The page (from 1) of a rectangle in document coordinates, and the rectangle in
    that page's coordinates."""
    page, box = index.to_page_space(rect)
    return page + 1, {"top": point(box.top), "left": point(box.left),
                      "bottom": point(box.bottom), "right": point(box.right)}


def word_rows(index: TextBlockIndex, blocks: Iterable[TextBlock]
              ) -> Iterator[tuple[int, float, float, float, float, str]]:
    """(page, top, left, bottom, right, text) of each block."""
    to_page_space = index.to_page_space
    for block in blocks:
        page, box = to_page_space(block.rect)
        # point() written out: a call per number costs a tenth of the time here.
        yield (page + 1, round(box.top, 3) + 0.0, round(box.left, 3) + 0.0,
               round(box.bottom, 3) + 0.0, round(box.right, 3) + 0.0, block.text)
