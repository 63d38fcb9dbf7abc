"""How the command line runs its work over many files.

Each file is opened with the same `OpenOptions` and handed to a work function
(`work(path, options)`), in this process or on a pool of worker processes;
the outcomes come back in input order, a file's failure as its reason. Large
outputs go from the workers to the output through spool files, and a progress
bar runs on standard error when it is a terminal.
"""

from __future__ import annotations

import concurrent.futures
import errno
import io
import os
import shutil
import sys
import tempfile
from collections.abc import Callable, Iterator, Sequence
from dataclasses import dataclass, replace
from typing import Any, BinaryIO, TextIO

from tressa import TextBlockIndex


@dataclass(frozen=True)
class OpenOptions:
    """How every file of a run is opened."""

    password: bytes | None = None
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


def uses_pool(paths: Sequence[str], workers: int) -> bool:
    """Whether run_files hands the files to worker processes."""
    return workers > 1 and len(paths) > 1


def run_files(paths: Sequence[str], work: Callable[[str, OpenOptions], Any], options: OpenOptions,
              workers: int) -> Iterator[Outcome]:
    """The outcome of `work` for each path, in input order.

    With more than one worker and more than one file the files go to a process
    pool, largest first; a progress bar runs on standard error when it is a
    terminal.
    """
    bar = progress_bar(len(paths))
    if len(paths) > 1:
        # Files are extracted one per worker, each on one thread: the workers
        # are the parallelism. A lone file spreads its pages over threads.
        options = replace(options, concurrency="off")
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


def warn(message: str) -> None:
    """Writes "tressa: {message}" to standard error, above a progress bar that shows."""
    line = f"tressa: {message}"
    tqdm = sys.modules.get("tqdm")
    if tqdm is not None:
        tqdm.tqdm.write(line, file=sys.stderr)
    else:
        print(line, file=sys.stderr)


def report_failure(outcome: Outcome) -> None:
    """"tressa: FILE: reason" on standard error."""
    warn(f"{outcome.path}: {outcome.error}")


@dataclass(frozen=True)
class Spooled:
    """Runs `format_file` in a worker and leaves the bytes it returns in a file of
    `folder`, whose name goes back: the kernel then copies them to the output, where
    sending them through the pool costs a copy on each side and a pickled round trip."""

    format_file: Callable[[str, OpenOptions], bytes]
    folder: str

    def __call__(self, path: str, options: OpenOptions) -> str:
        data = self.format_file(path, options)
        descriptor, name = tempfile.mkstemp(dir=self.folder)
        with os.fdopen(descriptor, "wb") as spool:
            spool.write(data)
        return name


def write_bytes_of_files(paths: Sequence[str], format_file: Callable[[str, OpenOptions], bytes],
                         options: OpenOptions, workers: int, sink: Any) -> bool:
    """Writes the bytes `format_file` gives for each file to `sink`, in input order,
    through spool files when a pool runs; reports the files that fail and returns
    whether any did."""
    failed = False
    with tempfile.TemporaryDirectory() as folder:
        work: Callable[[str, OpenOptions], Any] = format_file
        if uses_pool(paths, workers):
            work = Spooled(format_file, folder)
        for outcome in run_files(paths, work, options, workers):
            if outcome.error:
                report_failure(outcome)
                failed = True
            elif isinstance(outcome.value, bytes):
                sink.write(outcome.value)
            else:
                copy_spooled(outcome.value, sink)
    return failed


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
