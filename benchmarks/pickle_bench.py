"""Shipping an index: pickle size and speed against re-opening the PDF.

    python3 benchmarks/pickle_bench.py [--rounds N] [FILE ...]

For each file (default: a few corpus documents) prints the PDF's size, the
pickled index's size, the time to open the PDF (concurrency "off" and "on"),
and the time of pickle.dumps and pickle.loads of the index (the best of N
rounds). A pickle holds the blocks, characters, page rectangles and
diagnostics, not the PDF.
"""

import argparse
import os
import pickle
import time
from pathlib import Path

import tressa

CORPUS = Path(os.environ.get("TRESSA_CORPUS_DIR",
                             Path(__file__).resolve().parents[2] / "shared" / "corpus"))
DEFAULT_FILES = ["pymupdf/mupdf_explored.pdf", "pdfplumber/federal-register-2020-17221.pdf",
                 "pdfminer/nonfree/naacl06-shinyama.pdf"]


def best(rounds, run):
    times = []
    result = None
    for _ in range(rounds):
        start = time.perf_counter()
        result = run()
        times.append(time.perf_counter() - start)
    return min(times), result


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("files", nargs="*")
    parser.add_argument("--rounds", type=int, default=5)
    args = parser.parse_args()
    files = [Path(f) for f in args.files] or [CORPUS / f for f in DEFAULT_FILES]
    print(f"{'file':<46}{'PDF MB':>8}{'pickle MB':>10}{'chars':>9}"
          f"{'open off':>10}{'open on':>9}{'dumps':>8}{'loads':>8}  (seconds)")
    for path in files:
        if not path.is_file():
            print(f"{path}: missing, skipped")
            continue
        data = path.read_bytes()
        open_off, index = best(args.rounds, lambda: tressa.TextBlockIndex(data, concurrency="off"))
        open_on, _ = best(args.rounds, lambda: tressa.TextBlockIndex(data, concurrency="on"))
        dumps, payload = best(args.rounds, lambda: pickle.dumps(index, pickle.HIGHEST_PROTOCOL))
        loads, copy = best(args.rounds, lambda: pickle.loads(payload))
        assert repr(copy) == repr(index)
        chars = sum(len(b.chars) for b in index.text_blocks)
        name = str(path.relative_to(CORPUS)) if path.is_relative_to(CORPUS) else str(path)
        print(f"{name[-45:]:<46}{len(data) / 1e6:>8.2f}{len(payload) / 1e6:>10.2f}{chars:>9}"
              f"{open_off:>10.3f}{open_on:>9.3f}{dumps:>8.3f}{loads:>8.3f}")


if __name__ == "__main__":
    main()
