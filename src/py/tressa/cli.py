"""The tressa command line: text, words, grep, info and draw over PDF files.

    tressa text FILE_OR_DIR... [--pages 1-3,7]
    tressa words FILE_OR_DIR... [--format jsonl|csv|parquet] [-o OUT]
    tressa grep PATTERN FILE_OR_DIR... [-s] [-l | -c | --json] [-C N] [--color WHEN]
    tressa info FILE [--json]
    tressa draw FILE [--page N] [-o page.svg] [--grep PATTERN] [--chars]
    tressa --version

Page numbers on the command line start at 1, and boxes are in points from the
top-left corner of their page (y downwards), rounded to 1/1000 pt. Directories
are searched for *.pdf files recursively. Many files are processed on a pool
of worker processes (--workers, default the number of CPUs) with a progress
bar on standard error when it is a terminal. A file that cannot be read is
reported with its reason and the others go on; the exit status is then 1 (2
for grep, whose status is otherwise 0 when something matched and 1 when
nothing did).

The password of encrypted files comes from --password, else the first line
of --password-file, else the environment variable TRESSA_PASSWORD.

This module holds the argument parser and one function per command; the
runner (worker pool, ordering, spooling, progress bar) is tressa._runner.
"""

from __future__ import annotations

import argparse
import csv
import importlib.util
import io
import json
import os
import sys
import warnings
from collections.abc import Sequence
from dataclasses import dataclass
from typing import Any, Literal, Optional, TextIO

from tressa._arrow import WORD_FIELDS, word_schema
from tressa._core import _check_pattern, _document_info
from tressa._grep import FileMatches, GrepWork, Printer
from tressa._output import word_rows
from tressa._runner import (
    OpenOptions,
    cpu_count,
    expand_paths,
    open_output,
    report_failure,
    run_files,
    warn,
    write_bytes_of_files,
)

WORD_COLUMNS = [name for name, _ in WORD_FIELDS]

PASSWORD_VARIABLE = "TRESSA_PASSWORD"

# A range of pages as --pages takes it: (first, last), numbered from 1; last is
# None for "to the last page".
PageRange = tuple[int, Optional[int]]


# Work done in the worker processes: each takes a path and the options and
# returns something small to hand back (bytes, texts, an Arrow table).


def words_jsonl(path: str, options: OpenOptions) -> bytes:
    index = options.open(path)
    name = json.dumps(path, ensure_ascii=False)
    return "".join(
        f'{{"file": {name}, "page": {page}, "top": {top!r}, "left": {left!r}, '
        f'"bottom": {bottom!r}, "right": {right!r}, "text": {json.dumps(text, ensure_ascii=False)}}}\n'
        for page, top, left, bottom, right, text in word_rows(index, index.text_blocks)
    ).encode("utf-8", "surrogateescape")


def words_csv(path: str, options: OpenOptions) -> bytes:
    index = options.open(path)
    out = io.StringIO()
    writer = csv.writer(out, lineterminator="\n")
    writer.writerows((path, *row) for row in word_rows(index, index.text_blocks))
    return out.getvalue().encode("utf-8", "surrogateescape")


def words_arrow(path: str, options: OpenOptions) -> Any:
    import pyarrow as pa
    import pyarrow.compute as pc

    # The core's columns in page coordinates, rounded as the other formats are.
    blocks = options.open(path).to_arrow(coordinates="page")
    schema = word_schema()
    columns: list[Any] = [pa.array([path] * blocks.num_rows, pa.string()),
                          pc.add(blocks["page"].cast(pa.int64()), 1)]
    for name in ("top", "left", "bottom", "right"):
        # Thousandths divided back exactly (pyarrow's own rounding to 3 digits
        # is a digit off at times); adding 0.0 turns -0.0 into 0.0.
        thousandths = pc.round(pc.multiply(blocks[name], 1000.0), round_mode="half_to_even")
        columns.append(pc.add(pc.divide(thousandths, 1000.0), 0.0))
    columns.append(blocks["text"])
    return pa.Table.from_arrays(columns, schema=schema)


@dataclass(frozen=True)
class PageTexts:
    """The texts of the pages asked for, or the first page asked for that the
    document lacks (`missing`) and its number of pages."""

    texts: list[str]
    page_count: int
    missing: int | None = None


@dataclass(frozen=True)
class TextWork:
    """The text of one file's pages: all of them, or those of `pages` in their order."""

    pages: tuple[PageRange, ...] | None = None

    def __call__(self, path: str, options: OpenOptions) -> PageTexts:
        index = options.open(path)
        count = len(index.page_rects)
        numbers: list[int] = []
        for first, last in self.pages or [(1, None)]:
            if first > count and self.pages:
                return PageTexts([], count, missing=first)
            if last is not None and last > count:
                return PageTexts([], count, missing=last)
            numbers.extend(range(first, (count if last is None else last) + 1))
        return PageTexts([index.page_text(n - 1) for n in numbers], count)


@dataclass(frozen=True)
class InfoFacts:
    """What `info` reports of a file, and why its pages could not be read."""

    info: dict[str, Any]
    error: str | None = None


def read_info(path: str, options: OpenOptions) -> InfoFacts:
    facts = _document_info(path, options.password)
    encryption = facts["encryption"]
    info: dict[str, Any] = {
        "file": path,
        "version": facts["version"],
        "encrypted": encryption is not None,
        "encryption": encryption,
        "password_needed": facts["password_needed"],
        "pages": None,
        "words": None,
        "characters": None,
        "large_image_pages": None,
        "obfuscated_text": None,
    }
    if facts["error"] is not None:
        return InfoFacts(info, facts["error"])
    index = options.open(path)
    blocks = index.text_blocks
    diagnostics = index.diagnostics
    info.update(pages=len(index.page_rects), words=len(blocks),
                characters=sum(len(b.chars) for b in blocks),
                large_image_pages=[p + 1 for p in diagnostics.large_image_pages],
                obfuscated_text=diagnostics.obfuscated_text_present)
    return InfoFacts(info)


# The commands. Each returns the exit status.


def options_of(args: argparse.Namespace) -> OpenOptions:
    return OpenOptions(password=args.password_bytes, ocr_layer=args.ocr_layer)


def command_text(args: argparse.Namespace, out: TextIO) -> int:
    paths = expand_paths(args.files)
    headers = len(paths) > 1
    failed = False
    printed = False
    for outcome in run_files(paths, TextWork(args.pages), options_of(args), args.workers):
        if outcome.error:
            report_failure(outcome)
            failed = True
            continue
        pages: PageTexts = outcome.value
        if pages.missing is not None:
            warn(f"{outcome.path}: no page {pages.missing} (the document has "
                 f"{pages.page_count} page{'' if pages.page_count == 1 else 's'})")
            failed = True
            continue
        if headers:
            out.write(f"{chr(10) if printed else ''}==> {outcome.path} <==\n")
        printed = True
        for text in pages.texts:
            out.write(text)
    return 1 if failed else 0


def command_words(args: argparse.Namespace, out: TextIO) -> int:
    paths = expand_paths(args.files)
    if args.format == "parquet":
        if not args.output:
            warn("--format parquet needs -o OUT")
            return 2
        try:
            import pyarrow as pa
            import pyarrow.parquet as pq
        except ImportError:
            warn("--format parquet needs pyarrow: pip install 'tressa[arrow]'")
            return 2
        failed = False
        tables = []
        for outcome in run_files(paths, words_arrow, options_of(args), args.workers):
            if outcome.error:
                report_failure(outcome)
                failed = True
            else:
                tables.append(outcome.value)
        pq.write_table(pa.concat_tables(tables) if tables else word_schema().empty_table(),
                       args.output)
        return 1 if failed else 0

    with open_output(args.output, out) as sink:
        if args.format == "csv":
            sink.write((",".join(WORD_COLUMNS) + "\n").encode())
        format_words = words_jsonl if args.format == "jsonl" else words_csv
        failed = write_bytes_of_files(paths, format_words, options_of(args), args.workers, sink)
    return 1 if failed else 0


def command_grep(args: argparse.Namespace, out: TextIO) -> int:
    try:
        _check_pattern(args.pattern)
    except ValueError as error:
        warn(str(error))
        return 2
    paths = expand_paths(args.files)
    mode = "json" if args.json else "count" if args.count or args.files_with_matches else "lines"
    before = args.before if args.before is not None else args.context
    after = args.after if args.after is not None else args.context
    work = GrepWork(args.pattern, case_sensitive=args.case_sensitive, mode=mode, before=before,
                    after=after)
    with_filename = args.with_filename
    if with_filename is None:
        with_filename = len(paths) > 1 or any(os.path.isdir(name) for name in args.files)
    printer = Printer(out, colour=use_colour(args.color, out), with_filename=with_filename,
                      context=before > 0 or after > 0)
    failed = matched = False
    for outcome in run_files(paths, work, options_of(args), args.workers):
        if outcome.error:
            report_failure(outcome)
            failed = True
            continue
        found: FileMatches = outcome.value
        matched = matched or found.matching_lines > 0
        if args.files_with_matches:
            if found.matching_lines:
                printer.file_name(outcome.path)
        elif args.count:
            printer.count(outcome.path, found.matching_lines)
        elif args.json:
            printer.records(found.records)
        else:
            printer.lines(outcome.path, found.lines)
    return 2 if failed else (0 if matched else 1)


def use_colour(when: str, out: TextIO) -> bool:
    """Whether --color `when` marks the output: "always", "never", or with "auto" when
    `out` is a terminal that is not dumb."""
    if when != "auto":
        return when == "always"
    isatty = getattr(out, "isatty", None)
    return bool(isatty and isatty()) and os.environ.get("TERM") != "dumb"


def command_info(args: argparse.Namespace, out: TextIO) -> int:
    [outcome] = run_files([args.file], read_info, options_of(args), workers=1)
    if outcome.error:
        report_failure(outcome)
        return 1
    facts: InfoFacts = outcome.value
    info = facts.info
    # A document that needs a password nobody gave is reported as it is: its
    # encryption, and that its pages need the password. A wrong password, or an
    # encryption that cannot be read, is a failure.
    failed = facts.error is not None and not (info["password_needed"]
                                              and args.password_bytes is None)
    if args.json:
        out.write(json.dumps({**info, "error": facts.error}, ensure_ascii=False) + "\n")
    else:
        out.write(f"file: {info['file']}\n"
                  f"PDF version: {info['version'] or 'unknown'}\n"
                  f"encrypted: {describe_encryption(info['encryption'])}\n")
        if facts.error is not None:
            reason = (f"a password is needed: give --password, --password-file or "
                      f"{PASSWORD_VARIABLE}" if info["password_needed"] and not failed
                      else facts.error)
            out.write(f"pages: unknown ({reason})\n")
        else:
            pages = info["large_image_pages"]
            out.write(f"pages: {info['pages']}\n"
                      f"words: {info['words']}\n"
                      f"characters: {info['characters']}\n"
                      f"pages with large images: {', '.join(map(str, pages)) if pages else 'none'}\n"
                      f"obfuscated text: {'yes' if info['obfuscated_text'] else 'no'}\n")
    if failed:
        warn(f"{outcome.path}: {facts.error}")
        return 1
    return 0


@dataclass(frozen=True)
class DrawnPage:
    """The SVG of a page (None when the document lacks it), the document's page
    count, and the warnings drawing gave (a page image left out)."""

    svg: str | None
    page_count: int
    warnings: tuple[str, ...] = ()


@dataclass(frozen=True)
class DrawWork:
    """The SVG picture of one page of a file (`TextBlockIndex.draw`), with the
    matches of `pattern` highlighted."""

    page: int  # from 1
    pattern: str | None = None
    chars: bool = False
    background: Literal["auto", "none", "render"] = "auto"

    def __call__(self, path: str, options: OpenOptions) -> DrawnPage:
        index = options.open(path)
        count = len(index.page_rects)
        if self.page > count:
            return DrawnPage(None, count)
        matches = index.matches(self.pattern) if self.pattern is not None else None
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            drawing = index.draw(self.page - 1, highlight=matches, show_chars=self.chars,
                                 background=self.background, source=path,
                                 password=options.password)
        return DrawnPage(drawing.svg, count, tuple(str(w.message) for w in caught))


def command_draw(args: argparse.Namespace, out: TextIO) -> int:
    if args.grep is not None:
        try:
            _check_pattern(args.grep)
        except ValueError as error:
            warn(str(error))
            return 2
    if args.background == "render" and importlib.util.find_spec("pypdfium2") is None:
        warn("--background render needs pypdfium2: pip install 'tressa[render]'")
        return 2
    work = DrawWork(args.page, args.grep, args.chars, args.background)
    [outcome] = run_files([args.file], work, options_of(args), workers=1)
    if outcome.error:
        report_failure(outcome)
        return 1
    drawn: DrawnPage = outcome.value
    for message in drawn.warnings:
        warn(f"{outcome.path}: {message}")
    if drawn.svg is None:
        count = drawn.page_count
        warn(f"{outcome.path}: no page {args.page} (the document has {count} "
             f"page{'' if count == 1 else 's'})")
        return 1
    with open_output(None if args.output == "-" else args.output, out) as sink:
        sink.write(drawn.svg.encode("utf-8"))
    return 0


def describe_encryption(encryption: dict[str, Any] | None) -> str:
    """"no", or "yes: AES-128, 128-bit key (Standard security handler, V 4, R 4)"."""
    if encryption is None:
        return "no"
    what = [encryption["method"] or "unknown method"]
    if encryption["key_length"] is not None:
        what.append(f"{encryption['key_length']}-bit key")
    handler = [f"{encryption['filter'] or 'unnamed'} security handler"]
    handler += [f"{key.upper()} {encryption[key]}" for key in ("v", "r")
                if encryption[key] is not None]
    return f"yes: {', '.join(what)} ({', '.join(handler)})"


# The arguments.


def positive_int(text: str) -> int:
    value = int(text)
    if value < 1:
        raise argparse.ArgumentTypeError(f"must be at least 1, not {value}")
    return value


def count(text: str) -> int:
    value = int(text)
    if value < 0:
        raise argparse.ArgumentTypeError(f"must be at least 0, not {value}")
    return value


def page_ranges(text: str) -> tuple[PageRange, ...]:
    """"1-3,7,9-" as ((1, 3), (7, 7), (9, None)): pages from 1, ranges inclusive, an
    open end running to the last page."""
    ranges: list[PageRange] = []
    for part in text.split(","):
        first, dash, last = part.strip().partition("-")
        try:
            start = int(first)
            end = (None if not last.strip() else int(last)) if dash else start
        except ValueError:
            raise argparse.ArgumentTypeError(
                f"{part.strip()!r} is not a page or range of pages (like 1-3,7,9-)") from None
        if start < 1 or (end is not None and end < start):
            raise argparse.ArgumentTypeError(
                f"{part.strip()!r}: pages are numbered from 1 and a range runs upwards")
        ranges.append((start, end))
    return tuple(ranges)


def read_password(args: argparse.Namespace) -> bytes | None:
    """The password as bytes: --password, else the first line of --password-file
    (without its line break; "-" reads standard input), else TRESSA_PASSWORD, else
    None. Text from the command line and the environment is given back as the bytes
    it was made from."""
    if args.password is not None:
        return os.fsencode(args.password)
    if args.password_file is not None:
        if args.password_file == "-":
            line = sys.stdin.buffer.readline()
        else:
            with open(args.password_file, "rb") as f:
                line = f.readline()
        if line.endswith(b"\n"):
            line = line[:-1]
        return line[:-1] if line.endswith(b"\r") else line
    value = os.environ.get(PASSWORD_VARIABLE)
    return None if value is None else os.fsencode(value)


class _VersionAction(argparse.Action):
    """--version: prints "tressa <version>"; the version is read only when asked for."""

    def __init__(self, option_strings: Sequence[str], dest: str = argparse.SUPPRESS,
                 default: Any = argparse.SUPPRESS, help: str | None = None) -> None:
        super().__init__(option_strings, dest=dest, default=default, nargs=0, help=help)

    def __call__(self, parser: argparse.ArgumentParser, namespace: argparse.Namespace,
                 values: Any, option_string: str | None = None) -> None:
        import tressa

        print(f"tressa {tressa.__version__}")
        parser.exit()


def build_parser() -> argparse.ArgumentParser:
    opening = argparse.ArgumentParser(add_help=False)
    secret = opening.add_argument_group(
        "password", f"for encrypted files; taken from --password, else --password-file, else "
                    f"the environment variable {PASSWORD_VARIABLE}. A password on the command "
                    f"line is visible to other users of the machine (ps): prefer the file or "
                    f"the variable.")
    secret.add_argument("--password", help="the password")
    secret.add_argument("--password-file", metavar="PATH",
                        help="read the password from the first line of PATH (- for standard "
                             "input)")
    opening.add_argument("--ocr-layer", action="store_true",
                         help="also keep invisible text (render mode 3), the text layer of "
                              "OCR'd scans")
    pool = argparse.ArgumentParser(add_help=False)
    pool.add_argument("--workers", type=positive_int, default=cpu_count(),
                      help="worker processes for many files (default: the number of CPUs)")

    parser = argparse.ArgumentParser(
        prog="tressa", description="Text, words, matches and page pictures from PDF files.",
        epilog="Page numbers start at 1; boxes are in points from the top-left corner of "
               "their page, y downwards, rounded to 1/1000 pt. Directories are searched for "
               "*.pdf files.")
    parser.add_argument("--version", action=_VersionAction, help="print the version and exit")
    commands = parser.add_subparsers(dest="command", required=True, metavar="COMMAND")

    text = commands.add_parser(
        "text", parents=[opening, pool], help="the text of files, page by page in reading order",
        description="The text of each file, page by page in reading order; with several "
                    "files each is preceded by a line '==> FILE <=='.")
    text.add_argument("files", nargs="+", metavar="FILE_OR_DIR")
    text.add_argument("--pages", "--page", type=page_ranges, metavar="RANGES",
                      help="only these pages, in this order: 1-3,7 (from 1, ranges inclusive; "
                           "9- runs to the last page)")
    text.set_defaults(run=command_text)

    words = commands.add_parser(
        "words", parents=[opening, pool], help="every word with its page and box",
        description="Every word of the files with its file, page and box: JSON lines, CSV "
                    "or Parquet.")
    words.add_argument("files", nargs="+", metavar="FILE_OR_DIR")
    words.add_argument("--format", choices=["jsonl", "csv", "parquet"], default="jsonl")
    words.add_argument("-o", "--output", metavar="OUT", help="output file (default: stdout)")
    words.set_defaults(run=command_words)

    grep = commands.add_parser(
        "grep", parents=[opening, pool],
        help="lines of text matching a regular expression",
        description="Prints the lines of the files' text that PATTERN (RE2 syntax) matches, as "
                    "PAGE:LINE, or FILE:PAGE:LINE when several files are searched; context "
                    "lines as FILE-PAGE-LINE. Matching is case-insensitive unless -s or the "
                    "pattern says (?-i). Exit status: 0 when a line matched, 1 when none did, "
                    "2 when a file failed or the pattern is invalid.")
    grep.add_argument("pattern", metavar="PATTERN")
    grep.add_argument("files", nargs="+", metavar="FILE_OR_DIR")
    grep.add_argument("-i", "--ignore-case", dest="case_sensitive", action="store_false",
                      default=False, help="ignore case (the default)")
    grep.add_argument("-s", "--case-sensitive", dest="case_sensitive", action="store_true",
                      default=False, help="match case")
    shown = grep.add_mutually_exclusive_group()
    shown.add_argument("-l", "--files-with-matches", action="store_true",
                       help="print only the names of files with a match")
    shown.add_argument("-c", "--count", action="store_true",
                       help="print only the number of matching lines of each file")
    shown.add_argument("--json", action="store_true",
                       help="one JSON object per match: file, page, text, line, box (in page "
                            "points) and groups")
    grep.add_argument("-C", "--context", type=count, default=0, metavar="N",
                      help="print N lines of context before and after each matching line")
    grep.add_argument("-B", "--before-context", dest="before", type=count, metavar="N",
                      help="print N lines of context before each matching line")
    grep.add_argument("-A", "--after-context", dest="after", type=count, metavar="N",
                      help="print N lines of context after each matching line")
    grep.add_argument("-H", "--with-filename", dest="with_filename", action="store_true",
                      default=None, help="print the file name of each line")
    grep.add_argument("--no-filename", dest="with_filename", action="store_false",
                      help="never print file names")
    grep.add_argument("--color", "--colour", choices=["auto", "always", "never"],
                      default="auto", metavar="WHEN",
                      help="mark matches, file names and page numbers in colour: always, "
                           "never or auto (when standard output is a terminal; the default)")
    grep.set_defaults(run=command_grep)

    info = commands.add_parser(
        "info", parents=[opening], help="version, encryption, pages and diagnostics of a file",
        description="The PDF version, encryption, pages, words and diagnostics of a file. The "
                    "version and encryption are read without the password; for the rest an "
                    "encrypted file needs it. A missing password is reported and the status is "
                    "0; a wrong one, or an encryption that cannot be read, gives status 1.")
    info.add_argument("file", metavar="FILE")
    info.add_argument("--json", action="store_true", help="one JSON object")
    info.set_defaults(run=command_info)

    draw = commands.add_parser(
        "draw", parents=[opening], help="an SVG picture of a page and the words read on it",
        description="An SVG picture of one page: each word's box with its text where it was "
                    "read, over the rendered page when pypdfium2 is installed (pip install "
                    "'tressa[render]'), else over a pale page; in page points.")
    draw.add_argument("file", metavar="FILE")
    draw.add_argument("--page", type=positive_int, default=1, metavar="N",
                      help="the page to draw, from 1 (default: 1)")
    draw.add_argument("-o", "--output", metavar="OUT",
                      help="output file (default, or -: stdout)")
    draw.add_argument("--grep", metavar="PATTERN",
                      help="highlight the matches of PATTERN (RE2 syntax, case-insensitive "
                           "unless it says (?-i))")
    draw.add_argument("--chars", action="store_true", help="outline every character")
    draw.add_argument("--background", choices=["auto", "none", "render"], default="auto",
                      help="the rendered page underneath: auto (when pypdfium2 is installed; "
                           "the default), none, or render (fail without pypdfium2)")
    draw.set_defaults(run=command_draw)
    return parser


def main(argv: Sequence[str] | None = None) -> int:
    """Runs the command line on `argv` (default: sys.argv[1:]) and returns the exit
    status."""
    parser = build_parser()
    args = parser.parse_args(argv)
    try:
        args.password_bytes = read_password(args)
    except OSError as error:
        warn(f"cannot read the password file: {error}")
        return 2
    try:
        status: int = args.run(args, sys.stdout)
        sys.stdout.flush()
    except BrokenPipeError:
        # The reader went away (`tressa text f.pdf | head`): stop quietly.
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
        return 1
    return status


if __name__ == "__main__":
    sys.exit(main())
