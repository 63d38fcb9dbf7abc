"""tressa.ray.read_pdfs over the corpus on a local Ray cluster of 1 and of 2 CPUs.

    python3 benchmarks/ray_bench.py [--rounds N] [--repeat R] [--workers 1 2 ...]
                                    [--granularity blocks] [DIR]

For each worker count a fresh local cluster (ray.init(num_cpus=N)) reads every
*.pdf under DIR, each R times over (Ray Data's fixed cost per job, about half a
second, would otherwise hide the extraction), into a materialised Dataset;
printed are the first run (worker processes start and import tressa) and the
best of N later runs, as seconds, files/s and pages/s, with the speed-up over
the first worker count. Each count runs twice: with Ray Data's default
resource reservation, which on a two-CPU cluster keeps a lone read operator to
about one task at a time, and with it off
(DataContext.op_resource_reservation_enabled = False). The same files
extracted in this process, one after the other without Ray, give the
baseline. Ray starts on loopback, with no dashboard and no usage report. The
load average printed with the figures tells how idle the machine was.
On a machine shared with other work, run it under a real-time round-robin
policy (as root: chrt -r 10 python3 benchmarks/...) to give the runs both
cores; the others then keep about 5% of the CPU.
"""

import argparse
import os
import time
from pathlib import Path

# Before Ray is imported: nodes on the loopback address, nothing reported home.
os.environ.setdefault("RAY_ENABLE_WINDOWS_OR_OSX_CLUSTER", "0")
os.environ.setdefault("RAY_USAGE_STATS_ENABLED", "0")
os.environ.setdefault("RAY_AUTH_MODE", "disabled")

import ray  # noqa: E402

from tressa import TextBlockIndex  # noqa: E402
from tressa.ray import read_pdfs  # noqa: E402

CORPUS = Path(os.environ.get("TRESSA_CORPUS_DIR",
                             Path(__file__).resolve().parents[2] / "shared" / "corpus"))


def load():
    return " ".join(f"{x:.2f}" for x in os.getloadavg())


def one_process(files):
    """Seconds to extract every file here, one thread, and the pages opened."""
    start = time.perf_counter()
    pages = 0
    for path in files:
        try:
            index = TextBlockIndex.open(str(path), concurrency="off")
        except ValueError:  # encrypted without its password
            continue
        index.to_arrow()
        pages += len(index.page_rects)
    return time.perf_counter() - start, pages


def timed_run(paths, granularity):
    start = time.perf_counter()
    dataset = read_pdfs(paths, granularity=granularity).materialize()
    return time.perf_counter() - start, dataset.count()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("directory", nargs="?", default=str(CORPUS))
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--repeat", type=int, default=4)
    parser.add_argument("--workers", type=int, nargs="+", default=[1, 2])
    parser.add_argument("--granularity", default="blocks", choices=["blocks", "chars", "pages"])
    args = parser.parse_args()
    files = sorted(p for p in Path(args.directory).rglob("*") if p.suffix.lower() == ".pdf")
    if not files:
        raise SystemExit(f"no PDF files under {args.directory}")

    seconds, pages = min(one_process(files) for _ in range(args.rounds))
    print(f"{args.directory}: {len(files)} files, {pages} pages, each read {args.repeat} "
          f"times; granularity {args.granularity}; load average before: {load()}")
    print(f"{'run':>34}{'seconds':>9}{'files/s':>9}{'pages/s':>9}{'speed-up':>9}")
    print(f"{'one process, no Ray':>34}{seconds:>9.2f}{len(files) / seconds:>9.1f}"
          f"{pages / seconds:>9.0f}")
    paths = [str(p) for p in files] * args.repeat
    count, page_count = len(paths), pages * args.repeat
    for reservation in (True, False):
        baseline = None
        for workers in args.workers:
            ray.init(num_cpus=workers, include_dashboard=False, log_to_driver=False,
                     logging_level="WARNING")
            context = ray.data.DataContext.get_current()
            context.enable_progress_bars = False
            context.op_resource_reservation_enabled = reservation
            try:
                first, _ = timed_run(paths, args.granularity)
                best = min(timed_run(paths, args.granularity)[0] for _ in range(args.rounds))
            finally:
                ray.shutdown()
            baseline = baseline or best
            name = f"{workers} worker(s), reservation {'on' if reservation else 'off'}"
            print(f"{name + ', first run':>34}{first:>9.2f}{count / first:>9.1f}"
                  f"{page_count / first:>9.0f}")
            print(f"{name + ', best':>34}{best:>9.2f}{count / best:>9.1f}"
                  f"{page_count / best:>9.0f}{baseline / best:>9.2f}")
    print(f"load average after: {load()}")


if __name__ == "__main__":
    main()
