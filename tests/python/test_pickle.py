"""Pickling: value classes round-trip to equal values, an index to its blocks, characters,
page rectangles and diagnostics; foreign or damaged payloads are refused."""

import multiprocessing
import pickle
import threading
from concurrent.futures import ProcessPoolExecutor

import pytest

import pdfgen
from conftest import BLANK_PDF, needs_text
from tressa import DocumentDiagnostics, Rectangle, TextBlock, TextBlockIndex, TextChar, TextMatch

PROTOCOLS = range(pickle.HIGHEST_PROTOCOL + 1)


def style(value):
    return (value.font_name, value.font_size, value.color, value.bold, value.italic)


def char_records(block):
    return [(c.ch, repr(c.rect), style(c)) for c in block.chars]


def block_records(index):
    return [(repr(b), repr(b.rect), b.page_index, style(b), char_records(b))
            for b in index.text_blocks]


def index_records(index):
    return (repr(index), block_records(index), [repr(r) for r in index.page_rects],
            repr(index.doc_rect), repr(index.diagnostics), index.text)


@pytest.mark.parametrize("protocol", PROTOCOLS)
def test_value_classes_round_trip(protocol, index):
    nan = float("nan")
    values = [Rectangle(1, -0.0, 1e21, 2.5), TextBlock(Rectangle(0, 1, 2, 3), 'say "hi"\n'),
              index.diagnostics, Rectangle(0, 0, 1, 1).corner("right", "bottom")]
    values += index.text_blocks + [c for b in index.text_blocks for c in b.chars]
    for value in values:
        copy = pickle.loads(pickle.dumps(value, protocol))
        assert type(copy) is type(value) and repr(copy) == repr(value)
        if isinstance(value, (Rectangle, TextBlock)):
            assert copy == value
        if isinstance(value, TextBlock):
            assert (copy.page_index, char_records(copy)) == (value.page_index,
                                                              char_records(value))
        if isinstance(value, (TextBlock, TextChar)):
            assert style(copy) == style(value)
    weird = pickle.loads(pickle.dumps(Rectangle(nan, 0, 0, 0), protocol))
    assert repr(weird) == "Rectangle(top=NaN, left=0, bottom=0, right=0)"


def match_records(match):
    return (repr(match), match.text, match.start, match.end, match.page_index, match.groups(),
            match.group("amount"), [repr(r) for r in match.rects], char_records(match),
            [repr(b) for b in match.blocks], [char_records(b) for b in match.blocks])


@needs_text
@pytest.mark.parametrize("protocol", PROTOCOLS)
def test_text_matches_round_trip(protocol, index):
    matches = index.matches(r"(total):\s+(?P<amount>[\d.]+)|(foo)\s+bar")
    assert len(matches) == 2
    for match in matches:
        copy = pickle.loads(pickle.dumps(match, protocol))
        assert type(copy) is TextMatch
        assert match_records(copy) == match_records(match)
        assert copy.blocks == match.blocks


@needs_text
@pytest.mark.parametrize("protocol", PROTOCOLS)
def test_index_round_trips(protocol, index):
    merged = index.search_regex(r"foo\s+bar")[0]
    copy = pickle.loads(pickle.dumps(index, protocol))
    assert index_records(copy) == index_records(index)
    assert copy.search_regex(r"foo\s+bar")[0] == merged
    assert char_records(copy.search_regex(r"foo\s+bar")[0]) == char_records(merged)
    assert style(copy.search_regex(r"foo\s+bar")[0]) == style(merged)
    assert [b.text for b in copy.search(index.page_rects[1], 0.5)] == [
        b.text for b in index.search(index.page_rects[1], 0.5)]
    assert block_records(copy.split(":")) == block_records(index.split(":"))
    merged_copy = pickle.loads(pickle.dumps(merged, protocol))
    assert char_records(merged_copy) == char_records(merged) and merged_copy == merged
    assert style(merged_copy) == style(merged)


def test_derived_and_empty_indexes_round_trip(index):
    for original in (TextBlockIndex(BLANK_PDF), index.scoped(index.page_rects[0], merge_threshold=20)):
        assert index_records(pickle.loads(pickle.dumps(original))) == index_records(original)


def run_in_thread(function):
    """What `function` returns on another thread; what it raises is raised here."""
    outcome = {}

    def target():
        try:
            outcome["value"] = function()
        except Exception as error:  # noqa: BLE001 - raised again below
            outcome["error"] = error

    thread = threading.Thread(target=target)
    thread.start()
    thread.join()
    if "error" in outcome:
        raise outcome["error"]
    return outcome["value"]


def test_an_unpickled_index_belongs_to_the_first_thread_that_uses_it(index):
    data = pickle.dumps(index)
    # Unpickled on a helper thread (as multiprocessing does with results),
    # used on this one.
    copy = run_in_thread(lambda: pickle.loads(data))
    assert index_records(copy) == index_records(index)
    with pytest.raises(RuntimeError, match="bound to the thread"):
        run_in_thread(lambda: copy.text_blocks)
    # Unpickled here, first used on a helper thread: it stays there.
    other = pickle.loads(data)
    assert run_in_thread(lambda: index_records(other)) == index_records(index)
    with pytest.raises(RuntimeError, match="bound to the thread"):
        other.text


@needs_text
def test_another_thread_pickles_while_the_owner_queries():
    """Pickling reads only what never changes; the owner's queries meanwhile fill the
    caches. Both sides release the interpreter lock on an index this large."""
    pages = [pdfgen.Page([pdfgen.Text(40, 760 - 14 * k, f"p{p} line {k} word{k % 7} caf\xe9")
                          for k in range(50)]) for p in range(20)]
    index = TextBlockIndex(pdfgen.build_pdf(pages))
    assert len(index.text_blocks) >= 2048
    expected = index_records(index)
    reference = pickle.dumps(index)
    done = threading.Event()
    pickles = []

    def pickle_repeatedly():
        while not done.is_set() or not pickles:
            pickles.append(pickle.dumps(index))

    thread = threading.Thread(target=pickle_repeatedly)
    thread.start()
    try:
        for k in range(40):
            index.search_regex(rf"word{k % 7}\s+p{k}")
            index.has_regex(rf"line {k}\b")
            index.matches(rf"p{k} line")
            index.search(Rectangle(k * 10, 0, k * 10 + 300, 600), k / 40)
            index.page_text(k % 20)
            index.scoped(index.page_rects[k % 20], merge_threshold=3.0)
    finally:
        done.set()
        thread.join()
    assert pickles and all(data == reference for data in pickles)
    assert index_records(pickle.loads(pickles[-1])) == expected


def text_and_first_page(index):
    """Runs in a worker process: the index's text and a new index over its first page."""
    return index.text, index.scoped(index.page_rects[0])


@needs_text
@pytest.mark.parametrize("pool", ["ProcessPoolExecutor", "multiprocessing.Pool"])
def test_indexes_go_to_worker_processes_and_back(index, pool):
    # Both pools pickle arguments and unpickle results on helper threads.
    context = multiprocessing.get_context("spawn")
    indexes = [index, index.scoped(index.page_rects[1])]
    if pool == "ProcessPoolExecutor":
        with ProcessPoolExecutor(2, mp_context=context) as executor:
            results = list(executor.map(text_and_first_page, indexes))
    else:
        with context.Pool(2) as workers:
            results = workers.map(text_and_first_page, indexes)
    for (text, first_page), original in zip(results, indexes):
        assert text == original.text
        assert index_records(first_page) == index_records(original.scoped(original.page_rects[0]))


def damaged_payloads(data):
    """Truncations, flipped bits, another version and a foreign payload."""
    yield data[:8]
    yield data[:-1]
    yield data[: len(data) // 2]
    for position in (0, 9, 20, len(data) // 2, len(data) - 5):
        flipped = bytearray(data)
        flipped[position] ^= 0x40
        yield bytes(flipped)
    yield data[:8] + (1).to_bytes(4, "little") + data[12:]
    yield b"definitely not an index"
    yield b""


def test_damaged_index_payloads_raise_value_error(index):
    data = index.__reduce__()[2][0]
    for payload in damaged_payloads(data):
        fresh = TextBlockIndex.__new__(TextBlockIndex)
        with pytest.raises(ValueError, match="cannot unpickle TextBlockIndex") as error:
            fresh.__setstate__((payload,))
        if payload[8:12] == (1).to_bytes(4, "little"):
            assert "version 1" in str(error.value)
    version_one = data[:8] + (1).to_bytes(4, "little") + data[12:]
    forged = pickle.dumps(index).replace(data, version_one)
    with pytest.raises(ValueError, match="unsupported format version 1"):
        pickle.loads(forged)


# The packed characters of a block without any.
NO_CHARS = TextBlock(Rectangle(0, 0, 1, 1), "x").__reduce__()[2][3]


@pytest.mark.parametrize(
    "cls, state",
    [
        (TextBlockIndex, ("not bytes",)),
        (TextBlockIndex, (b"", b"")),
        (TextBlock, ("x", (0.0, 0.0, 1.0, 1.0), 0, b"junk")),
        (TextBlock, ("x", (0.0, 0.0, 1.0), 0, b"")),
        (TextChar, ("ab", (0.0, 0.0, 1.0, 1.0), None)),
        (TextChar, ("a", (0.0, 0.0, 1.0, 1.0))),
        (TextChar, ("a", (0.0, 0.0, 1.0, 1.0), ("Times", "big", None, False, False))),
        (TextChar, ("a", (0.0, 0.0, 1.0, 1.0), ("Times", 10.0, (1.0, 0.0), False, False))),
        (DocumentDiagnostics, ([-1], False, False)),
        (DocumentDiagnostics, ((1,), False, False)),
        (TextMatch, ("x", 0, 0, 1, [], [], [], b"junk", [])),
        (TextMatch, ("x", 0, 0, 1, [None], [("name", 2)], [], NO_CHARS, [])),
        (TextMatch, ("x", 0, 0, 1, [], [], [], NO_CHARS, ["not a block"])),
        (TextMatch, ("x", 0, 1, 0, [], [], [], NO_CHARS, [])),
        (TextMatch, ("x", 0, 0, 1, [], [], [], NO_CHARS)),
    ],
)
def test_malformed_states_are_refused(cls, state):
    with pytest.raises(ValueError, match=f"cannot unpickle {cls.__name__}"):
        cls.__new__(cls).__setstate__(state)


def test_setstate_refuses_an_initialised_object(index):
    state = index.__reduce__()[2]
    with pytest.raises(TypeError, match="already initialised"):
        index.__setstate__(state)
    block = TextBlock(Rectangle(0, 0, 1, 1), "x")
    with pytest.raises(TypeError, match="already initialised"):
        block.__setstate__(block.__reduce__()[2])


@needs_text
def test_a_large_generated_index_round_trips():
    pages = [pdfgen.Page([pdfgen.Text(40, 760 - 14 * k, f"p{p} line {k} caf\xe9 \u20ac")
                          for k in range(40)]) for p in range(5)]
    original = TextBlockIndex(pdfgen.build_pdf(pages))
    assert index_records(pickle.loads(pickle.dumps(original))) == index_records(original)
