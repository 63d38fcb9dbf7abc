"""Two threads opening documents side by side against the same work done one after the other.

    python3 benchmarks/threads_bench.py [--rounds N] [FILE]

Opens FILE (default: the corpus's pymupdf/mupdf_explored.pdf) twice with
concurrency="off", first in sequence, then on two threads at once, and prints
the best of N rounds of each and their ratio. The interpreter lock is released
while a document is parsed and extracted, so on two free cores the ratio is
near 0.5; with the lock held it would be 1 or more. Run it when the machine is
otherwise idle: other load on the two cores shows up directly in the ratio.
"""

import argparse
import os
import threading
import time
from pathlib import Path

import tressa

CORPUS = Path(os.environ.get("TRESSA_CORPUS_DIR",
                             Path(__file__).resolve().parents[2] / "shared" / "corpus"))


def open_document(data):
    return tressa.TextBlockIndex(data, concurrency="off")


def sequential(data):
    start = time.perf_counter()
    open_document(data)
    open_document(data)
    return time.perf_counter() - start


def parallel(data):
    threads = [threading.Thread(target=open_document, args=(data,)) for _ in range(2)]
    start = time.perf_counter()
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("file", nargs="?", default=str(CORPUS / "pymupdf" / "mupdf_explored.pdf"))
    parser.add_argument("--rounds", type=int, default=5)
    args = parser.parse_args()
    data = Path(args.file).read_bytes()
    index = open_document(data)
    print(f"{args.file}: {len(data) / 1e6:.1f} MB, {len(index.page_rects)} pages, "
          f"{len(index.text_blocks)} blocks; {os.cpu_count()} CPUs")
    rounds = []
    for _ in range(args.rounds):  # interleaved, so that load changes hit both alike
        rounds.append((sequential(data), parallel(data)))
    for i, (seq, par) in enumerate(rounds):
        print(f"  round {i + 1}: one after the other {seq:.3f} s, two threads {par:.3f} s, "
              f"ratio {par / seq:.2f}")
    best_seq = min(s for s, _ in rounds)
    best_par = min(p for _, p in rounds)
    print(f"best: one after the other {best_seq:.3f} s, two threads {best_par:.3f} s, "
          f"ratio {best_par / best_seq:.2f} (goal: at most 0.60)")


if __name__ == "__main__":
    main()
