"""Character recall of tressa against a reference extractor over the corpus.

    python3 benchmarks/recall.py [--only PATH...] [--worst N] [--tsv OUT]

For every corpus file and page, both sides give the multiset of non-space
characters of the page's text after NFKC normalisation; a page's recall is the
size of the multisets' intersection over the reference's size, and a file's
and the corpus's recall sum those counts over pages. The reference is
PyMuPDF's `page.get_text()` (install with `pip install -r
benchmarks/requirements.txt`). Files the reference finds no text in are not
text-bearing and are left out; so are the files listed in
`../shared/reference-overreports.txt`, where the reference prints text no
reader sees (or where a loss is kept on purpose); they are still listed, marked.
Precision (our characters the reference also has) is printed beside recall,
to catch text we invent.
"""

import argparse
import sys
import unicodedata
from collections import Counter
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "python"))
from corpus_files import CORPUS, manifest_rows, user_password  # noqa: E402

import tressa  # noqa: E402

try:
    import pymupdf
except ImportError:
    sys.exit("the reference extractor is missing: pip install -r benchmarks/requirements.txt")

pymupdf.TOOLS.mupdf_display_errors(False)
pymupdf.TOOLS.mupdf_display_warnings(False)

OVERREPORTS = CORPUS.parent / "reference-overreports.txt"


def left_out() -> set[str]:
    if not OVERREPORTS.is_file():
        return set()
    paths = set()
    for line in OVERREPORTS.read_text().splitlines():
        line = line.split("#", 1)[0].strip()
        if line:
            paths.add(line)
    return paths


def char_counts(text: str) -> Counter:
    return Counter(c for c in unicodedata.normalize("NFKC", text) if not c.isspace())


def reference_pages(data: bytes, password: str | None) -> list[Counter] | None:
    try:
        doc = pymupdf.open(stream=data, filetype="pdf")
        if doc.needs_pass and not doc.authenticate(password or ""):
            return None
        return [char_counts(page.get_text()) for page in doc]
    except Exception:
        return None


def tressa_pages(data: bytes, password: str | None, pages: int,
                 ocr_layer: bool = False) -> list[Counter] | None:
    try:
        if ocr_layer:
            index = tressa.TextBlockIndex.open(data, password=password, ocr_layer=True)
        else:
            index = tressa.TextBlockIndex(data, password)
    except Exception:
        return None
    texts = [[] for _ in range(max(pages, len(index.page_rects)))]
    for block in index.text_blocks:
        if block.page_index < len(texts):
            texts[block.page_index].append(block.text)
    return [char_counts("".join(t)) for t in texts]


def measure(row, ocr_layer: bool = False) -> tuple[int, int, int] | None:
    """(reference characters, recovered characters, our characters) or None."""
    data = (CORPUS / row["path"]).read_bytes()
    password = user_password(row)
    ref = reference_pages(data, password)
    if ref is None:
        return None
    ours = tressa_pages(data, password, len(ref), ocr_layer) or [Counter() for _ in ref]
    total = sum(sum(c.values()) for c in ref)
    hit = sum(sum((r & o).values()) for r, o in zip(ref, ours))
    mine = sum(sum(o.values()) for o in ours[: len(ref)])
    return total, hit, mine


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--only", nargs="*")
    parser.add_argument("--worst", type=int, default=25, help="how many of the lowest files to list")
    parser.add_argument("--tsv", type=Path, help="write the per-file figures here")
    parser.add_argument("--ocr-layer", action="store_true",
                        help="open the scanned files (category scanned-image) with ocr_layer=True, "
                             "as a user reading scans would")
    args = parser.parse_args()
    rows = manifest_rows()
    if not rows:
        print(f"no corpus at {CORPUS}", file=sys.stderr)
        return 2
    if args.only:
        rows = [r for r in rows if r["path"] in args.only]
    excluded = left_out()
    results = []
    for row in rows:
        m = measure(row, args.ocr_layer and row.get("category") == "scanned-image")
        if m is None or m[0] == 0:
            continue
        results.append((row["path"], *m))
    counted = [r for r in results if r[0] not in excluded]
    total = sum(r[1] for r in counted)
    hit = sum(r[2] for r in counted)
    mine = sum(r[3] for r in counted)
    if args.tsv:
        with args.tsv.open("w") as f:
            f.write("path\treference\trecovered\tours\trecall\tleft_out\n")
            for path, t, h, m in results:
                f.write(f"{path}\t{t}\t{h}\t{m}\t{h / t:.4f}\t{int(path in excluded)}\n")
    print(f"text-bearing files: {len(results)} ({len(results) - len(counted)} left out)")
    print(f"recall {hit / total:.4f}  ({hit} of {total} reference characters)")
    print(f"precision {hit / max(mine, 1):.4f}  ({hit} of {mine} of ours)")
    below = [r for r in counted if r[2] / r[1] < 0.9]
    print(f"files below 0.9: {len(below)}")
    print("lowest files:")
    for path, t, h, m in sorted(results, key=lambda r: r[2] / r[1])[: args.worst]:
        mark = "  (left out)" if path in excluded else ""
        print(f"  {h / t:7.4f}  {h:>7}/{t:<7} ours {m:<7} {path}{mark}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
