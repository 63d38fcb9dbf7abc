"""`tressa words DIR` over the corpus with 1 and with 2 worker processes.

    python3 benchmarks/cli_bench.py [--rounds N] [--workers 1 2 ...] [DIR]

Runs the command line (python -m tressa words DIR -o /dev/null) as a child
process for each worker count and prints the best wall time of N rounds
(with the CPU time of that run, workers included, and the CPU time other
processes took meanwhile), files per second and the speed-up over one worker.
Other processes' CPU time near zero means the run had the cores to itself.
The files that fail (the corpus has encrypted files without their password)
count as processed. The goal is 1.7x with 2 workers on two otherwise idle
cores; the load average printed with the figures shows how idle the machine
was. On a machine shared with other work, run it under a real-time
round-robin policy (as root: chrt -r 10 python3 benchmarks/cli_bench.py) to
give the runs both cores; the others then keep about 5% of the CPU.
"""

import argparse
import os
import resource
import subprocess
import sys
import time
from pathlib import Path

CORPUS = Path(os.environ.get("TRESSA_CORPUS_DIR",
                             Path(__file__).resolve().parents[2] / "shared" / "corpus"))


def busy_seconds():
    """CPU seconds all processes of the machine have run (Linux), or 0."""
    try:
        with open("/proc/stat") as f:
            fields = [int(x) for x in f.readline().split()[1:]]
    except OSError:
        return 0.0
    idle = fields[3] + fields[4]  # idle, iowait
    return (sum(fields[:8]) - idle) / os.sysconf("SC_CLK_TCK")


def run(directory, workers):
    """Wall seconds, CPU seconds (user + system, the workers included) of one run, and
    the CPU seconds other processes took during it."""
    command = [sys.executable, "-m", "tressa", "words", str(directory), "--workers", str(workers),
               "-o", os.devnull]
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    busy = busy_seconds()
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    wall = time.perf_counter() - start
    busy = busy_seconds() - busy
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu, max(0.0, busy - cpu)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("directory", nargs="?", default=str(CORPUS))
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--workers", type=int, nargs="+", default=[1, 2])
    args = parser.parse_args()
    files = [p for p in Path(args.directory).rglob("*") if p.suffix.lower() == ".pdf"]
    print(f"{args.directory}: {len(files)} files; load average before: "
          f"{' '.join(f'{x:.2f}' for x in os.getloadavg())}")
    print(f"{'workers':>8}{'seconds':>10}{'cpu s':>8}{'others s':>10}{'files/s':>10}"
          f"{'speed-up':>10}")
    baseline = None
    for workers in args.workers:
        wall, cpu, others = min(run(args.directory, workers) for _ in range(args.rounds))
        baseline = baseline or wall
        print(f"{workers:>8}{wall:>10.2f}{cpu:>8.2f}{others:>10.2f}{len(files) / wall:>10.1f}"
              f"{baseline / wall:>10.2f}")
    print(f"load average after: {' '.join(f'{x:.2f}' for x in os.getloadavg())}")


if __name__ == "__main__":
    main()
