"""tressa.ray on real local Ray clusters: every row equals single-process extraction."""

import os
import re
import subprocess
import sys
from collections import Counter

import pytest
from conftest import needs_text, sample_pages
from corpus_files import CORPUS, manifest_rows

import pdfgen
from tressa import TextBlockIndex

GRANULARITIES = ["blocks", "chars", "pages"]


def test_missing_ray_names_the_extra():
    # A fresh interpreter in which `import ray` fails.
    code = ("import sys; sys.modules['ray'] = None\n"
            "try:\n    import tressa.ray\n"
            "except ImportError as e:\n    print(e)\n")
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                         check=True).stdout
    assert "pip install 'tressa[ray]'" in out


# Set before Ray is imported: its nodes listen on the loopback address (where it
# otherwise takes the machine's), report nothing home and keep no login token.
os.environ["RAY_ENABLE_WINDOWS_OR_OSX_CLUSTER"] = "0"
os.environ["RAY_USAGE_STATS_ENABLED"] = "0"
os.environ["RAY_AUTH_MODE"] = "disabled"
os.environ.pop("RAY_ADDRESS", None)
ray = pytest.importorskip("ray")
pa = pytest.importorskip("pyarrow")
pc = pytest.importorskip("pyarrow.compute")
from ray.cluster_utils import Cluster  # noqa: E402

from tressa.ray import read_pdfs  # noqa: E402

pytestmark = [needs_text,
              # Ray's own default settings warn of their deprecation.
              pytest.mark.filterwarnings("ignore::DeprecationWarning:ray.data.context")]


@pytest.fixture(scope="module", params=["one node", "two nodes"])
def cluster(request):
    """A local cluster with two CPUs: one node, or a head and a worker node of one CPU
    each; no dashboard."""
    with pytest.MonkeyPatch.context() as env:
        context = ray.data.DataContext.get_current()
        env.setattr(context, "enable_progress_bars", False)
        if request.param == "one node":
            ray.init(num_cpus=2, include_dashboard=False, log_to_driver=False)
            yield request.param
            ray.shutdown()
        else:
            nodes = Cluster(initialize_head=True,
                            head_node_args={"num_cpus": 1, "include_dashboard": False})
            nodes.add_node(num_cpus=1)
            ray.init(address=nodes.address, log_to_driver=False)
            assert [n["NodeManagerAddress"] for n in ray.nodes() if n["Alive"]] == \
                ["127.0.0.1"] * 2
            yield request.param
            ray.shutdown()
            nodes.shutdown()


def collect(dataset):
    """The dataset's rows as one table, ordered by path (a file's rows stay in order)."""
    tables = ray.get(dataset.to_arrow_refs())
    table = pa.concat_tables(tables)
    return table.take(pc.sort_indices(table, [("path", "ascending")]))


def expected_rows(path, granularity, password=None):
    """What one process gives for the file: its table (without path and error), or the
    error text of its one row."""
    try:
        index = TextBlockIndex.from_path(path, password=password)
    except Exception as error:
        return f"{type(error).__name__}: {error}"
    if granularity != "pages":
        return index.to_arrow(chars=granularity == "chars")
    rects = index.page_rects
    return pa.table({"page": pa.array(range(len(rects)), pa.int64()),
                     "top": [r.top for r in rects], "left": [r.left for r in rects],
                     "bottom": [r.bottom for r in rects], "right": [r.right for r in rects],
                     "text": [index.page_text(i) for i in range(len(rects))]})


def decoded(table):
    """`table` with its dictionary columns as plain values: rows of several files sorted
    together share one dictionary, and Table.equals compares dictionaries as they are."""
    return table.cast(pa.schema([
        field.with_type(field.type.value_type) if pa.types.is_dictionary(field.type) else field
        for field in table.schema]))


def assert_same_rows(table, paths, granularity, password=None):
    """`table` holds exactly the single-process rows of each file of `paths`: a file's
    rows with a null error (none for a file without text), or its one error row."""
    names = table["path"].to_pylist()
    counts = Counter(names)
    starts = {}
    for i, name in enumerate(names):
        starts.setdefault(name, i)
    assert set(counts) <= set(paths)
    for path in paths:
        expected = expected_rows(path, granularity, password)
        rows = table.slice(starts.get(path, 0), counts.get(path, 0))
        if isinstance(expected, str):
            assert rows["error"].to_pylist() == [expected], path
            assert all(rows[name][0].as_py() is None for name in rows.column_names
                       if name not in ("path", "error")), path
        else:
            assert rows["error"].null_count == rows.num_rows, path
            content = rows.drop_columns(["path", "error"])
            assert content.column_names == expected.column_names, path
            assert decoded(content).equals(decoded(expected.cast(content.schema))), path


@pytest.fixture(scope="module")
def small_files(tmp_path_factory):
    """A two-page document, one page without text, bytes that are no PDF (text, none, an
    image), and a
    document encrypted with the user password "secret" (when qpdf is there)."""
    folder = tmp_path_factory.mktemp("pdfs")
    files = {
        "two-pages.pdf": pdfgen.build_pdf(sample_pages()),
        "blank.pdf": pdfgen.build_pdf([pdfgen.Page([])]),
        "broken.pdf": b"this is not a PDF at all\n",
        "empty.pdf": b"",
        "image.pdf": b"\x89PNG\r\n\x1a\n" + bytes(64),
    }
    if pdfgen.have_qpdf():
        files["encrypted.pdf"] = pdfgen.encrypt_pdf(pdfgen.build_pdf(sample_pages()),
                                                    "secret", "owner")
    for name, data in files.items():
        (folder / name).write_bytes(data)
    return folder


@pytest.mark.parametrize("granularity", GRANULARITIES)
def test_small_files(cluster, small_files, granularity):
    paths = sorted(str(p) for p in small_files.iterdir())
    table = collect(read_pdfs(str(small_files), granularity=granularity))
    assert table.column_names[0] == "path" and table.column_names[-1] == "error"
    assert_same_rows(table, paths, granularity)
    errors = dict(zip(table["path"].to_pylist(), table["error"].to_pylist()))
    for name in ("broken.pdf", "empty.pdf", "image.pdf"):
        assert errors[str(small_files / name)] == \
            "NotPdfError: no page found: not a PDF, or damaged beyond repair"
    if pdfgen.have_qpdf():
        assert errors[str(small_files / "encrypted.pdf")] == \
            "PasswordError: a password is required"
        # With the password every file reads; the others do not need it.
        table = collect(read_pdfs(paths, password="secret", granularity=granularity))
        assert_same_rows(table, paths, granularity, password="secret")
        encrypted = table.filter(pc.equal(table["path"], str(small_files / "encrypted.pdf")))
        assert "Invoice" in "".join(encrypted["text"].to_pylist())


def test_dataset_goes_on_to_parquet(cluster, small_files, tmp_path):
    pq = pytest.importorskip("pyarrow.parquet")
    read_pdfs(str(small_files)).write_parquet(str(tmp_path / "out"))
    written = pq.read_table(tmp_path / "out")
    assert written.column_names == collect(read_pdfs(str(small_files))).column_names
    assert "Invoice" in written["text"].to_pylist()


def test_bad_arguments(small_files):
    with pytest.raises(ValueError, match="granularity must be one of blocks, chars, pages"):
        read_pdfs(str(small_files), granularity="lines")
    with pytest.raises(TypeError, match="include_paths"):
        read_pdfs(str(small_files), include_paths=False)


def test_corpus_rows_match_one_process(cluster):
    rows = manifest_rows()
    if not rows:
        pytest.skip("the corpus is absent")
    paths = [str(CORPUS / row["path"]) for row in rows]
    # One granularity is enough to show the second node's work.
    for granularity in GRANULARITIES if cluster == "one node" else ["blocks"]:
        # No password: the encrypted files are error rows, and the rest of the job goes on.
        dataset = read_pdfs(str(CORPUS), granularity=granularity).materialize()
        assert_same_rows(collect(dataset), paths, granularity)
        if cluster == "two nodes":
            assert re.search(r"\b2 nodes used", dataset.stats()), dataset.stats()


def test_corpus_encrypted_files_with_their_password(cluster):
    rows = [r for r in manifest_rows() if r["user password"] == "baz"]
    if not rows:
        pytest.skip("the corpus is absent")
    paths = [str(CORPUS / row["path"]) for row in rows]
    table = collect(read_pdfs(paths, password="baz"))
    assert table["error"].null_count == table.num_rows
    assert_same_rows(table, paths, "blocks", password="baz")
