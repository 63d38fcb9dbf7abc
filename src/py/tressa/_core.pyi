"""The native core of the package; its classes are documented in `tressa`.

The private functions below serve the command line.
"""

import os
from typing import Any

from tressa import DocumentDiagnostics as DocumentDiagnostics
from tressa import NotPdfError as NotPdfError
from tressa import PasswordError as PasswordError
from tressa import PdfError as PdfError
from tressa import Point as Point
from tressa import Rectangle as Rectangle
from tressa import TextBlock as TextBlock
from tressa import TextBlockIndex as TextBlockIndex
from tressa import TextChar as TextChar
from tressa import TextMatch as TextMatch
from tressa import UnsupportedEncryptionError as UnsupportedEncryptionError

def _document_info(
    source: bytes | str | os.PathLike[str], password: str | bytes | None = None
) -> dict[str, Any]:
    """The version, encryption and openability of a document, read without its pages."""

def _check_pattern(pattern: str) -> None:
    """Raises the ValueError a query raises for an invalid `pattern`."""
