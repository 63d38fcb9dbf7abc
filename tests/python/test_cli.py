"""The command line: text, words, grep and info, one file or many."""

import contextlib
import csv
import io
import json
import os
import shutil
import subprocess
import sys

import pytest
from conftest import needs_qpdf, needs_text
from corpus_files import CORPUS, manifest_rows

import pdfgen
from tressa import TextBlockIndex, cli

pytestmark = needs_text


@pytest.fixture
def files(tmp_path, sample_pdf):
    """Two good documents, one encrypted (password "pw") and one missing."""
    first = tmp_path / "a.pdf"
    first.write_bytes(sample_pdf)
    second = tmp_path / "sub" / "b.PDF"
    second.parent.mkdir()
    second.write_bytes(pdfgen.build_pdf([pdfgen.Page([
        pdfgen.Text(72, 720, "Subtotal 10"),
        pdfgen.Text(72, 690, "hidden layer", render_mode=3)])]))
    return {"a": str(first), "b": str(second), "dir": str(tmp_path),
            "missing": str(tmp_path / "missing.pdf")}


def run(capsys, *argv):
    status = cli.main(list(argv))
    out, err = capsys.readouterr()
    return status, out, err


def test_text_reads_pages_in_order(capsys, files):
    index = TextBlockIndex(files["a"])
    status, out, _ = run(capsys, "text", files["a"])
    assert status == 0 and out == index.page_text(0) + index.page_text(1)
    assert run(capsys, "text", files["a"], "--page", "2")[1] == index.page_text(1)
    status, out, err = run(capsys, "text", files["a"], "--page", "3")
    assert status == 1 and out == "" and "no page 3" in err
    with pytest.raises(SystemExit) as usage:
        cli.main(["text", files["a"], "--page", "0"])
    assert usage.value.code == 2


@pytest.mark.parametrize("workers", ["1", "2"])
def test_words_many_files_and_a_failure(capsys, files, workers):
    status, out, err = run(capsys, "words", files["dir"], files["missing"], "--workers", workers)
    assert status == 1
    assert err.count("tressa: ") == 1 and f"{files['missing']}: OSError: failed to read" in err
    rows = [json.loads(line) for line in out.splitlines()]
    assert [r["file"] for r in rows] == sorted(r["file"] for r in rows)
    index = TextBlockIndex(files["a"])
    mine = [r for r in rows if r["file"] == files["a"]]
    assert [r["text"] for r in mine] == [b.text for b in index.text_blocks]
    second = next(r for r in mine if r["page"] == 2)
    block = next(b for b in index.text_blocks if b.page_index == 1 and b.text == second["text"])
    assert second["top"] == pytest.approx(block.rect.top - index.page_rects[1].top)
    assert 0 < second["top"] < second["bottom"] < 792
    assert [r["text"] for r in rows if r["file"] == files["b"]] == ["Subtotal", "10"]
    # Into a file (the kernel copies what the workers wrote) the same bytes.
    target = os.path.join(files["dir"], "words.jsonl")
    assert run(capsys, "words", files["dir"], files["missing"], "--workers", workers,
               "-o", target)[0] == 1
    with open(target, encoding="utf-8") as f:
        assert f.read() == out
    # And into a text stream with no bytes under it (a notebook's output).
    text = io.StringIO()
    with contextlib.redirect_stdout(text):
        assert cli.main(["words", files["dir"], "--workers", workers]) == 0
    assert text.getvalue() == out


def test_words_formats_agree(capsys, files, tmp_path):
    jsonl = [json.loads(line) for line in run(capsys, "words", files["a"], "--ocr-layer")[1].splitlines()]
    status, out, _ = run(capsys, "words", files["a"], "--format", "csv", "--ocr-layer")
    assert status == 0
    table = list(csv.DictReader(io.StringIO(out)))
    assert list(table[0]) == cli.WORD_COLUMNS
    assert [r["text"] for r in table] == [r["text"] for r in jsonl]
    assert [float(r["left"]) for r in table] == [r["left"] for r in jsonl]
    target = tmp_path / "words.parquet"
    pq = pytest.importorskip("pyarrow.parquet")
    assert run(capsys, "words", files["a"], "--format", "parquet", "-o", str(target))[0] == 0
    assert pq.read_table(target).to_pylist() == jsonl
    assert run(capsys, "words", files["a"], "--format", "parquet")[0] == 2  # needs -o
    # -o writes the file instead of standard output; --ocr-layer keeps hidden text.
    out_file = tmp_path / "words.jsonl"
    assert run(capsys, "words", files["b"], "--ocr-layer", "-o", str(out_file))[1] == ""
    assert [json.loads(line)["text"] for line in out_file.read_text().splitlines()] == [
        "Subtotal", "10", "hidden", "layer"]


def test_grep(capsys, files):
    status, out, err = run(capsys, "grep", "total", files["dir"], "--workers", "2")
    assert status == 0 and err == ""
    assert out.splitlines() == [f"{files['a']}:1: Total:", f"{files['b']}:1: Subtotal"]
    status, out, _ = run(capsys, "grep", "--json", "subtotal 10", files["b"])
    [match] = [json.loads(line) for line in out.splitlines()]
    assert match["page"] == 1 and match["text"] == "Subtotal 10" and match["left"] == pytest.approx(72)
    assert run(capsys, "grep", "t", files["b"])[1] == f"{files['b']}:1: Subtotal\n"  # listed once
    assert run(capsys, "grep", "nowhere", files["a"])[0] == 1
    assert run(capsys, "grep", "total", files["a"], files["missing"])[0] == 2
    status, _, err = run(capsys, "grep", "(", files["a"])
    assert status == 2 and "invalid regex pattern" in err


@needs_qpdf
def test_info_and_passwords(capsys, files, tmp_path, sample_pdf):
    locked = tmp_path / "locked.pdf"
    locked.write_bytes(pdfgen.encrypt_pdf(sample_pdf, "pw", "owner"))
    status, out, _ = run(capsys, "info", files["a"])
    assert status == 0
    assert "pages: 2\n" in out and "encrypted: no\n" in out and "words: " in out
    status, _, err = run(capsys, "info", str(locked))
    assert status == 1 and "invalid password" in err
    status, out, _ = run(capsys, "info", str(locked), "--password", "pw", "--json")
    info = json.loads(out)
    assert status == 0 and info["encrypted"] is True and info["pages"] == 2
    assert run(capsys, "words", str(locked), "--password", "pw")[0] == 0


def test_module_and_console_script(files):
    commands = [[sys.executable, "-m", "tressa"]]
    if shutil.which("tressa"):
        commands.append(["tressa"])
    for command in commands:
        done = subprocess.run([*command, "grep", "invoice", files["a"]], capture_output=True,
                              text=True, env={**os.environ, "PYTHONPATH": os.pathsep.join(sys.path)})
        assert done.returncode == 0, done.stderr
        assert done.stdout == f"{files['a']}:1: Invoice\n"


def test_corpus_words_in_a_pool(capsys):
    rows = [r for r in manifest_rows() if r["category"] in ("text", "encrypted")][:12]
    if not rows:
        pytest.skip("the corpus is absent")
    paths = [str(CORPUS / r["path"]) for r in rows]
    status, out, err = run(capsys, "words", *paths, "--workers", "2")
    words = [json.loads(line) for line in out.splitlines()]
    expected_failures = 0
    for row, path in zip(rows, paths):
        try:
            index = TextBlockIndex(path)
        except ValueError:
            expected_failures += 1
            assert f"tressa: {path}: ValueError" in err
            continue
        assert [w["text"] for w in words if w["file"] == path] == [b.text for b in index.text_blocks]
    assert status == (1 if expected_failures else 0)
