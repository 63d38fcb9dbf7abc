"""Many PDF files into a Ray Dataset: words, characters or pages with their boxes.

    import ray
    from tressa.ray import read_pdfs

    ray.init()  # or ray.init(address="auto") to join a running cluster
    ds = read_pdfs("s3://bucket/archive/", granularity="blocks")
    ds.write_parquet("/tmp/words")

Ray Data reads the files (local paths, or any filesystem pyarrow knows:
s3://, gs://, ...) and runs the extraction in the same tasks, each taking its
files one after another on one thread: Ray spreads the tasks over the
cluster's CPUs. Every batch is an Arrow table with the columns of
`TextBlockIndex.to_arrow` (document coordinates, pages from 0) between
`path` and `error`; a file that cannot be read gives one row with its path
and the reason in `error`, and the job goes on.

Ray Data (`pip install 'tressa[ray]'`) is optional: importing this module
without it raises an ImportError that says how to install it.
"""

from __future__ import annotations

import functools
from collections.abc import Iterator, Sequence
from typing import Any

try:
    import pyarrow as pa
    import ray.data
except ImportError as error:  # pragma: no cover - depends on the environment
    raise ImportError(
        "tressa.ray needs Ray Data; install it with: pip install 'tressa[ray]'") from error

from tressa import TextBlockIndex

GRANULARITIES = ("blocks", "chars", "pages")

_PAGE_COLUMNS = pa.schema([("page", pa.int64()), ("top", pa.float64()), ("left", pa.float64()),
                           ("bottom", pa.float64()), ("right", pa.float64()),
                           ("text", pa.string())])


def read_pdfs(paths: str | Sequence[str], *, password: str | bytes | None = None,
              granularity: str = "blocks", ocr_layer: bool = False,
              **read_options: Any) -> ray.data.Dataset:
    """A Dataset of the text of the PDF files at `paths` (files or directories, local or
    on any filesystem pyarrow supports, such as s3://bucket/prefix/).

    `granularity` picks the rows: "blocks" (one per word, the columns of
    `TextBlockIndex.to_arrow()`), "chars" (one per character, those of
    `to_arrow(chars=True)`) or "pages" (one per page: its rectangle and its
    `page_text`). Every row starts with `path` and ends with `error`, which
    is null except on the single row of a file that could not be read (wrong
    password, unsupported encryption, no page found). `password` opens every
    encrypted file; `ocr_layer` keeps the invisible text of OCR'd scans.
    `read_options` go to `ray.data.read_binary_files` (filesystem,
    override_num_blocks, ray_remote_args, ...); directories are searched for
    *.pdf files unless `file_extensions` says otherwise.
    """
    if granularity not in GRANULARITIES:
        raise ValueError(f"granularity must be one of {', '.join(GRANULARITIES)}, "
                         f"not {granularity!r}")
    if "include_paths" in read_options:
        raise TypeError("read_pdfs always reads the paths; include_paths cannot be given")
    read_options.setdefault("file_extensions", ["pdf"])
    files = ray.data.read_binary_files(paths if isinstance(paths, str) else list(paths),
                                       include_paths=True, **read_options)
    return files.map_batches(extract_batch, batch_format="pyarrow",
                             fn_kwargs={"password": password, "granularity": granularity,
                                        "ocr_layer": ocr_layer})


def extract_batch(files: pa.Table, *, password: str | bytes | None = None,
                  granularity: str = "blocks", ocr_layer: bool = False) -> pa.Table:
    """The rows of every file of a batch of `read_binary_files` (columns bytes and path)."""
    schema = output_schema(granularity)
    tables = [extract_file(path, data, schema, password=password, granularity=granularity,
                           ocr_layer=ocr_layer)
              for path, data in _files(files)]
    return pa.concat_tables(tables) if tables else schema.empty_table()


def extract_file(path: str, data: bytes, schema: pa.Schema, *, password: str | bytes | None,
                 granularity: str, ocr_layer: bool) -> pa.Table:
    """The rows of one file, or its one error row."""
    try:
        # Ray runs one task per CPU: each file is extracted on one thread.
        index = TextBlockIndex.open(data, password=password, concurrency="off",
                                    ocr_layer=ocr_layer)
        if granularity == "pages":
            table = _pages_table(index)
        else:
            table = index.to_arrow(chars=granularity == "chars")
    except Exception as error:  # one file's failure is a row, not the job's end
        row: dict[str, list[str | None]] = {name: [None] for name in schema.names}
        row["path"] = [path]
        row["error"] = [f"{type(error).__name__}: {error}"]
        return pa.table(row, schema=schema)
    rows = table.num_rows
    table = table.add_column(0, "path", pa.repeat(pa.scalar(path, pa.string()), rows))
    return table.append_column("error", pa.nulls(rows, pa.string())).cast(schema)


# A document of one blank page (input without a page is refused).
_BLANK_PDF = (b"%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
              b"2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
              b"3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 1 1]>>endobj\n"
              b"trailer<</Root 1 0 R>>\n%%EOF\n")


def _blank_index() -> TextBlockIndex:
    """An index without blocks: its tables have the columns and no rows."""
    return TextBlockIndex(_BLANK_PDF)


@functools.lru_cache(maxsize=None)
def output_schema(granularity: str) -> pa.Schema:
    """path, the columns of the granularity (as the core gives them), error; all of them
    nullable, since an error row has nothing but its path and error."""
    if granularity == "pages":
        columns = _PAGE_COLUMNS
    else:
        columns = _blank_index().to_arrow(chars=granularity == "chars").schema
    return pa.schema([pa.field("path", pa.string()),
                      *(column.with_nullable(True) for column in columns),
                      pa.field("error", pa.string())])


def _pages_table(index: TextBlockIndex) -> pa.Table:
    rects = index.page_rects
    return pa.table({
        "page": pa.array(range(len(rects)), pa.int64()),
        "top": pa.array([r.top for r in rects], pa.float64()),
        "left": pa.array([r.left for r in rects], pa.float64()),
        "bottom": pa.array([r.bottom for r in rects], pa.float64()),
        "right": pa.array([r.right for r in rects], pa.float64()),
        "text": pa.array([index.page_text(i) for i in range(len(rects))], pa.string()),
    }, schema=_PAGE_COLUMNS)


def _files(files: pa.Table) -> Iterator[tuple[str, bytes]]:
    """(path, contents) of each row."""
    for batch in files.select(["path", "bytes"]).to_batches():
        paths, contents = batch.columns
        for i in range(batch.num_rows):
            yield paths[i].as_py(), contents[i].as_py()
