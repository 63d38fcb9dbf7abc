"""Opens every corpus PDF from Python and reports throughput beside PyMuPDF.

    python3 benchmarks/python_bench.py [--rounds N] [--concurrency on|off|auto]

Both libraries get the same files (those both can open, with their user
passwords) in the same run, and the best of N rounds is reported:
- tressa: TextBlockIndex(bytes) (parsing, extraction and the index);
- PyMuPDF: open + get_text("words") on every page.
Pages are counted once per file (the manifest's count, else PyMuPDF's), so
both rates use the same page total. Then the cost of the Python objects, on
the corpus and on a generated document: creating every TextBlock (the first
read of text_blocks), reading it again (cached), and building every TextChar
list, per million blocks.
Needs `pip install -r benchmarks/requirements.txt` for the comparison.
"""

import argparse
import csv
import os
import time
from pathlib import Path

import sys

import tressa

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "python"))
import pdfgen  # noqa: E402

try:
    import pymupdf

    pymupdf.TOOLS.mupdf_display_errors(False)
    pymupdf.TOOLS.mupdf_display_warnings(False)
except ImportError:  # the comparison column is left out
    pymupdf = None

CORPUS = Path(os.environ.get("TRESSA_CORPUS_DIR",
                             Path(__file__).resolve().parents[2] / "shared" / "corpus"))


def load_corpus():
    with (CORPUS / "MANIFEST.tsv").open(newline="") as f:
        rows = list(csv.DictReader(f, delimiter="\t"))
    files = []
    for row in rows:
        path = CORPUS / row["path"]
        if not path.is_file():
            continue
        password = row["user password"] if row["encrypted"] != "none" else None
        files.append({"path": row["path"], "data": path.read_bytes(), "password": password or None,
                      "pages": int(row["pages"]) if row["pages"].isdigit() else None})
    return files


def tressa_open(item, concurrency):
    return tressa.TextBlockIndex(item["data"], item["password"], concurrency)


def pymupdf_words(item):
    doc = pymupdf.open(stream=item["data"], filetype="pdf")
    if doc.needs_pass and not doc.authenticate(item["password"] or ""):
        raise ValueError("password refused")
    words = sum(len(page.get_text("words")) for page in doc)
    pages = doc.page_count
    doc.close()
    return pages, words


def usable_files(files, concurrency):
    """The files both libraries open, with their page counts."""
    usable, refused = [], []
    for item in files:
        try:
            tressa_open(item, concurrency)
            pages = item["pages"]
            if pymupdf is not None:
                counted, _ = pymupdf_words(item)
                pages = pages if pages is not None else counted
        except Exception as error:  # noqa: BLE001 - reported, then left out
            refused.append(f"{item['path']}: {type(error).__name__}: {error}")
            continue
        usable.append(dict(item, pages=pages or 0))
    return usable, refused


def best_time(rounds, run):
    best = float("inf")
    for _ in range(rounds):
        start = time.perf_counter()
        run()
        best = min(best, time.perf_counter() - start)
    return best


def object_costs(files, concurrency):
    """Seconds spent creating and re-reading block and character objects."""
    created = cached = chars = 0.0
    blocks = characters = 0
    for item in files:
        index = tressa_open(item, concurrency)
        start = time.perf_counter()
        first = index.text_blocks
        created += time.perf_counter() - start
        start = time.perf_counter()
        index.text_blocks
        cached += time.perf_counter() - start
        start = time.perf_counter()
        for block in first:
            characters += len(block.chars)
        chars += time.perf_counter() - start
        blocks += len(first)
    return blocks, characters, created, cached, chars


def synthetic_document():
    """40 pages of 50 lines of 10 words: 20,000 blocks of known text."""
    words = " ".join(f"w{k:02d}xyz" for k in range(10))
    pages = [pdfgen.Page([pdfgen.Text(40, 760 - 14 * line, words, size=10) for line in range(50)])
             for _ in range(40)]
    return {"path": "synthetic", "data": pdfgen.build_pdf(pages), "password": None}


def report_object_costs(label, files, concurrency):
    blocks, characters, created, cached, chars = object_costs(files, concurrency)
    print(f"\nPython objects, {label}: {blocks} blocks, {characters} characters")
    if not blocks:
        print("  no blocks: object costs cannot be measured (no text was extracted)")
        return
    per_million = 1e6 / blocks
    print(f"  text_blocks, first read (creates):  {created * per_million:8.3f} s per million blocks")
    print(f"  text_blocks, later reads (cached):  {cached * per_million:8.3f} s per million blocks")
    print(f"  chars of every block:               {chars * per_million:8.3f} s per million blocks"
          f" ({chars * 1e6 / max(characters, 1):.3f} s per million characters)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--concurrency", default="on", choices=["on", "off", "auto"])
    args = parser.parse_args()

    if not (CORPUS / "MANIFEST.tsv").is_file():
        raise SystemExit(f"no corpus at {CORPUS}")
    files, refused = usable_files(load_corpus(), args.concurrency)
    pages = sum(item["pages"] for item in files)
    size = sum(len(item["data"]) for item in files) / 1e6
    print(f"corpus: {len(files)} files, {pages} pages, {size:.1f} MB "
          f"({len(refused)} left out: not opened by both)")
    for line in refused:
        print(f"  left out {line}")

    def run_tressa():
        for item in files:
            tressa_open(item, args.concurrency)

    def run_pymupdf():
        for item in files:
            pymupdf_words(item)

    print(f"\n{'library':<34}{'seconds':>10}{'pages/s':>12}{'MB/s':>10}")
    runs = [(f"tressa (concurrency={args.concurrency})", run_tressa)]
    if pymupdf is not None:
        runs.append((f"PyMuPDF {pymupdf.__version__} get_text('words')", run_pymupdf))
    else:
        print("(PyMuPDF is not installed: pip install -r benchmarks/requirements.txt)")
    for name, run in runs:
        seconds = best_time(args.rounds, run)
        print(f"{name:<34}{seconds:>10.3f}{pages / seconds:>12.1f}{size / seconds:>10.1f}")

    report_object_costs("corpus", files, args.concurrency)
    report_object_costs("generated 20,000-word document", [synthetic_document()],
                        args.concurrency)

if __name__ == "__main__":
    main()
