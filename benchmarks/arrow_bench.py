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


STYLE_NAMES = ("font_name", "font_size", "color_r", "color_g", "color_b", "bold", "italic")


def add_style(columns, item):
    """Appends the style of a block or character to the style columns."""
    color = item.color
    values = (item.font_name, item.font_size, *(color if color is not None else (None,) * 3),
              item.bold, item.italic)
    for name, value in zip(STYLE_NAMES, values):
        columns[name].append(value)


def python_blocks(index):
    columns = {name: [] for name in ("page", "top", "left", "bottom", "right", "text",
                                     *STYLE_NAMES)}
    for block in index.text_blocks:
        rect = block.rect
        columns["page"].append(block.page_index)
        columns["top"].append(rect.top)
        columns["left"].append(rect.left)
        columns["bottom"].append(rect.bottom)
        columns["right"].append(rect.right)
        columns["text"].append(block.text)
        add_style(columns, block)
    return pa.table(columns)


def python_chars(index):
    columns = {name: [] for name in ("block", "page", "top", "left", "bottom", "right", "text",
                                     *STYLE_NAMES)}
    for position, block in enumerate(index.text_blocks):
        block_page = block.page_index
        for char in block.chars:
            rect = char.rect
            columns["block"].append(position)
            columns["page"].append(block_page)
            columns["top"].append(rect.top)
            columns["left"].append(rect.left)
            columns["bottom"].append(rect.bottom)
            columns["right"].append(rect.right)
            columns["text"].append(char.ch)
            add_style(columns, char)
    return pa.table(columns)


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
