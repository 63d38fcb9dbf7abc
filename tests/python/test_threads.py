"""The interpreter lock is released while a document is opened and during long queries:
another Python thread keeps running meanwhile."""

import sys
import threading
import time

import pytest

import pdfgen
from conftest import needs_text
from tressa import Rectangle, TextBlockIndex


@pytest.fixture(scope="module")
def big_pdf():
    """60 pages of 50 lines of 8 words: 24,000 blocks."""
    words = " ".join(f"w{k}ord\xe9" for k in range(8))
    pages = [pdfgen.Page([pdfgen.Text(40, 760 - 14 * line, words, size=10) for line in range(50)])
             for _ in range(60)]
    return pdfgen.build_pdf(pages)


def progress_during(work):
    """How often another thread ran its loop while `work` was running.

    The switch interval is made long, so the interpreter never takes the lock
    away from a thread: the counting thread gives it up by itself now and
    then, and gets it back only when `work` releases it (or has returned).
    """
    state = {"busy": False, "during": 0, "stop": False}

    def count():
        spins = 0
        while not state["stop"]:
            if state["busy"]:
                state["during"] += 1
            spins += 1
            if spins % 100 == 0:
                time.sleep(0)

    interval = sys.getswitchinterval()
    sys.setswitchinterval(5.0)
    counter = threading.Thread(target=count)
    counter.start()
    try:
        state["busy"] = True
        result = work()
        state["busy"] = False
    finally:
        state["stop"] = True
        counter.join()
        sys.setswitchinterval(interval)
    return state["during"], result


@needs_text
def test_other_threads_run_while_a_document_opens(big_pdf):
    during, index = progress_during(lambda: TextBlockIndex(big_pdf, concurrency="off"))
    assert len(index.text_blocks) == 24_000
    assert during > 0


@needs_text
@pytest.mark.parametrize("query", [
    lambda index: index.search_regex(r"w7\w+\s+(?m:$)"),
    lambda index: index.matches(r"\bw7\w+\s+(?m:$)"),
    lambda index: index.scoped(Rectangle(-1e9, -1e9, 1e9, 1e9), merge_threshold=3.0,
                               normalize=True),
], ids=["search_regex", "matches", "scoped"])
def test_other_threads_run_during_long_queries(big_pdf, query):
    # A short query may end before the other thread is scheduled (on a busy
    # machine the operating system may not run it at all meanwhile): fresh
    # indexes give it the chance, until it has run once.
    runs = []
    for _ in range(20):
        index = TextBlockIndex(big_pdf)
        runs.append(progress_during(lambda: query(index))[0])
        if runs[-1] > 0:
            break
    assert max(runs) > 0, runs


def test_two_threads_open_documents_side_by_side(big_pdf):
    results = []
    threads = [threading.Thread(target=lambda: results.append(
        len(TextBlockIndex(big_pdf, concurrency="off").text_blocks))) for _ in range(2)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert results == [len(TextBlockIndex(big_pdf).text_blocks)] * 2
