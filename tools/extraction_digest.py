"""Digests of the extraction output over the corpus, to prove a change keeps it.

    python3 tools/extraction_digest.py write before.tsv     # with the old build installed
    python3 tools/extraction_digest.py compare before.tsv   # with the new build installed

Each corpus file is opened serially and in parallel; the digest covers every
block (text, page, rectangle), every character and its box, the page
rectangles, the document text and the diagnostics, with floats written exactly
(float.hex). `compare` lists the files whose digest changed and exits 1 if any
did; it also fails when serial and parallel output differ. `--only PATH...`
limits the run to some files.
"""

import argparse
import hashlib
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "python"))
from corpus_files import CORPUS, manifest_rows, user_password  # noqa: E402

import tressa  # noqa: E402


def _rect(r) -> str:
    return ",".join(float(v).hex() for v in (r.top, r.left, r.bottom, r.right))


def index_digest(index) -> str:
    h = hashlib.sha256()
    for r in index.page_rects:
        h.update(_rect(r).encode() + b"\n")
    for block in index.text_blocks:
        h.update(f"B{block.page_index}|{_rect(block.rect)}|{block.text}\n".encode("utf-8", "surrogatepass"))
        for c in block.chars:
            h.update(f"C{c.ch}|{_rect(c.rect)}\n".encode("utf-8", "surrogatepass"))
    h.update(index.text.encode("utf-8", "surrogatepass"))
    d = index.diagnostics
    h.update(f"D{d.large_image_presence}|{d.large_image_pages}|{d.obfuscated_text_present}".encode())
    return h.hexdigest()


def file_digest(row) -> str:
    data = (CORPUS / row["path"]).read_bytes()
    digests = []
    for concurrency in ("off", "on"):
        try:
            index = tressa.TextBlockIndex(data, user_password(row), concurrency)
            digests.append(index_digest(index))
        except Exception as e:  # an error is part of the behaviour being compared
            digests.append(f"error:{type(e).__name__}:{e}")
    if digests[0] != digests[1]:
        return "serial-parallel-mismatch"
    return digests[0]


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("mode", choices=["write", "compare"])
    parser.add_argument("file", type=Path)
    parser.add_argument("--only", nargs="*")
    args = parser.parse_args()
    rows = manifest_rows()
    if not rows:
        print(f"no corpus at {CORPUS}", file=sys.stderr)
        return 2
    if args.only:
        rows = [r for r in rows if r["path"] in args.only]
    current = {row["path"]: file_digest(row) for row in rows}
    if args.mode == "write":
        with args.file.open("w") as f:
            for path, digest in current.items():
                f.write(f"{path}\t{digest}\n")
        mismatched = [p for p, d in current.items() if d == "serial-parallel-mismatch"]
        for p in mismatched:
            print(f"serial and parallel differ: {p}")
        return 1 if mismatched else 0
    before = dict(line.rstrip("\n").split("\t", 1) for line in args.file.open())
    changed = [p for p in current if before.get(p) != current[p]]
    for p in changed:
        print(f"changed: {p} ({before.get(p, 'absent')} -> {current[p]})")
    print(f"{len(current)} files, {len(changed)} changed")
    return 1 if changed else 0


if __name__ == "__main__":
    sys.exit(main())
