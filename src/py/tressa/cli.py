"""The tressa command line: text, words, grep and info over PDF files.

    tressa text FILE [--page N]
    tressa words FILE_OR_DIR... [--format jsonl|csv|parquet] [-o OUT]
    tressa grep PATTERN FILE_OR_DIR... [--json]
    tressa info FILE [--json]

Page numbers on the command line start at 1, and boxes are in points from the
top-left corner of their page (y downwards). Directories are searched for
*.pdf files recursively. Many files are processed on a pool of worker
processes (--workers, default the number of CPUs) with a progress bar on
standard error when it is a terminal. A file that cannot be read is reported
with its reason and the others go on; the exit status is then 1 (2 for grep,
whose status is otherwise 0 when something matched and 1 when nothing did).
"""

from __future__ import annotations

import argparse
import concurrent.futures
import csv
import errno
import io
import json
import os
import re
import shutil
import sys
import tempfile
from collections.abc import Callable, Iterator, Sequence
from dataclasses import dataclass
from typing import Any, BinaryIO, TextIO

from tressa import Rectangle, TextBlock, TextBlockIndex

WORD_COLUMNS = ["file", "page", "top", "left", "bottom", "right", "text"]


@dataclass(frozen=True)
class OpenOptions:
    """How every file of a run is opened."""

    password: str | None = None
    ocr_layer: bool = False
    concurrency: str = "on"

    def open(self, path: str) -> TextBlockIndex:
        return TextBlockIndex.open(path, password=self.password, concurrency=self.concurrency,
                                   ocr_layer=self.ocr_layer)


@dataclass(frozen=True)
class Outcome:
    """What one file gave: a value, or the reason it failed."""

    path: str
    value: Any = None
    error: str | None = None


def _attempt(work: Callable[[str, OpenOptions], Any], path: str, options: OpenOptions) -> Outcome:
    try:
        return Outcome(path, value=work(path, options))
    except Exception as error:  # a file's failure is reported, not raised
        return Outcome(path, error=f"{type(error).__name__}: {error}")


def _file_size(path: str) -> int:
    try:
        return os.path.getsize(path)
    except OSError:
        return 0


def expand_paths(names: Sequence[str]) -> list[str]:
    """Files as given, and the *.pdf files under each directory (sorted; symbolic
    links to directories are not followed)."""
    paths: list[str] = []
    for name in names:
        if os.path.isdir(name):
            found = [os.path.join(root, f) for root, _, files in os.walk(name)
                     for f in files if f.lower().endswith(".pdf")]
            paths.extend(sorted(found))
        else:
            paths.append(name)
    return paths


def run_files(paths: Sequence[str], work: Callable[[str, OpenOptions], Any], options: OpenOptions,
              workers: int) -> Iterator[Outcome]:
    """The outcome of `work` for each path, in input order.

    With more than one worker and more than one file the files go to a process
    pool; a progress bar runs on standard error when it is a terminal.
    """
    bar = progress_bar(len(paths))
    if len(paths) > 1:
        # Files are extracted one per worker, each on one thread: the workers
        # are the parallelism. A lone file spreads its pages over threads.
        options = OpenOptions(options.password, options.ocr_layer, concurrency="off")
    try:
        if not uses_pool(paths, workers):
            for path in paths:
                outcome = _attempt(work, path, options)
                bar.update()
                yield outcome
            return
        with concurrent.futures.ProcessPoolExecutor(max_workers=workers) as pool:
            # Largest files first, so that a big one does not run alone at the end.
            order = sorted(range(len(paths)), key=lambda i: -_file_size(paths[i]))
            futures = {pool.submit(_attempt, work, paths[i], options): i for i in order}
            done: dict[int, Outcome] = {}
            next_index = 0
            for future in concurrent.futures.as_completed(futures):
                i = futures[future]
                try:
                    done[i] = future.result()
                except concurrent.futures.process.BrokenProcessPool:
                    done[i] = Outcome(paths[i], error="the worker process died")
                bar.update()
                while next_index in done:
                    yield done.pop(next_index)
                    next_index += 1
    finally:
        bar.close()


def uses_pool(paths: Sequence[str], workers: int) -> bool:
    """Whether run_files hands the files to worker processes."""
    return workers > 1 and len(paths) > 1


class _NoProgress:
    def update(self) -> None:
        pass

    def close(self) -> None:
        pass


def progress_bar(total: int) -> Any:
    """A progress bar on standard error when it is a terminal, else one that shows
    nothing; tqdm, which takes longer to import than the rest of the command line, is
    loaded only for a bar that shows."""
    if not sys.stderr.isatty():
        return _NoProgress()
    from tqdm import tqdm

    return tqdm(total=total, unit="file", file=sys.stderr)


def report_failure(outcome: Outcome) -> None:
    message = f"tressa: {outcome.path}: {outcome.error}"
    tqdm = sys.modules.get("tqdm")
    if tqdm is not None:  # a progress bar may be showing: write above it
        tqdm.tqdm.write(message, file=sys.stderr)
    else:
        print(message, file=sys.stderr)


def page_rows(index: TextBlockIndex,
              blocks: Sequence[TextBlock]) -> Iterator[tuple[int, float, float, float, float, str]]:
    """(page number from 1, top, left, bottom, right in page coordinates, text) per block."""
    pages = index.page_rects
    for block in blocks:
        rect = block.rect
        page = pages[block.page_index] if block.page_index < len(pages) else Rectangle(0, 0, 0, 0)
        yield (block.page_index + 1, rect.top - page.top, rect.left - page.left,
               rect.bottom - page.top, rect.right - page.left, block.text)


# Work done in the worker processes: each takes a path and the options and
# returns something small to hand back (text, rows, an Arrow table).


def words_jsonl(path: str, options: OpenOptions) -> bytes:
    index = options.open(path)
    name = json.dumps(path, ensure_ascii=False)
    return "".join(
        f'{{"file": {name}, "page": {page}, "top": {top!r}, "left": {left!r}, '
        f'"bottom": {bottom!r}, "right": {right!r}, "text": {json.dumps(text, ensure_ascii=False)}}}\n'
        for page, top, left, bottom, right, text in page_rows(index, index.text_blocks)
    ).encode("utf-8", "surrogateescape")


def words_csv(path: str, options: OpenOptions) -> bytes:
    index = options.open(path)
    out = io.StringIO()
    writer = csv.writer(out, lineterminator="\n")
    writer.writerows((path, *row) for row in page_rows(index, index.text_blocks))
    return out.getvalue().encode("utf-8", "surrogateescape")


def words_arrow(path: str, options: OpenOptions) -> Any:
    import pyarrow as pa
    import pyarrow.compute as pc

    index = options.open(path)
    table = index.to_arrow()
    tops = pa.array([r.top for r in index.page_rects] or [0.0], pa.float64())
    lefts = pa.array([r.left for r in index.page_rects] or [0.0], pa.float64())
    page_top = pc.take(tops, table["page"])
    page_left = pc.take(lefts, table["page"])
    return pa.table({
        "file": pa.array([path] * table.num_rows, pa.string()),
        "page": pc.add(table["page"], 1),
        "top": pc.subtract(table["top"], page_top),
        "left": pc.subtract(table["left"], page_left),
        "bottom": pc.subtract(table["bottom"], page_top),
        "right": pc.subtract(table["right"], page_left),
        "text": table["text"],
    })


@dataclass(frozen=True)
class GrepWork:
    """Finds a pattern in one file: page_rows of the matched blocks."""

    pattern: str

    def __call__(self, path: str,
                 options: OpenOptions) -> list[tuple[int, float, float, float, float, str]]:
        index = options.open(path)
        blocks: list[TextBlock] = []
        for block in index.search_regex(self.pattern):
            # Several matches in one block list it once.
            if not blocks or blocks[-1] != block or blocks[-1].page_index != block.page_index:
                blocks.append(block)
        return list(page_rows(index, blocks))


def read_text(path: str, options: OpenOptions) -> list[str]:
    index = options.open(path)
    return [index.page_text(i) for i in range(len(index.page_rects))]


def read_info(path: str, options: OpenOptions) -> dict[str, Any]:
    with open(path, "rb") as f:
        data = f.read()
    header = re.match(rb"\s*%PDF-(\d+\.\d+)", data[:1024])
    index = TextBlockIndex.open(data, password=options.password, concurrency=options.concurrency,
                                ocr_layer=options.ocr_layer)
    diagnostics = index.diagnostics
    return {
        "file": path,
        "version": header.group(1).decode() if header else None,
        "pages": len(index.page_rects),
        "encrypted": bool(re.search(rb"/Encrypt\s*(?:\d+\s+\d+\s+R|<<)", data)),
        "words": len(index.text_blocks),
        "characters": sum(len(b.chars) for b in index.text_blocks),
        "large_image_pages": [p + 1 for p in diagnostics.large_image_pages],
        "obfuscated_text": diagnostics.obfuscated_text_present,
    }


# The subcommands. Each returns the exit status.


def options_of(args: argparse.Namespace) -> OpenOptions:
    return OpenOptions(password=args.password, ocr_layer=args.ocr_layer)


def command_text(args: argparse.Namespace, out: TextIO) -> int:
    [outcome] = run_files([args.file], read_text, options_of(args), workers=1)
    if outcome.error:
        report_failure(outcome)
        return 1
    pages: list[str] = outcome.value
    if args.page is not None:
        if not 1 <= args.page <= len(pages):
            print(f"tressa: {args.file}: no page {args.page} (the document has {len(pages)})",
                  file=sys.stderr)
            return 1
        pages = [pages[args.page - 1]]
    for text in pages:
        out.write(text)
    return 0


def command_words(args: argparse.Namespace, out: TextIO) -> int:
    paths = expand_paths(args.files)
    failed = False
    if args.format == "parquet":
        if not args.output:
            print("tressa: --format parquet needs -o OUT", file=sys.stderr)
            return 2
        try:
            import pyarrow as pa
            import pyarrow.parquet as pq
        except ImportError:
            print("tressa: --format parquet needs pyarrow: pip install 'tressa[arrow]'",
                  file=sys.stderr)
            return 2
        tables = []
        for outcome in run_files(paths, words_arrow, options_of(args), args.workers):
            if outcome.error:
                report_failure(outcome)
                failed = True
            else:
                tables.append(outcome.value)
        schema = pa.schema([("file", pa.string()), ("page", pa.int64()), ("top", pa.float64()),
                            ("left", pa.float64()), ("bottom", pa.float64()),
                            ("right", pa.float64()), ("text", pa.string())])
        pq.write_table(pa.concat_tables(tables) if tables else schema.empty_table(), args.output)
        return 1 if failed else 0

    format_words = words_jsonl if args.format == "jsonl" else words_csv
    with open_output(args.output, out) as sink, tempfile.TemporaryDirectory() as folder:
        if args.format == "csv":
            sink.write((",".join(WORD_COLUMNS) + "\n").encode())
        work: Callable[[str, OpenOptions], Any] = format_words
        if uses_pool(paths, args.workers):
            work = SpooledWords(format_words, folder)
        for outcome in run_files(paths, work, options_of(args), args.workers):
            if outcome.error:
                report_failure(outcome)
                failed = True
            elif isinstance(outcome.value, bytes):
                sink.write(outcome.value)
            else:
                copy_spooled(outcome.value, sink)
    return 1 if failed else 0


@dataclass(frozen=True)
class SpooledWords:
    """Formats the words of a file in a worker and leaves them in a file of `folder`,
    whose name goes back: the kernel then copies the words to the output, where sending
    them through the pool costs a copy on each side and a pickled round trip."""

    format_words: Callable[[str, OpenOptions], bytes]
    folder: str

    def __call__(self, path: str, options: OpenOptions) -> str:
        data = self.format_words(path, options)
        descriptor, name = tempfile.mkstemp(dir=self.folder)
        with os.fdopen(descriptor, "wb") as spool:
            spool.write(data)
        return name


def copy_spooled(name: str, sink: Any) -> None:
    """Appends the file `name` to `sink` and removes it."""
    with open(name, "rb") as spool:
        sink.flush()
        try:
            target = sink.fileno()
            sent = _send_file(spool.fileno(), target, os.fstat(spool.fileno()).st_size)
        except (AttributeError, io.UnsupportedOperation):
            sent = False  # no file descriptor under the sink (captured output, a StringIO)
        if not sent:
            shutil.copyfileobj(spool, sink)
    os.unlink(name)


def _send_file(source: int, target: int, size: int) -> bool:
    """Copies `size` bytes of `source` to `target` within the kernel; False (nothing
    written) where the system cannot, and the caller copies them itself."""
    offset = 0
    while offset < size:
        try:
            sent = os.sendfile(target, source, offset, size - offset)
        except OSError as error:
            if offset == 0 and error.errno in (errno.EINVAL, errno.ENOSYS, errno.ENOTSOCK):
                return False
            raise
        if sent == 0:
            raise OSError(errno.EIO, "the output took no more bytes")
        offset += sent
    return True


def command_grep(args: argparse.Namespace, out: TextIO) -> int:
    try:
        TextBlockIndex(b"").has_regex(args.pattern)
    except ValueError as error:
        print(f"tressa: {error}", file=sys.stderr)
        return 2
    failed = matched = False
    for outcome in run_files(expand_paths(args.files), GrepWork(args.pattern), options_of(args),
                             args.workers):
        if outcome.error:
            report_failure(outcome)
            failed = True
            continue
        for page, top, left, bottom, right, text in outcome.value:
            matched = True
            if args.json:
                out.write(json.dumps({"file": outcome.path, "page": page, "text": text,
                                      "top": top, "left": left, "bottom": bottom,
                                      "right": right}, ensure_ascii=False) + "\n")
            else:
                out.write(f"{outcome.path}:{page}: {text}\n")
    return 2 if failed else (0 if matched else 1)


def command_info(args: argparse.Namespace, out: TextIO) -> int:
    [outcome] = run_files([args.file], read_info, options_of(args), workers=1)
    if outcome.error:
        report_failure(outcome)
        return 1
    info: dict[str, Any] = outcome.value
    if args.json:
        out.write(json.dumps(info, ensure_ascii=False) + "\n")
        return 0
    pages = info["large_image_pages"]
    out.write(f"file: {info['file']}\n"
              f"PDF version: {info['version'] or 'unknown'}\n"
              f"pages: {info['pages']}\n"
              f"encrypted: {'yes' if info['encrypted'] else 'no'}\n"
              f"words: {info['words']}\n"
              f"characters: {info['characters']}\n"
              f"pages with large images: {', '.join(map(str, pages)) if pages else 'none'}\n"
              f"obfuscated text: {'yes' if info['obfuscated_text'] else 'no'}\n")
    return 0


class open_output:
    """Where encoded output goes: the -o file, or the byte stream under `default` (its
    text written so far flushed first)."""

    def __init__(self, name: str | None, default: TextIO) -> None:
        self.name = name
        self.default = default
        self.file: BinaryIO | None = None

    def __enter__(self) -> BinaryIO | _TextSink:
        if self.name is not None:
            self.file = open(self.name, "wb")
            return self.file
        self.default.flush()
        buffer: BinaryIO | None = getattr(self.default, "buffer", None)
        return buffer if buffer is not None else _TextSink(self.default)

    def __exit__(self, *exc: object) -> None:
        if self.file is not None:
            self.file.close()


class _TextSink:
    """UTF-8 bytes written to a text stream that has no byte stream (an io.StringIO)."""

    def __init__(self, out: TextIO) -> None:
        self.out = out

    def write(self, data: bytes) -> int:
        return self.out.write(data.decode("utf-8", "surrogateescape"))

    def flush(self) -> None:
        self.out.flush()


def cpu_count() -> int:
    """The CPUs this process may run on."""
    if hasattr(os, "sched_getaffinity"):
        return max(1, len(os.sched_getaffinity(0)))
    return os.cpu_count() or 1


def positive_int(text: str) -> int:
    value = int(text)
    if value < 1:
        raise argparse.ArgumentTypeError(f"must be at least 1, not {value}")
    return value


def build_parser() -> argparse.ArgumentParser:
    opening = argparse.ArgumentParser(add_help=False)
    opening.add_argument("--password", help="password of encrypted files")
    opening.add_argument("--ocr-layer", action="store_true",
                         help="also keep invisible text (render mode 3), the text layer of "
                              "OCR'd scans")
    pool = argparse.ArgumentParser(add_help=False)
    pool.add_argument("--workers", type=positive_int, default=cpu_count(),
                      help="worker processes for many files (default: the number of CPUs)")

    parser = argparse.ArgumentParser(
        prog="tressa", description="Text, words and matches from PDF files.",
        epilog="Page numbers start at 1; boxes are in points from the top-left corner of "
               "their page, y downwards.")
    commands = parser.add_subparsers(dest="command", required=True, metavar="COMMAND")

    text = commands.add_parser("text", parents=[opening],
                               help="the text of a file, page by page in reading order")
    text.add_argument("file", metavar="FILE")
    text.add_argument("--page", type=positive_int, metavar="N", help="only page N")
    text.set_defaults(run=command_text)

    words = commands.add_parser("words", parents=[opening, pool],
                                help="every word with its page and box")
    words.add_argument("files", nargs="+", metavar="FILE_OR_DIR")
    words.add_argument("--format", choices=["jsonl", "csv", "parquet"], default="jsonl")
    words.add_argument("-o", "--output", metavar="OUT", help="output file (default: stdout)")
    words.set_defaults(run=command_words)

    grep = commands.add_parser("grep", parents=[opening, pool],
                               help="words matching a regular expression (RE2, "
                                    "case-insensitive unless the pattern says (?-i))")
    grep.add_argument("pattern", metavar="PATTERN")
    grep.add_argument("files", nargs="+", metavar="FILE_OR_DIR")
    grep.add_argument("--json", action="store_true", help="one JSON object per match")
    grep.set_defaults(run=command_grep)

    info = commands.add_parser("info", parents=[opening],
                               help="pages, encryption and diagnostics of a file")
    info.add_argument("file", metavar="FILE")
    info.add_argument("--json", action="store_true", help="one JSON object")
    info.set_defaults(run=command_info)
    return parser


def main(argv: Sequence[str] | None = None) -> int:
    args = build_parser().parse_args(argv)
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
