"""Shows what tressa does on a generated sample invoice.

Writes the sample PDF into a temporary folder, opens it, and prints its
pages, some of its text blocks with their rectangles, a regular-expression
search, a region's text and a rectangle expansion.
"""

import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import tressa  # noqa: E402
from make_sample import sample_pdf  # noqa: E402
from tressa import Rectangle, TextBlockIndex  # noqa: E402


def main() -> None:
    with tempfile.TemporaryDirectory() as folder:
        path = Path(folder, "sample-invoice.pdf")
        path.write_bytes(sample_pdf())
        index = TextBlockIndex.from_path(str(path), concurrency="auto")

    print(f"tressa: {', '.join(tressa.__all__)}")
    print(f"opened the sample invoice: {index!r}")
    for number, page in enumerate(index.page_rects):
        print(f"  page {number}: {page!r}")
    print(f"  document: {index.doc_rect!r}")
    print(f"  diagnostics: {index.diagnostics!r}")

    blocks = index.text_blocks
    print(f"\nfirst text blocks (of {len(blocks)}):")
    for block in blocks[:8]:
        print(f"  page {block.page_index}  {block!r:<28} {block.rect!r}")
    if not blocks:
        print("  (no text found)")

    pattern = r"total\s+due:\s*[\d.]+"
    print(f"\nsearch_regex({pattern!r}):")
    for block in index.search_regex(pattern):
        print(f"  {block!r} at {block.rect!r}")

    if index.page_rects:
        page = index.page_rects[0]
        header = Rectangle(page.top, page.left, page.top + 100, page.right)
        region = index.scoped(header, merge_threshold=5.0)
        print(f"\ntext of the first 100 points of page 0: {region.text!r}")

    cell = Rectangle(100, 100, 120, 150)
    grown = cell.expand([Rectangle(0, 300, 200, 320)], ["right", "down"],
                        Rectangle(0, 0, 400, 612))
    print(f"\n{cell!r} expanded right and down: {grown!r}")


if __name__ == "__main__":
    main()
