"""Per-call cost of the Python surface: argument binding, conversion and dispatch.

    python3 benchmarks/call_overhead_bench.py [--repeat N]

Each line times one small call in a tight loop (best of N runs of timeit) and
prints nanoseconds per call. The calls do almost no work of their own, so the
figures are dominated by what the binding layer costs: looking up the method,
binding positional and keyword arguments, converting floats, strings and
Rectangles, and building the result. Compare two builds by running the script
against each (PYTHONPATH pointing at the build directory, or installed).
"""

import argparse
import sys
import timeit
from pathlib import Path

import tressa

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "python"))
import pdfgen  # noqa: E402

SETUP = {
    "Rectangle": tressa.Rectangle,
    "r": tressa.Rectangle(0, 0, 10, 10),
    "o": tressa.Rectangle(5, 5, 15, 15),
    "index": tressa.TextBlockIndex(
        pdfgen.build_pdf([pdfgen.Page([pdfgen.Text(72, 720, "alpha beta gamma")])])),
    "block": None,
}
SETUP["block"] = SETUP["index"].text_blocks[0]
SETUP["p"] = SETUP["r"].corner("left", "top")
SETUP["q"] = SETUP["r"].corner("right", "bottom")
SETUP["EVERYWHERE"] = tressa.Rectangle(-1e9, -1e9, 1e9, 1e9)
SETUP["index"].search_regex("beta")  # cached from here on
SETUP["index"].has_regex("beta")

CALLS = [
    "Rectangle(1.0, 2.0, 3.0, 4.0)",
    "Rectangle(top=1.0, left=2.0, bottom=3.0, right=4.0)",
    "r.overlaps(o)",
    "r.overlaps(o, 0.5)",
    "r.overlaps(o, pct=0.5)",
    "r.with_top(1.0)",
    "r.with_coords(top=1.0)",
    "r.overlaps_with_margins(o, top=1.0, left=2.0)",
    "r.get_center()",
    "r.validate()",
    "r.corner('left', 'top')",
    "p.distance(q)",
    "index.search(EVERYWHERE, 0.5)",
    "index.search_regex('beta')",
    "index.has_regex('beta')",
    "index.text_blocks",
    "block.rect",
]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repeat", type=int, default=7)
    parser.add_argument("--number", type=int, default=200_000)
    args = parser.parse_args()
    print(f"tressa from {Path(tressa.__file__).parent}")
    print(f"{'call':<52}{'ns/call':>10}")
    for call in CALLS:
        best = min(timeit.repeat(call, globals=SETUP, number=args.number, repeat=args.repeat))
        print(f"{call:<52}{best / args.number * 1e9:>10.1f}")


if __name__ == "__main__":
    main()
