"""Opening the 3,640-page concatenation: time, memory, and PyMuPDF's time for its words.

    python3 benchmarks/big_document_bench.py [--rounds N] [--file PDF] [--skip-pymupdf]

Builds the document with big_document.py (qpdf, corpus files) unless --file is
given. Each measurement runs in a fresh process, so that memory figures are
not shared between runs; the modes are interleaved round by round and the best
of N is kept. Reported:

- open time with concurrency="off" and "on", and their ratio;
- resident memory the open index adds (after opening, over the process with
  the source bytes already read), per character of the document, against
  the bound of 48 bytes per character plus the source's size;
- the peak the process reached while opening, over the same base, and its
  ratio to the resident figure;
- PyMuPDF's get_text("words") over every page, and the ratio to the
  single-threaded open.

Times are given as wall time and as the process's CPU time: on a machine
shared with other work the CPU time of a single-threaded run is the steadier
figure.

Load averages are printed before and after: other work on the machine shows
up directly in the times.

Most of the document's pages are repeats, which are interpreted once for all
their copies; to see the cost of distinct pages, pass one of the corpus files
with --file (pymupdf/mupdf_explored.pdf is the repeated one).
"""

import argparse
import json
import os
import resource
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import big_document  # noqa: E402


def resident_bytes() -> int:
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


def char_count(index) -> int:
    try:
        return index.to_arrow(chars=True).num_rows
    except ImportError:
        return sum(len(block.chars) for block in index.text_blocks)


def child_tressa(path: str, concurrency: str) -> dict:
    import tressa

    data = Path(path).read_bytes()
    base = resident_bytes()
    peak_before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024
    start, cpu_start = time.perf_counter(), time.process_time()
    index = tressa.TextBlockIndex(data, concurrency=concurrency)
    seconds, cpu = time.perf_counter() - start, time.process_time() - cpu_start
    resident = resident_bytes() - base
    peak = max(resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024, peak_before) - base
    return {"seconds": seconds, "cpu": cpu, "resident": resident, "peak": peak, "chars": char_count(index),
            "blocks": len(index.text_blocks), "source": len(data)}


def child_pymupdf(path: str) -> dict:
    import pymupdf

    start, cpu_start = time.perf_counter(), time.process_time()
    words = 0
    with pymupdf.open(path) as doc:
        for page in doc:
            words += len(page.get_text("words"))
    return {"seconds": time.perf_counter() - start, "cpu": time.process_time() - cpu_start,
            "words": words}


def run_child(*args: str) -> dict:
    out = subprocess.run([sys.executable, __file__, "--child", *args], check=True,
                         capture_output=True, text=True).stdout
    return json.loads(out.splitlines()[-1])


def load() -> str:
    return " ".join(f"{v:.2f}" for v in os.getloadavg())


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--file", type=Path)
    parser.add_argument("--skip-pymupdf", action="store_true")
    parser.add_argument("--child", nargs="+", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.child:
        kind, path, *rest = args.child
        result = child_tressa(path, rest[0]) if kind == "tressa" else child_pymupdf(path)
        print(json.dumps(result))
        return

    path = str(args.file or big_document.build())
    print(f"document: {path}\nload before: {load()}")
    best: dict[str, dict] = {}
    for _ in range(args.rounds):
        runs = [("off", ("tressa", path, "off")), ("on", ("tressa", path, "on"))]
        if not args.skip_pymupdf:
            runs.append(("pymupdf", ("pymupdf", path)))
        for name, child_args in runs:
            result = run_child(*child_args)
            if name not in best:
                best[name] = result
                continue
            # The best of the rounds for each figure: times and memory alike
            # only grow with other load.
            for key, value in result.items():
                if key in ("seconds", "cpu", "resident", "peak"):
                    best[name][key] = min(best[name][key], value)
    print(f"load after: {load()}")

    off, on = best["off"], best["on"]
    chars = off["chars"]
    print(f"characters {chars:,}, blocks {off['blocks']:,}, source {off['source']:,} bytes")
    for name, r in (("off", off), ("on", on)):
        print(f"concurrency={name:3}: open {r['seconds']:.2f} s ({r['cpu']:.2f} s CPU), "
              f"resident {r['resident'] / 1e6:.0f} MB = {r['resident'] / chars:.1f} B/char, "
              f"peak {r['peak'] / 1e6:.0f} MB = {r['peak'] / r['resident']:.2f}x resident")
    allowed = 48 * chars + off["source"]
    worst = max(off["resident"], on["resident"])
    print(f"resident bound, 48 B/char plus the source: {allowed / 1e6:.0f} MB "
          f"(the larger resident figure is {worst / allowed:.0%} of it)")
    print(f"two threads: {off['seconds'] / on['seconds']:.2f}x faster than one")
    if "pymupdf" in best:
        mu = best["pymupdf"]
        print(f"PyMuPDF get_text('words'): {mu['seconds']:.2f} s ({mu['cpu']:.2f} s CPU), "
              f"{mu['words']:,} words; the single-threaded open is "
              f"{mu['seconds'] / off['seconds']:.2f}x faster ({mu['cpu'] / off['cpu']:.2f}x in CPU time)")


if __name__ == "__main__":
    main()
