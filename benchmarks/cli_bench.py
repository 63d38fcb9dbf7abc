"""`tressa words DIR` over the corpus with 1 and with 2 worker processes.

    python3 benchmarks/cli_bench.py [--rounds N] [--workers 1 2 ...] [DIR]

Runs the command line (python -m tressa words DIR -o /dev/null) as a child
process for each worker count and prints the best wall time of N rounds,
files per second and the speed-up over one worker. The files that fail (the
corpus has encrypted files without their password) count as processed. The
goal is 1.7x with 2 workers on two otherwise idle cores; the load average
printed with the figures shows how idle the machine was.
"""

import argparse
import os
import subprocess
import sys
import time
from pathlib import Path

CORPUS = Path(os.environ.get("TRESSA_CORPUS_DIR",
                             Path(__file__).resolve().parents[2] / "shared" / "corpus"))


def run(directory, workers):
    command = [sys.executable, "-m", "tressa", "words", str(directory), "--workers", str(workers),
               "-o", os.devnull]
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("directory", nargs="?", default=str(CORPUS))
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--workers", type=int, nargs="+", default=[1, 2])
    args = parser.parse_args()
    files = [p for p in Path(args.directory).rglob("*") if p.suffix.lower() == ".pdf"]
    print(f"{args.directory}: {len(files)} files; load average before: "
          f"{' '.join(f'{x:.2f}' for x in os.getloadavg())}")
    print(f"{'workers':>8}{'seconds':>10}{'files/s':>10}{'speed-up':>10}")
    baseline = None
    for workers in args.workers:
        best = min(run(args.directory, workers) for _ in range(args.rounds))
        baseline = baseline or best
        print(f"{workers:>8}{best:>10.2f}{len(files) / best:>10.1f}{baseline / best:>10.2f}")
    print(f"load average after: {' '.join(f'{x:.2f}' for x in os.getloadavg())}")


if __name__ == "__main__":
    main()
