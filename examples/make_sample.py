"""Writes the sample invoice used by the demo, with the project's test PDF writer.

    python3 examples/make_sample.py [OUTPUT.pdf]
"""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "python"))

from pdfgen import Page, Text, build_pdf  # noqa: E402


def sample_pdf() -> bytes:
    """Two pages: an invoice with a few lines, and a rotated page of terms."""
    invoice = Page([
        Text(72, 740, "ACME Supplies Ltd", "Helvetica-Bold", 18),
        Text(72, 716, "Invoice INV-2024-0042", "Helvetica", 12),
        Text(400, 716, "Date: 2024-03-15", "Helvetica", 12),
        Text(72, 660, "Item", "Helvetica-Bold"),
        Text(300, 660, "Qty", "Helvetica-Bold"),
        Text(400, 660, "Amount", "Helvetica-Bold"),
        Text(72, 640, "Paper, A4, 500 sheets"),
        Text(300, 640, "4"),
        Text(400, 640, "23.96"),
        Text(72, 620, "Toner cartridge"),
        Text(300, 620, "1"),
        Text(400, 620, "89.00"),
        Text(300, 580, "Total due:", "Helvetica-Bold"),
        Text(400, 580, "112.96", "Helvetica-Bold"),
    ])
    terms = Page(
        [
            Text(72, 540, "Terms and conditions", "Times-Roman", 14),
            Text(72, 520, "Payment within 30 days of the invoice date.", "Times-Roman", 11),
        ],
        rotate=90,
    )
    return build_pdf([invoice, terms], compress=True)


def main() -> None:
    output = Path(sys.argv[1] if len(sys.argv) > 1 else "sample.pdf")
    output.write_bytes(sample_pdf())
    print(f"wrote {output}")


if __name__ == "__main__":
    main()
