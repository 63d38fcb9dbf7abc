"""Smoke test of an installed tressa, run where nothing else is (the wheel's
check in a bare Debian root): every public entry point once, on a generated
document and on the PDF files named on the command line.

    python wheel_smoke.py [FILE.pdf ...]

Needs only tressa and pdfgen.py (the tests' PDF writer) beside it; prints a
line per check and exits 1 at the first failure.
"""

import os
import pickle
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import pdfgen  # noqa: E402
import tressa  # noqa: E402
from tressa import Rectangle, TextBlockIndex  # noqa: E402


def check(what: str, condition: bool) -> None:
    print(("ok    " if condition else "FAILED ") + what, flush=True)
    if not condition:
        sys.exit(1)


def sample() -> bytes:
    return pdfgen.build_pdf([
        pdfgen.Page([pdfgen.Text(72, 720, "Invoice 2024-17"), pdfgen.Text(72, 690, "Total due: 12.50")]),
        pdfgen.Page([pdfgen.Text(72, 720, "Second page")]),
    ])


def queries(index: TextBlockIndex) -> None:
    check("two pages", len(index.page_rects) == 2)
    check("text", "Total due: 12.50" in index.text)
    everything = index.search(index.doc_rect, 0.0)
    check("search", len(everything) == len(index.text_blocks) > 0)
    check("search_regex", [b.text for b in index.search_regex(r"12\.50")] == ["12.50"])
    check("has_regex", index.has_regex("invoice") and not index.has_regex("missing"))
    match = index.matches(r"total due:\s*(?P<amount>[\d.]+)")[0]
    check("matches", match.group("amount") == "12.50" and match.page_index == 0)
    check("scoped", "Total due: 12.50" in index.scoped(index.page_rects[0], merge_threshold=5.0).text)
    check("split", len(index.split("due").text_blocks) >= len(index.text_blocks))
    check("page_text", index.page_text(1).strip() == "Second page")
    check("page_blocks", [b.text for b in index.page_blocks(1)] == ["Second", "page"])
    block = index.page_blocks(1)[0]
    page, box = index.to_page_space(block.rect)
    check("to_page_space / to_document_space",
          page == 1 and index.to_document_space(page, box) == block.rect)
    check("chars", "".join(c.ch for c in block.chars) == "Second")
    check("diagnostics", not index.diagnostics.obfuscated_text_present)
    check("pickle", pickle.loads(pickle.dumps(index)).text == index.text)
    drawing = index.draw(1, highlight=index.matches("page"), show_chars=True)
    check("draw", ET.fromstring(drawing).get("viewBox") == "0 0 612 792" and ">Second<" in drawing)
    try:
        import pyarrow  # noqa: F401
    except ImportError:
        try:
            index.to_arrow()
            check("to_arrow without pyarrow raises ImportError", False)
        except ImportError as error:
            check(f"to_arrow without pyarrow: {error}", "pyarrow" in str(error))
    else:
        check("to_arrow", index.to_arrow().num_rows == len(index.text_blocks))


def main() -> None:
    print(f"tressa from {Path(tressa.__file__).parent}, Python {sys.version.split()[0]}")
    data = sample()
    queries(TextBlockIndex(data))
    with tempfile.TemporaryDirectory() as folder:
        path = Path(folder, "sample.pdf")
        path.write_bytes(data)
        queries(TextBlockIndex.from_path(str(path)))
        queries(TextBlockIndex.open(path, concurrency="off"))
        rect = Rectangle(0, 0, 10, 20)
        center = rect.get_center()
        check("Rectangle", rect.overlaps(Rectangle(5, 5, 15, 15)) and tuple(center) == (10, 5))
        tressa_command = Path(sys.executable).with_name("tressa")
        for command in ([str(tressa_command)], [sys.executable, "-m", "tressa"]):
            result = subprocess.run(command + ["grep", "total", str(path)], capture_output=True, text=True)
            check(f"{' '.join(command[-2:])} grep", result.returncode == 0 and "Total" in result.stdout)
        result = subprocess.run([str(tressa_command), "info", str(path)], capture_output=True, text=True)
        check("tressa info", result.returncode == 0 and "2" in result.stdout)
        result = subprocess.run([str(tressa_command), "words", str(path), "--format", "csv"],
                                capture_output=True, text=True)
        check("tressa words", result.returncode == 0 and "Second" in result.stdout)
    for name in sys.argv[1:]:
        index = TextBlockIndex.open(name)
        words = len(index.text_blocks)
        check(f"{os.path.basename(name)}: {len(index.page_rects)} pages, {words} words", words > 0)
        result = subprocess.run([str(Path(sys.executable).with_name("tressa")), "text", name],
                                capture_output=True, text=True)
        check(f"tressa text {os.path.basename(name)}", result.returncode == 0 and len(result.stdout) > 100)
    print("smoke test passed")


if __name__ == "__main__":
    main()
