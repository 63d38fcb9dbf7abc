"""`tressa grep`: the lines of a document's text that a pattern matches.

A document's text is its pages' text in reading order, one line of a page per
line of text (`TextBlockIndex.page_text`); a match may run over several lines
of one page, all of which then match. `GrepWork` runs in a worker and finds
the matching lines of one file, with their context lines and the matched
spans; `Printer` writes them as grep does, with colour on a terminal.
"""

from __future__ import annotations

import bisect
import json
from dataclasses import dataclass, field
from typing import Any, TextIO

from tressa import Rectangle, TextBlockIndex, TextMatch
from tressa._output import page_box
from tressa._runner import OpenOptions


@dataclass(frozen=True)
class Line:
    """One line of a document's text: where it starts and ends (before its "\\n") in
    the text, its page (from 1), its text and the matched (start, end) spans in it;
    a context line has none."""

    start: int
    end: int
    page: int
    text: str
    spans: tuple[tuple[int, int], ...] = ()


@dataclass
class FileMatches:
    """What grep found in one file."""

    matching_lines: int = 0
    lines: list[Line] = field(default_factory=list)  # matching and context lines, in order
    records: list[dict[str, Any]] = field(default_factory=list)  # one JSON object per match


class _Text:
    """A document's text with its pages' starts, and its lines found on demand."""

    def __init__(self, index: TextBlockIndex) -> None:
        pages = [index.page_text(i) for i in range(len(index.page_rects))]
        self.text = "".join(pages)
        self.page_starts = []
        offset = 0
        for page in pages:
            self.page_starts.append(offset)
            offset += len(page)

    def line_at(self, offset: int) -> tuple[int, int]:
        """(start, end) of the line holding the character at `offset`."""
        start = self.text.rfind("\n", 0, offset) + 1
        end = self.text.find("\n", offset)
        return start, len(self.text) if end < 0 else end

    def page_of(self, offset: int) -> int:
        """The page (from 1) holding the character at `offset`."""
        return bisect.bisect_right(self.page_starts, offset)


@dataclass(frozen=True)
class GrepWork:
    """Finds `pattern` in one file: with `mode` "lines", the matching lines and up to
    `before` and `after` lines of context around each; "json", one record per match;
    "count", the number of matching lines only."""

    pattern: str
    case_sensitive: bool = False
    mode: str = "lines"
    before: int = 0
    after: int = 0

    def __call__(self, path: str, options: OpenOptions) -> FileMatches:
        index = options.open(path)
        matches = index.matches(self.pattern, case_sensitive=self.case_sensitive)
        found = FileMatches()
        if not matches:
            return found
        text = _Text(index)
        spans: dict[tuple[int, int], list[tuple[int, int]]] = {}
        for match in matches:
            lines = self._lines_of(text, match)
            for line in lines:
                start, end = line
                spans.setdefault(line, []).append(
                    (max(match.start, start) - start, min(match.end, end) - start))
            if self.mode == "json":
                found.records.append(self._record(path, index, text.text[lines[0][0]:lines[-1][1]],
                                                  match))
        found.matching_lines = len(spans)
        if self.mode == "lines":
            found.lines = self._with_context(text, spans)
        return found

    @staticmethod
    def _lines_of(text: _Text, match: TextMatch) -> list[tuple[int, int]]:
        """The lines the match runs over."""
        first = text.line_at(match.start)
        if match.start == first[1] and match.end > match.start + 1:
            first = text.line_at(match.start + 1)  # from the line break: the next line's match
        lines = [first]
        while lines[-1][1] + 1 < match.end:
            lines.append(text.line_at(lines[-1][1] + 1))
        return lines

    @staticmethod
    def _record(path: str, index: TextBlockIndex, lines: str, match: TextMatch) -> dict[str, Any]:
        """The JSON object of a match: its file, page, text, the text of its lines, its
        box in page points (the union of its lines' boxes; None when it has no boxes)
        and its groups."""
        page = match.page_index + 1
        box = None
        rects = match.rects
        if rects:
            union = Rectangle(min(r.top for r in rects), min(r.left for r in rects),
                              max(r.bottom for r in rects), max(r.right for r in rects))
            page, box = page_box(index, union)
        return {"file": path, "page": page, "text": match.text, "line": lines, "box": box,
                "groups": list(match.groups())}

    def _with_context(self, text: _Text,
                      spans: dict[tuple[int, int], list[tuple[int, int]]]) -> list[Line]:
        """The matching lines with their spans, and the context lines around them, in
        order. A walk for context stops at the matching line before or after it, so
        that the walks together read each line of the text at most twice."""
        shown: dict[tuple[int, int], tuple[tuple[int, int], ...]] = {}
        matching = sorted(spans)
        for i, line in enumerate(matching):
            floor = matching[i - 1][1] if i > 0 else -1
            ceiling = matching[i + 1][0] if i + 1 < len(matching) else len(text.text)
            start, end = line
            for _ in range(self.before):
                if start - 1 <= floor:
                    break
                start, end = text.line_at(start - 1)
                shown.setdefault((start, end), ())
            start, end = line
            for _ in range(self.after):
                if end + 1 >= ceiling:
                    break
                start, end = text.line_at(end + 1)
                shown.setdefault((start, end), ())
        shown.update((line, tuple(s)) for line, s in spans.items())
        return [Line(start, end, text.page_of(start), text.text[start:end], shown[(start, end)])
                for start, end in sorted(shown)]


# grep's default colours (GREP_COLORS): the match bold red, file names magenta,
# line (here page) numbers green, separators cyan.
_COLOURS = {"match": "01;31", "file": "35", "page": "32", "separator": "36"}


class Printer:
    """Writes grep's output for file after file: `file:page:line` for a matching
    line (without the file unless `with_filename`), `file-page-line` for a context
    line, and `--` between groups of lines that do not follow each other when
    context is shown."""

    def __init__(self, out: TextIO, *, colour: bool, with_filename: bool, context: bool) -> None:
        self.out = out
        self.colour = colour
        self.with_filename = with_filename
        self.context = context
        self.printed_any = False

    def paint(self, kind: str, text: str) -> str:
        if not self.colour or not text:
            return text
        return f"\x1b[{_COLOURS[kind]}m\x1b[K{text}\x1b[m\x1b[K"

    def lines(self, path: str, lines: list[Line]) -> None:
        previous_end: int | None = None
        for line in lines:
            if self.context and self.printed_any and (previous_end is None
                                                      or line.start != previous_end + 1):
                self.out.write(self.paint("separator", "--") + "\n")
            previous_end = line.end
            self.printed_any = True
            separator = self.paint("separator", ":" if line.spans else "-")
            prefix = self.paint("file", path) + separator if self.with_filename else ""
            self.out.write(f"{prefix}{self.paint('page', str(line.page))}{separator}"
                           f"{self.marked(line)}\n")

    def marked(self, line: Line) -> str:
        if not self.colour or not line.spans:
            return line.text
        parts = []
        at = 0
        for start, end in sorted(line.spans):
            start = max(start, at)
            if end <= start:
                continue
            parts.append(line.text[at:start])
            parts.append(self.paint("match", line.text[start:end]))
            at = end
        parts.append(line.text[at:])
        return "".join(parts)

    def count(self, path: str, count: int) -> None:
        prefix = self.paint("file", path) + self.paint("separator", ":") if self.with_filename else ""
        self.out.write(f"{prefix}{count}\n")

    def file_name(self, path: str) -> None:
        self.out.write(self.paint("file", path) + "\n")

    def records(self, records: list[dict[str, Any]]) -> None:
        for record in records:
            self.out.write(json.dumps(record, ensure_ascii=False) + "\n")
