"""The command line: text, words, grep, info and draw, one file or many."""

import contextlib
import csv
import importlib.util
import io
import json
import math
import os
import re
import shutil
import subprocess
import sys

import pytest
from conftest import needs_qpdf, needs_text
from corpus_files import CORPUS, manifest_rows

import pdfgen
import tressa
from tressa import TextBlockIndex, cli
from tressa._core import _check_pattern
from tressa._output import point

pytestmark = needs_text


@pytest.fixture
def files(tmp_path, sample_pdf):
    """Two good documents, one missing; `lines` has one line per text."""
    first = tmp_path / "a.pdf"
    first.write_bytes(sample_pdf)
    second = tmp_path / "sub" / "b.PDF"
    second.parent.mkdir()
    second.write_bytes(pdfgen.build_pdf([pdfgen.Page([
        pdfgen.Text(72, 720, "Subtotal 10"),
        pdfgen.Text(72, 690, "hidden layer", render_mode=3)])]))
    lines = tmp_path / "lines.pdf"
    lines.write_bytes(pdfgen.build_pdf([pdfgen.Page([
        pdfgen.Text(72, 720 - 20 * i, text)
        for i, text in enumerate(["alpha total", "two", "three", "four", "omega Total"])])]))
    return {"a": str(first), "b": str(second), "dir": str(tmp_path), "lines": str(lines),
            "missing": str(tmp_path / "missing.pdf")}


@pytest.fixture
def locked(tmp_path, sample_pdf):
    """The sample encrypted by qpdf with AES-128, user password "pw"."""
    path = tmp_path / "locked.pdf"
    path.write_bytes(pdfgen.encrypt_pdf(sample_pdf, "pw", "owner", "aes-128"))
    return str(path)


def run(capsys, *argv):
    status = cli.main(list(argv))
    out, err = capsys.readouterr()
    return status, out, err


def usage_error(*argv):
    """The message of an argument error (status 2)."""
    with pytest.raises(SystemExit) as usage:
        cli.main(list(argv))
    assert usage.value.code == 2


def test_text_pages_and_ranges(capsys, files):
    index = TextBlockIndex(files["a"])
    pages = [index.page_text(0), index.page_text(1)]
    for option, expected in [([], pages), (["--page", "2"], pages[1:]),
                             (["--pages", "2,1"], pages[::-1]), (["--pages", "1-2"], pages),
                             (["--pages", "2-"], pages[1:]), (["--pages", " 1 - 1 ,2"], pages)]:
        status, out, _ = run(capsys, "text", files["a"], *option)
        assert status == 0 and out == "".join(expected), option
    for pages_option in ["3", "2-3", "3-"]:
        status, out, err = run(capsys, "text", files["a"], "--pages", pages_option)
        assert status == 1 and out == ""
        assert re.fullmatch(r"tressa: .*a\.pdf: no page 3 \(the document has 2 pages\)\n", err)
    for malformed in ["0", "2-1", "x", "1-2-3", "1,,2", "-2", ""]:
        usage_error("text", files["a"], "--pages", malformed)
    assert "pages are numbered from 1" in capsys.readouterr().err


@pytest.mark.parametrize("workers", ["1", "2"])
def test_text_of_many_files_has_headers(capsys, files, workers):
    status, out, err = run(capsys, "text", files["a"], files["missing"], files["b"], "--pages", "1",
                           "--workers", workers)
    assert status == 1 and err.count("tressa: ") == 1 and files["missing"] in err
    a, b = TextBlockIndex(files["a"]).page_text(0), TextBlockIndex(files["b"]).page_text(0)
    assert out == f"==> {files['a']} <==\n{a}\n==> {files['b']} <==\n{b}"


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
    # Page and box are those of to_page_space, rounded.
    for row, block in zip(mine, index.text_blocks):
        page, box = index.to_page_space(block.rect)
        assert row["page"] == page + 1
        assert [row[k] for k in ("top", "left", "bottom", "right")] == [
            round(box.top, 3), round(box.left, 3), round(box.bottom, 3), round(box.right, 3)]
    second = next(r for r in mine if r["page"] == 2)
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


def test_words_formats_agree_and_are_rounded(capsys, files, tmp_path):
    status, out, _ = run(capsys, "words", files["a"], "--ocr-layer")
    assert status == 0
    # Unrounded, the sample's boxes print as 62.39999999999998.
    assert "62.4," in out and not re.search(r"\d\.\d{4}", out)
    jsonl = [json.loads(line) for line in out.splitlines()]
    status, out, _ = run(capsys, "words", files["a"], "--format", "csv", "--ocr-layer")
    assert status == 0 and not re.search(r"\d\.\d{4}", out)
    table = list(csv.DictReader(io.StringIO(out)))
    assert list(table[0]) == cli.WORD_COLUMNS
    assert [r["text"] for r in table] == [r["text"] for r in jsonl]
    assert [float(r["left"]) for r in table] == [r["left"] for r in jsonl]
    target = tmp_path / "words.parquet"
    pq = pytest.importorskip("pyarrow.parquet")
    assert run(capsys, "words", files["a"], "--format", "parquet", "-o", str(target))[0] == 0
    assert pq.read_table(target).to_pylist() == jsonl
    assert run(capsys, "words", files["missing"], "--format", "parquet", "-o", str(target))[0] == 1
    empty = pq.read_table(target)
    assert empty.num_rows == 0 and empty.column_names == cli.WORD_COLUMNS
    assert str(empty.schema.field("page").type) == "int64"
    assert run(capsys, "words", files["a"], "--format", "parquet")[0] == 2  # needs -o
    # -o writes the file instead of standard output; --ocr-layer keeps hidden text.
    out_file = tmp_path / "words.jsonl"
    assert run(capsys, "words", files["b"], "--ocr-layer", "-o", str(out_file))[1] == ""
    assert [json.loads(line)["text"] for line in out_file.read_text().splitlines()] == [
        "Subtotal", "10", "hidden", "layer"]


def test_points_are_rounded_to_a_thousandth_without_negative_zero():
    for value, expected in [(202.39999999999998, 202.4), (72.0, 72.0), (0.0004, 0.0),
                            (-0.0004, 0.0), (-0.0, 0.0), (-3.14159, -3.142), (1e6 + 0.0005, 1e6)]:
        rounded = point(value)
        assert rounded == expected and math.copysign(1, rounded) == math.copysign(1, expected)
        assert json.dumps(rounded) == json.dumps(expected)


def test_grep_lines_and_file_names(capsys, files):
    status, out, err = run(capsys, "grep", "total", files["dir"], "--workers", "2")
    assert status == 0 and err == ""
    assert out.splitlines() == [f"{files['a']}:1:Total: 12.50",
                                f"{files['lines']}:1:alpha total",
                                f"{files['lines']}:1:omega Total",
                                f"{files['b']}:1:Subtotal 10"]
    # One file: no name unless -H; several: names unless --no-filename.
    assert run(capsys, "grep", "foo", files["a"])[1] == "1:foo bar Due 2024-01-31\n2:foo again\n"
    assert run(capsys, "grep", "-H", "invoice", files["a"])[1] == f"{files['a']}:1:Invoice 42\n"
    assert run(capsys, "grep", "--no-filename", "total", files["a"], files["b"])[1] == (
        "1:Total: 12.50\n1:Subtotal 10\n")
    # -s matches case; -i (the default) is accepted; the last of them wins.
    assert run(capsys, "grep", "-s", "total", files["lines"])[1] == "1:alpha total\n"
    assert run(capsys, "grep", "-s", "-i", "TOTAL", files["lines"])[1].count("\n") == 2
    assert run(capsys, "grep", "-i", "-s", "TOTAL", files["lines"])[0] == 1
    # A match over two lines marks both; a line with two matches is printed once.
    assert run(capsys, "grep", r"42\s+total", files["a"])[1] == "1:Invoice 42\n1:Total: 12.50\n"
    assert run(capsys, "grep", "o", files["b"])[1] == "1:Subtotal 10\n"


def test_grep_count_list_and_status(capsys, files):
    status, out, _ = run(capsys, "grep", "-c", "foo|total", files["a"], files["b"])
    assert status == 0 and out == f"{files['a']}:3\n{files['b']}:1\n"
    assert run(capsys, "grep", "-c", "foo", files["b"]) == (1, "0\n", "")
    assert run(capsys, "grep", "-l", "foo", files["dir"], "--workers", "2")[1] == f"{files['a']}\n"
    usage_error("grep", "-l", "-c", "foo", files["a"])
    assert run(capsys, "grep", "nowhere", files["a"])[0] == 1
    status, out, err = run(capsys, "grep", "total", files["a"], files["missing"])
    assert status == 2 and out == f"{files['a']}:1:Total: 12.50\n" and files["missing"] in err
    status, out, err = run(capsys, "grep", "(", files["a"])
    assert status == 2 and out == "" and err == "tressa: invalid regex pattern: missing ): (\n"


def test_pattern_check_raises_what_a_query_raises(files):
    index = TextBlockIndex(files["a"])
    for pattern in ["(", "a{2,1}", r"\p{Nope}"]:
        with pytest.raises(ValueError) as query:
            index.matches(pattern)
        with pytest.raises(ValueError) as check:
            _check_pattern(pattern)
        assert str(check.value) == str(query.value)
    assert _check_pattern(r"(?P<n>\d+)\b") is None


def test_grep_context(capsys, files):
    for options, expected in [
        (["-C", "1"], ["1:alpha total", "1-two", "--", "1-four", "1:omega Total"]),
        (["-C", "2"], ["1:alpha total", "1-two", "1-three", "1-four", "1:omega Total"]),
        (["-A", "1"], ["1:alpha total", "1-two", "--", "1:omega Total"]),
        (["-B", "1"], ["1:alpha total", "--", "1-four", "1:omega Total"]),
        (["-C", "5", "-B", "0"], ["1:alpha total", "1-two", "1-three", "1-four", "1:omega Total"]),
    ]:
        assert run(capsys, "grep", *options, "total", files["lines"])[1].splitlines() == expected
    # Context runs over page breaks, each line with its page; "--" also
    # separates the files.
    status, out, _ = run(capsys, "grep", "-C", "1", "second|subtotal", files["a"], files["b"])
    assert status == 0 and out.splitlines() == [
        f"{files['a']}-1-foo bar Due 2024-01-31", f"{files['a']}:2:Second page",
        f"{files['a']}-2-foo again", "--", f"{files['b']}:1:Subtotal 10"]


def test_grep_colour(capsys, files, monkeypatch):
    status, out, _ = run(capsys, "grep", "--color=always", "tot", files["a"], files["b"])
    assert status == 0
    assert out.splitlines()[1] == (
        f"\x1b[35m\x1b[K{files['b']}\x1b[m\x1b[K\x1b[36m\x1b[K:\x1b[m\x1b[K"
        "\x1b[32m\x1b[K1\x1b[m\x1b[K\x1b[36m\x1b[K:\x1b[m\x1b[K"
        "Sub\x1b[01;31m\x1b[Ktot\x1b[m\x1b[Kal 10")
    # auto (the default) on captured output, never, and JSON stay plain.
    for option in [[], ["--color=never"], ["--color=always", "--json"]]:
        assert "\x1b" not in run(capsys, "grep", *option, "tot", files["a"])[1]

    class Terminal(io.StringIO):
        def isatty(self):
            return True

    monkeypatch.setenv("TERM", "xterm")
    assert cli.use_colour("auto", Terminal()) and not cli.use_colour("auto", io.StringIO())
    assert cli.use_colour("always", io.StringIO()) and not cli.use_colour("never", Terminal())
    monkeypatch.setenv("TERM", "dumb")
    assert not cli.use_colour("auto", Terminal())


def test_grep_json(capsys, files):
    index = TextBlockIndex(files["a"])
    status, out, _ = run(capsys, "grep", "--json", r"(\d+)\.(?P<cents>\d+)|42\s+total", files["a"])
    assert status == 0
    first, second = [json.loads(line) for line in out.splitlines()]
    assert first["file"] == files["a"] and first["page"] == 1
    assert first["text"] == "42\nTotal" and first["line"] == "Invoice 42\nTotal: 12.50"
    assert first["groups"] == [None, None]
    assert second["text"] == "12.50" and second["line"] == "Total: 12.50"
    assert second["groups"] == ["12", "50"]
    match = index.matches(r"12\.50")[0]
    [rect] = match.rects
    page, box = index.to_page_space(rect)
    assert second["box"] == {"top": round(box.top, 3), "left": round(box.left, 3),
                             "bottom": round(box.bottom, 3), "right": round(box.right, 3)}
    # The box of a match over two lines holds both.
    lines = [index.to_page_space(r)[1] for r in index.matches(r"42\s+total")[0].rects]
    assert first["box"]["top"] == round(min(r.top for r in lines), 3)
    assert first["box"]["right"] == round(max(r.right for r in lines), 3)


def test_info_reads_version_and_encryption_from_the_document(capsys, files, tmp_path):
    status, out, _ = run(capsys, "info", files["a"])
    assert status == 0
    assert "PDF version: 1.4\n" in out and "encrypted: no\n" in out and "pages: 2\n" in out
    assert "words: 12\n" in out and "pages with large images: none\n" in out
    # A page showing "/Encrypt 1 0 R" does not make a file encrypted; a later
    # catalog /Version wins over the header.
    fooled = tmp_path / "fooled.pdf"
    fooled.write_bytes(pdfgen.build_pdf([pdfgen.Page([pdfgen.Text(72, 720, "/Encrypt 1 0 R <<")])])
                       .replace(b"/Type /Catalog", b"/Type /Catalog /Version /2.0"))
    assert b"/Encrypt 1 0 R" in fooled.read_bytes()
    status, out, _ = run(capsys, "info", str(fooled), "--json")
    info = json.loads(out)
    assert status == 0 and info["encrypted"] is False and info["encryption"] is None
    assert info["version"] == "2.0" and info["pages"] == 1 and info["error"] is None
    status, _, err = run(capsys, "info", files["missing"])
    assert status == 1 and "failed to read" in err


@pytest.mark.parametrize("command", ["text", "words", "info"])
def test_input_that_is_not_a_pdf_fails(capsys, tmp_path, sample_pdf, command):
    inputs = {"image.pdf": b"\x89PNG\r\n\x1a\n" + bytes(64), "empty.pdf": b"",
              "cut.pdf": sample_pdf[:sample_pdf.index(b"obj") - 4]}
    for name, data in inputs.items():
        path = tmp_path / name
        path.write_bytes(data)
        status, _, err = run(capsys, command, str(path))
        assert status == 1
        assert err == (f"tressa: {path}: NotPdfError: no page found: not a PDF, or damaged "
                       "beyond repair\n")


@needs_qpdf
def test_info_of_an_encrypted_file(capsys, locked, monkeypatch, tmp_path):
    monkeypatch.delenv("TRESSA_PASSWORD", raising=False)
    # Without the password: the encryption, and that the pages need it.
    status, out, err = run(capsys, "info", locked)
    assert status == 0 and err == ""
    assert "encrypted: yes: AES-128, 128-bit key (Standard security handler, V 4, R 4)\n" in out
    assert "pages: unknown (a password is needed" in out and "words:" not in out
    info = json.loads(run(capsys, "info", locked, "--json")[1])
    assert info["encryption"] == {"filter": "Standard", "v": 4, "r": 4, "key_length": 128,
                                  "method": "AES-128"}
    assert info["password_needed"] is True and info["pages"] is None
    # A wrong password fails.
    status, out, err = run(capsys, "info", locked, "--password", "wrong")
    assert status == 1 and "pages: unknown (invalid password for encrypted PDF)" in out
    assert err == f"tressa: {locked}: invalid password for encrypted PDF\n"
    # The right one gives the pages.
    status, out, _ = run(capsys, "info", locked, "--password", "pw", "--json")
    info = json.loads(out)
    assert status == 0 and info["encrypted"] is True and info["pages"] == 2
    assert info["password_needed"] is False and info["words"] == 12


@needs_qpdf
def test_password_sources_and_precedence(capsys, locked, monkeypatch, tmp_path):
    right, wrong = tmp_path / "right", tmp_path / "wrong"
    right.write_bytes(b"pw\r\nsecond line\n")
    wrong.write_bytes(b"nope\n")
    monkeypatch.delenv("TRESSA_PASSWORD", raising=False)
    assert run(capsys, "words", locked)[0] == 1
    assert run(capsys, "words", locked, "--password-file", str(right))[0] == 0
    monkeypatch.setenv("TRESSA_PASSWORD", "pw")
    assert run(capsys, "words", locked)[0] == 0
    # The command line wins over the file, the file over the environment.
    assert run(capsys, "words", locked, "--password-file", str(wrong))[0] == 1
    assert run(capsys, "words", locked, "--password", "pw", "--password-file", str(wrong))[0] == 0
    monkeypatch.setenv("TRESSA_PASSWORD", "nope")
    assert run(capsys, "words", locked, "--password-file", str(right))[0] == 0
    monkeypatch.setattr(sys, "stdin", io.TextIOWrapper(io.BytesIO(b"pw\n")))
    assert run(capsys, "text", locked, "--password-file", "-")[0] == 0
    status, _, err = run(capsys, "text", locked, "--password-file", str(tmp_path / "absent"))
    assert status == 2 and err.startswith("tressa: cannot read the password file:")


def test_draw_a_page(capsys, files, tmp_path):
    index = TextBlockIndex(files["a"])
    target = tmp_path / "page.svg"
    status, out, err = run(capsys, "draw", files["a"], "--page", "2", "-o", str(target),
                           "--grep", "foo", "--chars", "--background", "none")
    assert (status, out, err) == (0, "", "")
    assert target.read_text(encoding="utf-8") == index.draw(
        1, highlight=index.matches("foo"), show_chars=True, background="none")
    for output in [[], ["-o", "-"]]:
        status, out, _ = run(capsys, "draw", files["a"], "--background", "none", *output)
        assert status == 0 and out == index.draw(0, background="none")
    status, out, _ = run(capsys, "draw", files["a"])  # the rendered page when pypdfium2 is there
    rendered = importlib.util.find_spec("pypdfium2") is not None
    assert status == 0 and ('class="page-image"' in out) == rendered


def test_draw_failures(capsys, files, monkeypatch):
    status, out, err = run(capsys, "draw", files["a"], "--page", "3")
    assert status == 1 and out == ""
    assert re.fullmatch(r"tressa: .*a\.pdf: no page 3 \(the document has 2 pages\)\n", err)
    status, _, err = run(capsys, "draw", files["missing"])
    assert status == 1 and re.match(r"tressa: .*missing\.pdf: ", err)
    status, _, err = run(capsys, "draw", files["a"], "--grep", "(?<=x)y")
    assert status == 2 and "look-around" in err
    usage_error("draw", files["a"], "--page", "0")
    monkeypatch.setitem(sys.modules, "pypdfium2", None)
    status, _, err = run(capsys, "draw", files["a"], "--background", "render")
    assert status == 2 and "pip install 'tressa[render]'" in err


def test_version(capsys):
    with pytest.raises(SystemExit) as done:
        cli.main(["--version"])
    assert done.value.code == 0
    assert capsys.readouterr().out == f"tressa {tressa.__version__}\n"


def test_module_and_console_script(files):
    commands = [[sys.executable, "-m", "tressa"]]
    if shutil.which("tressa"):
        commands.append(["tressa"])
    env = {**os.environ, "PYTHONPATH": os.pathsep.join(sys.path)}
    for command in commands:
        done = subprocess.run([*command, "grep", "invoice", files["a"]], capture_output=True,
                              text=True, env=env)
        assert done.returncode == 0, done.stderr
        assert done.stdout == "1:Invoice 42\n"
        done = subprocess.run([*command, "--version"], capture_output=True, text=True, env=env)
        assert done.returncode == 0 and done.stdout == f"tressa {tressa.__version__}\n"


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
        except ValueError as error:
            expected_failures += 1
            assert f"tressa: {path}: {type(error).__name__}: {error}" in err
            continue
        assert [w["text"] for w in words if w["file"] == path] == [b.text for b in index.text_blocks]
    assert status == (1 if expected_failures else 0)
