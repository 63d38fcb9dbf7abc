"""The shared corpus of real-world PDFs: where it is and what its manifest lists.

Used by the corpus tests, the benchmarks and the tools that measure
extraction; the corpus lives beside the project (`../shared/corpus`) or where
TRESSA_CORPUS_DIR points, and callers skip cleanly when it is absent.
"""

import csv
import os
from pathlib import Path

CORPUS = Path(os.environ.get("TRESSA_CORPUS_DIR",
                             Path(__file__).resolve().parents[3] / "shared" / "corpus"))


def manifest_rows() -> list[dict[str, str]]:
    """The manifest's rows whose file is present, in manifest order."""
    manifest = CORPUS / "MANIFEST.tsv"
    if not manifest.is_file():
        return []
    with manifest.open(newline="") as f:
        rows = list(csv.DictReader(f, delimiter="\t"))
    return [row for row in rows if (CORPUS / row["path"]).is_file()]


def user_password(row: dict[str, str]) -> str | None:
    """The password that opens an encrypted entry, or None."""
    if row["encrypted"] == "none":
        return None
    return row["user password"] or None
