"""Builds the big benchmark document: corpus files concatenated with qpdf.

    python3 benchmarks/big_document.py [--out PATH]

Writes (once; later runs reuse it) a document of 3,640 pages made of the
corpus's text files, the longest of them repeated, into the cache folder
(TRESSA_BENCH_CACHE, default /work/tmp/bench-cache), and prints its path. qpdf
copies a repeated file's objects once, so the repeats share their content
streams and fonts, as in a document assembled from recurring pages.
"""

import argparse
import os
import subprocess
import sys
from pathlib import Path

CORPUS = Path(os.environ.get("TRESSA_CORPUS_DIR",
                             Path(__file__).resolve().parents[2] / "shared" / "corpus"))
CACHE = Path(os.environ.get("TRESSA_BENCH_CACHE", "/work/tmp/bench-cache"))

# (corpus file, times) in the order they are joined: 12 x 285 + 220 pages.
PARTS = [
    ("pymupdf/mupdf_explored.pdf", 12),
    ("pdfjs/tracemonkey.pdf", 1),
    ("pdfjs/TAMReview.pdf", 1),
    ("pdfplumber/federal-register-2020-17221.pdf", 1),
    ("pdfminer/nonfree/i1040nr.pdf", 1),
    ("pypdf/GeoBase_NHNC1_Data_Model_UML_EN.pdf", 1),
    ("qpdf/deterministic-id-in.pdf", 1),
    ("pymupdf/cython.pdf", 1),
    ("pdfjs/calrgb.pdf", 1),
    ("pdfminer/nonfree/naacl06-shinyama.pdf", 1),
    ("pymupdf/v110-changes.pdf", 1),
    ("pdfplumber/WARN-Report-for-7-1-2015-to-03-25-2016.pdf", 1),
]
PAGES = 3640
DEFAULT_OUT = CACHE / "big-3640.pdf"


def build(out: Path = DEFAULT_OUT) -> Path:
    """The document's path, built when missing. Exits when a corpus file is absent."""
    if out.exists():
        return out
    files = []
    for name, times in PARTS:
        path = CORPUS / name
        if not path.exists():
            sys.exit(f"corpus file missing: {path}")
        files += [str(path)] * times
    out.parent.mkdir(parents=True, exist_ok=True)
    partial = out.with_suffix(".partial.pdf")
    # qpdf exits 3 on warnings, which some corpus files give; the output is written.
    result = subprocess.run(["qpdf", "--empty", "--warning-exit-0", "--pages", *files, "--", str(partial)],
                            capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"qpdf failed: {result.stderr}")
    partial.rename(out)
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", type=Path, default=DEFAULT_OUT)
    args = parser.parse_args()
    print(build(args.out))


if __name__ == "__main__":
    main()
