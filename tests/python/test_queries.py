"""Queries on an index: search, regex search, scoped, split and the attributes."""

import threading

import pytest

import pdfgen
from conftest import BLANK_PDF, needs_text
from tressa import Rectangle, TextBlock, TextBlockIndex, TextChar, TextMatch

EVERYWHERE = Rectangle(-1e9, -1e9, 1e9, 1e9)


def texts(blocks):
    return [b.text for b in blocks]


def block_named(index, text):
    return next(b for b in index.text_blocks if b.text == text)


def test_queries_on_an_empty_index():
    index = TextBlockIndex(BLANK_PDF)
    assert index.search(EVERYWHERE, 0.0) == []
    assert index.search_regex("anything") == []
    assert index.has_regex("anything") is False
    assert repr(index.scoped(EVERYWHERE)) == "TextBlockIndex(blocks=0, pages=1)"
    assert repr(index.split("x")) == "TextBlockIndex(blocks=0, pages=1)"


@pytest.mark.parametrize("pattern", ["(", "a{2,1}", "[z-a]", "(?<name", "\\"])
def test_invalid_patterns(pattern):
    index = TextBlockIndex(BLANK_PDF)
    messages = set()
    for query in (index.search_regex, index.has_regex, index.split, index.matches,
                  lambda p: index.matches(p, case_sensitive=True)):
        for _ in range(2):  # a rejected pattern is not cached
            with pytest.raises(ValueError) as error:
                query(pattern)
            message = str(error.value)
            assert message.startswith("invalid regex pattern: ") and len(message) > 23
            messages.add(message)
    assert len(messages) == 1


RE2_DIALECT = ("are not supported (tressa uses RE2 syntax: linear-time matching without "
               "look-around or backreferences)")


@pytest.mark.parametrize("pattern, what", [
    (r"total(?=:)", "look-around assertions such as (?=...)"),
    (r"(?!x)y", "look-around assertions such as (?!...)"),
    (r"(?<=\$)\d+", "look-around assertions such as (?<=...)"),
    (r"(?<!-)\d+", "look-around assertions such as (?<!...)"),
    (r"(\w)\1", "backreferences such as \\1"),
    (r"(?P<a>x)(?P=a)", "backreferences such as (?P=a)"),
    (r"(?P<a>x)\k<a>", "backreferences such as \\k<a>"),
    (r"\d++", "possessive quantifiers such as ++"),
    (r"x{2}+", "possessive quantifiers such as {2}+"),
    (r"(?>ab|a)c", "atomic groups such as (?>...)"),
])
def test_patterns_of_other_dialects_say_what_re2_lacks(pattern, what):
    index = TextBlockIndex(BLANK_PDF)
    for query in (index.search_regex, index.has_regex, index.split, index.matches,
                  lambda p: index.matches(p, case_sensitive=True)):
        with pytest.raises(ValueError) as error:
            query(pattern)
        assert str(error.value) == f"invalid regex pattern: {what} {RE2_DIALECT}"


def test_other_pattern_errors_keep_the_engines_words():
    index = TextBlockIndex(BLANK_PDF)
    # The first error wins, even when a construct of another dialect follows it; an
    # escaped or bracketed "(?=" is no look-around.
    for pattern, message in [("a**(?=b)", "bad repetition operator: **"),
                             (r"\(?=[(?=](", r"missing ): \(?=[(?=]("),
                             ("[z-a](?=a)", "invalid character class range: z-a")]:
        with pytest.raises(ValueError) as error:
            index.search_regex(pattern)
        assert str(error.value) == "invalid regex pattern: " + message


def test_query_argument_conversions():
    index = TextBlockIndex(BLANK_PDF)
    r = Rectangle(0, 0, 10, 10)
    for call in (
        lambda: index.search((0, 0, 1, 1), 0.5),
        lambda: index.search(r),
        lambda: index.search(r, "0.5"),
        lambda: index.search_regex(b"x"),
        lambda: index.has_regex(None),
        lambda: index.scoped(r, normalize=1),
        lambda: index.scoped(r, no_numeric_pair_merge=0),
        lambda: index.scoped(r, no_date_pair_merge=None),
        lambda: index.scoped(None),
        lambda: index.split("x", boundaries=(0, 0, 1, 1)),
        lambda: index.split(1),
    ):
        with pytest.raises(TypeError):
            call()
    index.search(r, 1)  # ints convert to float
    index.scoped(r, 0, 5, True, False, True)
    index.scoped(rect=r, overlap=0.5, merge_threshold=1, normalize=True)
    assert repr(index.split("x", None)) == repr(index.split("x"))


@needs_text
@pytest.mark.parametrize("rotate", [90, 180, 270])
def test_text_on_a_rotated_page_reads_as_displayed(rotate):
    # Text turned against the page's /Rotate reads horizontally on screen.
    lines = [pdfgen.Text(300, 400, "Payee BAIN JOHN", angle=rotate),
             pdfgen.Text(300, 400, "OBLIGATION/SERVICE 42", angle=rotate)]
    # The second line lies one line further down the displayed page.
    dx, dy = {90: (14, 0), 180: (0, 14), 270: (-14, 0)}[rotate]
    lines[1].x += dx
    lines[1].y += dy
    index = TextBlockIndex(pdfgen.build_pdf([pdfgen.Page(lines, rotate=rotate)]))
    assert texts(index.text_blocks) == ["Payee", "BAIN", "JOHN", "OBLIGATION/SERVICE", "42"]
    assert index.text == "Payee BAIN JOHN\nOBLIGATION/SERVICE 42\n"
    assert texts(index.search_regex(r"bain\s+john")) == ["BAIN JOHN"]
    for block in index.text_blocks:
        assert block.rect.right - block.rect.left > block.rect.bottom - block.rect.top
        lefts = [c.rect.left for c in block.chars]
        assert lefts == sorted(lefts)


@needs_text
def test_text_and_blocks(index):
    blocks = index.text_blocks
    assert {"Invoice", "42", "Total:", "12.50", "foo", "bar", "Second", "page", "again"} <= set(
        texts(blocks))
    assert repr(index) == f"TextBlockIndex(blocks={len(blocks)}, pages=2)"
    for block in blocks:
        assert block.text in index.text
    assert [b.page_index for b in blocks] == sorted(b.page_index for b in blocks)
    assert block_named(index, "Second").page_index == 1
    pages = index.page_rects
    assert len(pages) == 2 and pages[0].bottom == pages[1].top
    assert index.doc_rect == Rectangle(pages[0].top, 0, pages[1].bottom, pages[0].right)


@needs_text
def test_block_objects_are_cached(index):
    blocks = index.text_blocks
    assert all(a is b for a, b in zip(blocks, index.text_blocks))
    first = index.search(EVERYWHERE, 0.5)
    second = index.search(EVERYWHERE, 0.5)
    assert len(first) == len(blocks)
    assert all(a is b for a, b in zip(first, second))
    by_id = {id(b) for b in blocks}
    assert all(id(b) in by_id for b in first)
    # Objects made by a search are the ones text_blocks returns later.
    fresh = TextBlockIndex(pdfgen.build_pdf([pdfgen.Page([pdfgen.Text(72, 720, "alpha beta")])]))
    found = fresh.search(EVERYWHERE, 0.0)
    assert [b is c for b, c in zip(found, fresh.text_blocks)] == [True, True]


@needs_text
def test_search_returns_blocks_covered_by_the_rectangle(index):
    invoice = block_named(index, "Invoice").rect
    assert texts(index.search(invoice, 1.0)) == ["Invoice"]
    half = invoice.with_right((invoice.left + invoice.right) / 2)
    assert texts(index.search(half, 0.4)) == ["Invoice"]
    assert index.search(half, 0.6) == []
    assert index.search(Rectangle(1e8, 1e8, 2e8, 2e8), 0.0) == []
    # the overlap is clamped to 0..1
    assert texts(index.search(invoice, 7)) == texts(index.search(invoice, 1.0))
    assert texts(index.search(invoice, -3)) == texts(index.search(invoice, 0.0))


@needs_text
def test_regex_results_are_cached_objects(index):
    first = index.search_regex("total")
    assert texts(first) == ["Total:"]
    assert first[0] is block_named(index, "Total:")
    merged = index.search_regex(r"foo\s+bar")
    assert texts(merged) == ["foo bar"]
    again = index.search_regex(r"foo\s+bar")
    assert again[0] is merged[0] and again is not merged
    assert index.has_regex(r"foo\s+bar") and not index.has_regex("nowhere")
    assert index.search_regex(r"foo\s+bar")[0] is merged[0]
    assert texts(index.search_regex("FOO")) == ["foo", "foo"]


@needs_text
def test_merged_block(index):
    foo, bar = block_named(index, "foo"), block_named(index, "bar")
    merged = index.search_regex(r"foo bar")[0]
    assert merged.text == "foo bar"
    assert merged.rect == Rectangle(min(foo.rect.top, bar.rect.top), foo.rect.left,
                                    max(foo.rect.bottom, bar.rect.bottom), bar.rect.right)
    assert merged.page_index == 0
    assert merged not in index.text_blocks
    assert [c.ch for c in merged.chars] == list("foobar")
    assert [repr(c.rect) for c in merged.chars] == [
        repr(c.rect) for c in foo.chars + bar.chars]


@needs_text
def test_chars(index):
    block = block_named(index, "12.50")
    chars = block.chars
    assert [c.ch for c in chars] == list("12.50")
    assert all(type(c) is TextChar for c in chars)
    assert chars[0] is not block.chars[0]
    assert repr(chars[0]) == f'TextChar(ch="1", rect={chars[0].rect!r})'
    assert chars[0].rect == chars[0].rect and chars[0].rect is not chars[0].rect
    for c in chars:
        assert block.rect.overlaps(c.rect) or block.rect == c.rect


@needs_text
def test_chars_filled_once_under_concurrent_first_reads():
    pdf = pdfgen.build_pdf([pdfgen.Page([pdfgen.Text(72, 720, "concurrent " * 30)])])
    blocks = TextBlockIndex(pdf).text_blocks
    results = []
    barrier = threading.Barrier(4)

    def read():
        barrier.wait()
        results.append([[(c.ch, repr(c.rect)) for c in b.chars] for b in blocks])

    threads = [threading.Thread(target=read) for _ in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert len(results) == 4 and all(r == results[0] for r in results)
    assert results[0][0] and "".join(ch for ch, _ in results[0][0]) == "concurrent"


@needs_text
def test_scoped_builds_an_independent_index(index):
    page0 = index.page_rects[0]
    scoped = index.scoped(page0)
    assert type(scoped) is TextBlockIndex
    assert set(texts(scoped.text_blocks)) == {b.text for b in index.text_blocks
                                               if b.page_index == 0}
    assert scoped.text_blocks[0] is not block_named(index, scoped.text_blocks[0].text)
    assert scoped.text_blocks[0] == block_named(index, scoped.text_blocks[0].text)
    assert scoped.page_rects == index.page_rects
    assert repr(scoped.diagnostics) == repr(index.diagnostics)
    merged = index.scoped(page0, merge_threshold=50.0)
    assert "foo bar" in texts(merged.text_blocks)
    assert [c.ch for c in block_named(merged, "foo bar").chars] == list("foobar")


@needs_text
def test_split(index):
    split = index.split(":")
    assert {"Total", ":", "12.50"} <= set(texts(split.text_blocks))
    colon = block_named(split, ":")
    assert [c.ch for c in colon.chars] == [":"]
    assert texts(index.split(":", None).text_blocks) == texts(split.text_blocks)
    # only blocks entirely inside the boundaries are split
    inside = index.split(":", index.page_rects[1])
    assert "Total:" in texts(inside.text_blocks)
    unchanged = index.split("zzz")
    assert unchanged.text == index.text
    assert texts(unchanged.text_blocks) == texts(index.text_blocks)


@needs_text
def test_rectangle_attributes_are_new_immutable_objects(index):
    for read in (lambda: index.page_rects[0], lambda: index.doc_rect,
                 lambda: index.text_blocks[0].rect, lambda: index.text_blocks[0].chars[0].rect):
        assert read() == read() and read() is not read()
        with pytest.raises(AttributeError, match="with_top"):
            read().top = 5
    assert isinstance(index.text_blocks[0], TextBlock)


def lines_pdf(*pages):
    """A document whose pages hold the given lines, 20 points apart."""
    return pdfgen.build_pdf([pdfgen.Page([pdfgen.Text(72, 720 - 20 * k, line)
                                          for k, line in enumerate(lines)]) for lines in pages])


@needs_text
def test_matches_are_exact_where_search_regex_gives_blocks():
    index = TextBlockIndex(lines_pdf(["Subtotal 12.50", "Total 13.00"], ["Total due"]))
    assert texts(index.search_regex("total")) == ["Subtotal", "Total", "Total"]
    found = index.matches("total")
    assert all(type(m) is TextMatch for m in found)
    assert [(m.text, m.page_index) for m in found] == [("total", 0), ("Total", 0), ("Total", 1)]
    for m in found:
        assert index.text[m.start:m.end] == m.text
        assert "".join(c.ch for c in m.chars) == m.text
    sub = found[0]
    assert repr(sub) == f'TextMatch(text="total", page_index=0, start=3, end=8)'
    assert sub.blocks == [block_named(index, "Subtotal")]
    assert sub.blocks[0] is block_named(index, "Subtotal")
    (rect,) = sub.rects
    whole = block_named(index, "Subtotal").rect
    assert whole.left < rect.left < rect.right == whole.right
    assert rect == Rectangle(sub.chars[0].rect.top, sub.chars[0].rect.left,
                             sub.chars[-1].rect.bottom, sub.chars[-1].rect.right)
    assert sub.rects[0] is not sub.rects[0] and sub.blocks is not sub.blocks
    assert [m.text for m in index.matches("total", case_sensitive=True)] == ["total"]
    assert [m.text for m in index.matches("(?i)TOTAL", case_sensitive=True)] == [
        "total", "Total", "Total"]
    assert index.matches("nowhere") == [] and index.matches(" ") == []
    with pytest.raises(TypeError):
        TextMatch()


@needs_text
def test_a_match_over_lines_has_one_rectangle_per_line():
    index = TextBlockIndex(lines_pdf(["Subtotal 12.50", "Total 13.00"]))
    (m,) = index.matches(r"12\.50\s+Total")
    assert m.text == "12.50\nTotal"
    assert texts(m.blocks) == ["12.50", "Total"]
    first, second = m.rects
    assert first.bottom <= second.top
    assert first == Rectangle(*[f(getattr(c.rect, side) for c in m.chars[:5])
                                for f, side in ((min, "top"), (min, "left"),
                                                (max, "bottom"), (max, "right"))])
    assert second.left == block_named(index, "Total").rect.left


@needs_text
def test_match_groups():
    index = TextBlockIndex(lines_pdf(["Total 13.00"]))
    (m,) = index.matches(r"(?P<label>total)\s+(\d+)\.(\d+)|(never)")
    assert m.group() == m.group(0) == "Total 13.00"
    assert (m.group(1), m.group("label"), m.group(group=2)) == ("Total", "Total", "13")
    assert m.groups() == ("Total", "13", "00", None)
    assert m.group(4) is None
    for bad in (5, -1, "nope", 10**30):
        with pytest.raises(IndexError, match="no such group"):
            m.group(bad)
    with pytest.raises(TypeError, match="'group' must be int or str"):
        m.group(1.5)
    assert index.matches("total")[0].groups() == ()


@needs_text
@pytest.mark.parametrize(
    "lines, pattern, expected",
    [
        (["\xdcn\xefcode"], r"\b\xfc\w+", ["\xdcn\xefcode"]),
        (["привет приветствие x:привет!"], r"\bпривет\b", ["привет", "привет"]),
        (["中文 学中文 中文。"], r"\b中文\b", ["中文", "中文"]),
        (["caf\xe9, caf\xe9s xcaf\xe9"], r"\bcaf\xe9\b", ["caf\xe9"]),
        (["caf\xe9 \xe9t\xe9"], r"\B\xe9", ["\xe9", "\xe9"]),
        (["xfoobar"], r"\bfoo|foobar", ["foobar"]),
        (["\xe9t\xe9 ici", "\xc7a va"], r"(?m)^\w+\b", ["\xe9t\xe9", "\xc7a"]),
        (["学中文 приветствие"], r"\b中文|привет\b", []),
    ],
)
def test_word_boundaries_are_unicode(lines, pattern, expected):
    index = TextBlockIndex(lines_pdf(lines))
    assert [m.text for m in index.matches(pattern)] == expected
    assert index.has_regex(pattern) == bool(expected)
    assert len(index.search_regex(pattern)) == len(expected)
