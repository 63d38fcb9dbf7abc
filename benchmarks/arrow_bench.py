"""to_arrow against building the same Arrow columns from text_blocks in Python.

    python3 benchmarks/arrow_bench.py [--rounds N] [FILE]

Default file: the corpus's 285-page pymupdf/mupdf_explored.pdf. For blocks and
for characters (chars=True) prints the best of N rounds of:

- to_arrow on a freshly opened index,
- the Python loop over text_blocks (and each block's chars) that fills lists
  and hands them to pyarrow.table, on a freshly opened index ("cold": the
  TextBlock objects are made during the loop) and again on the same index
  ("warm": the objects are cached),

and the speed-up of to_arrow over each. Opening is not timed. The goal is at
least 10x over the Python loop for blocks.
"""

import argparse
import os
import time
from pathlib import Path

import pyarrow as pa

import tressa

CORPUS = Path(os.environ.get("TRESSA_CORPUS_DIR",
                             Path(__file__).resolve().parents[2] / "shared" / "corpus"))
DEFAULT_FILE = CORPUS / "pymupdf" / "mupdf_explored.pdf"


def python_blocks(index):
    page, top, left, bottom, right, text = [], [], [], [], [], []
    for block in index.text_blocks:
        rect = block.rect
        page.append(block.page_index)
        top.append(rect.top)
        left.append(rect.left)
        bottom.append(rect.bottom)
        right.append(rect.right)
        text.append(block.text)
    return pa.table({"page": page, "top": top, "left": left, "bottom": bottom, "right": right,
                     "text": text})


def python_chars(index):
    ordinal, page, top, left, bottom, right, text = [], [], [], [], [], [], []
    for position, block in enumerate(index.text_blocks):
        block_page = block.page_index
        for char in block.chars:
            rect = char.rect
            ordinal.append(position)
            page.append(block_page)
            top.append(rect.top)
            left.append(rect.left)
            bottom.append(rect.bottom)
            right.append(rect.right)
            text.append(char.ch)
    return pa.table({"block": ordinal, "page": page, "top": top, "left": left, "bottom": bottom,
                     "right": right, "text": text})


def best(rounds, prepare, run):
    """The best time of `run(prepare())` over `rounds` rounds, and its last result."""
    times = []
    result = None
    for _ in range(rounds):
        argument = prepare()
        start = time.perf_counter()
        result = run(argument)
        times.append(time.perf_counter() - start)
    return min(times), result


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("file", nargs="?", default=str(DEFAULT_FILE))
    parser.add_argument("--rounds", type=int, default=5)
    args = parser.parse_args()
    data = Path(args.file).read_bytes()
    fresh = lambda: tressa.TextBlockIndex(data)  # noqa: E731
    warm = fresh()
    python_blocks(warm)
    python_chars(warm)
    print(f"{Path(args.file).name}: {len(warm.page_rects)} pages")
    print(f"{'rows':<7}{'count':>9}{'to_arrow':>10}{'py cold':>10}{'py warm':>10}"
          f"{'x cold':>8}{'x warm':>8}  (seconds)")
    for chars, loop in ((False, python_blocks), (True, python_chars)):
        native, table = best(args.rounds, fresh, lambda index: index.to_arrow(chars=chars))
        cold, expected = best(args.rounds, fresh, loop)
        hot, _ = best(args.rounds, lambda: warm, loop)
        assert table.equals(expected.cast(table.schema)), "to_arrow differs from the Python loop"
        print(f"{'chars' if chars else 'blocks':<7}{table.num_rows:>9}{native:>10.4f}{cold:>10.4f}"
              f"{hot:>10.4f}{cold / native:>8.1f}{hot / native:>8.1f}")


if __name__ == "__main__":
    main()
