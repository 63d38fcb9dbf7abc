"""Opening documents: sources, passwords, concurrency, errors, thread binding."""

import array
import gc
import os
import pathlib
import pickle
import sys
import threading
import weakref

import pytest

import pdfgen
from conftest import BLANK_PDF, needs_qpdf, needs_text
import tressa
from tressa import (DocumentDiagnostics, NotPdfError, PasswordError, PdfError, Rectangle,
                    TextBlockIndex, UnsupportedEncryptionError)


def blocks_of(index):
    return [(b.text, b.page_index, repr(b.rect)) for b in index.text_blocks]


class FsPath:
    def __init__(self, result):
        self.result = result

    def __fspath__(self):
        if isinstance(self.result, BaseException):
            raise self.result
        return self.result


class BytesSubclass(bytes):
    pass


class ItemSequence:
    """A sequence without the buffer protocol."""

    def __init__(self, data):
        self.data = data

    def __len__(self):
        return len(self.data)

    def __getitem__(self, i):
        return self.data[i]


@pytest.fixture
def pdf_file(tmp_path, sample_pdf):
    path = tmp_path / "sample.pdf"
    path.write_bytes(sample_pdf)
    return path


def test_every_source_kind_gives_the_same_index(sample_pdf, pdf_file):
    expected = blocks_of(TextBlockIndex(sample_pdf))
    sources = [
        BytesSubclass(sample_pdf),
        bytearray(sample_pdf),
        memoryview(sample_pdf),
        memoryview(bytearray(sample_pdf)),
        array.array("B", sample_pdf),
        list(sample_pdf),
        tuple(sample_pdf),
        ItemSequence(sample_pdf),
        str(pdf_file),
        pdf_file,
        FsPath(str(pdf_file)),
    ]
    for source in sources:
        assert blocks_of(TextBlockIndex(source)) == expected, type(source)
        assert blocks_of(TextBlockIndex(obj=source)) == expected
    assert blocks_of(TextBlockIndex.from_path(str(pdf_file))) == expected
    assert blocks_of(TextBlockIndex.from_path(path=str(pdf_file))) == expected


def test_strided_memoryview_is_read_item_by_item(sample_pdf):
    doubled = bytes(b for pair in zip(sample_pdf, sample_pdf) for b in pair)
    view = memoryview(doubled)[::2]
    assert not view.contiguous
    assert blocks_of(TextBlockIndex(view)) == blocks_of(TextBlockIndex(sample_pdf))


@pytest.mark.parametrize(
    "source",
    [
        [256],
        [-1],
        [1, 2, "3"],
        [1.0],
        array.array("b", [-1]),
        {1: 2},
        {1, 2},
        12,
        None,
        object(),
        memoryview(b"ab").cast("B", (1, 2)),  # two dimensions
    ],
)
def test_unusable_sources_are_refused(source):
    with pytest.raises(TypeError) as error:
        TextBlockIndex(source)
    assert str(error.value) == "TextBlockIndex expects bytes-like object or str path"


def test_wider_integer_buffers_follow_the_item_rule():
    # Items that fit in a byte are accepted whatever the buffer's item size:
    # the two bytes "%P" are read, and are not a PDF.
    with pytest.raises(NotPdfError):
        TextBlockIndex(array.array("H", [37, 80]))
    with pytest.raises(TypeError):
        TextBlockIndex(array.array("H", [300]))


def test_fspath_results_and_errors():
    with pytest.raises(TypeError) as error:
        TextBlockIndex(FsPath(b"/tmp/x.pdf"))
    assert str(error.value) == "TextBlockIndex expects __fspath__ to return str path"
    with pytest.raises(KeyError):
        TextBlockIndex(FsPath(KeyError("raised by __fspath__")))

    class LookupFails:
        def __getattr__(self, name):
            raise ZeroDivisionError(name)

    with pytest.raises(ZeroDivisionError):
        TextBlockIndex(LookupFails())

    class NoAttribute:
        def __getattr__(self, name):
            raise AttributeError(name)

    with pytest.raises(TypeError) as error:
        TextBlockIndex(NoAttribute())
    assert str(error.value) == "TextBlockIndex expects bytes-like object or str path"


def test_from_path_accepts_str_and_path_like(pdf_file, sample_pdf):
    expected = blocks_of(TextBlockIndex(sample_pdf))
    for path in (str(pdf_file), pdf_file, FsPath(str(pdf_file))):
        index = TextBlockIndex.from_path(path)
        assert type(index) is TextBlockIndex and blocks_of(index) == expected
    for bad in (sample_pdf, 12, None, FsPath(b"/tmp/x.pdf")):
        with pytest.raises(TypeError) as error:
            TextBlockIndex.from_path(bad)
        assert "path" in str(error.value)


@pytest.mark.parametrize("open_", [TextBlockIndex, TextBlockIndex.from_path])
def test_a_str_holding_pdf_data_asks_for_bytes(sample_pdf, open_):
    with pytest.raises(TypeError) as error:
        open_(sample_pdf.decode("latin-1"))
    assert "pass the document as bytes" in str(error.value)


@pytest.mark.parametrize("open_", [TextBlockIndex, TextBlockIndex.from_path])
def test_read_failures_raise_oserror(tmp_path, open_):
    missing = str(tmp_path / "missing.pdf")
    with pytest.raises(OSError) as error:
        open_(missing)
    assert str(error.value) == f"failed to read {missing}: No such file or directory (os error 2)"
    with pytest.raises(OSError) as error:
        open_(str(tmp_path))
    assert str(error.value) == f"failed to read {tmp_path}: Is a directory (os error 21)"


def test_path_with_undecodable_bytes(tmp_path, sample_pdf):
    name = os.fsdecode(b"caf\xe9.pdf")  # not UTF-8: decoded with surrogate escapes
    path = tmp_path / name
    try:
        path.write_bytes(sample_pdf)
    except (OSError, UnicodeError):
        pytest.skip("the file system refuses such names")
    assert blocks_of(TextBlockIndex(path)) == blocks_of(TextBlockIndex(sample_pdf))
    with pytest.raises(OSError) as error:
        TextBlockIndex(str(tmp_path / os.fsdecode(b"gone\xff.pdf")))
    assert str(error.value).startswith("failed to read ")


@pytest.mark.parametrize(
    "password",
    [None, "", "secret", "pässword", b"", b"secret", bytearray(b"x"), memoryview(b"x"),
     [115, 101], array.array("B", b"pw")],
)
def test_accepted_password_types(password, sample_pdf):
    # An unencrypted document ignores the password.
    expected = blocks_of(TextBlockIndex(sample_pdf))
    assert blocks_of(TextBlockIndex(sample_pdf, password)) == expected
    assert blocks_of(TextBlockIndex(sample_pdf, password=password)) == expected


@pytest.mark.parametrize("password", [1, 1.5, object(), [256], "\ud800", {"a": 1}])
def test_refused_password_types(password):
    with pytest.raises(TypeError) as error:
        TextBlockIndex(b"", password)
    assert str(error.value) == "password must be str, bytes-like, or None"


@pytest.mark.parametrize("text", ["on", "off", "auto", "ON", "  Auto\n", "\u3000oFf\u2003",
                                  "\t\r\nauto\x0b"])
def test_accepted_concurrency(text, sample_pdf):
    assert blocks_of(TextBlockIndex(sample_pdf, concurrency=text)) == blocks_of(
        TextBlockIndex(sample_pdf))


@pytest.mark.parametrize("text", ["", " ", "o n", "onn", "yes", "\uff4f\uff4e", "ON\u200b",
                                  "AUTO\x00"])
def test_refused_concurrency(text):
    with pytest.raises(ValueError) as error:
        TextBlockIndex(b"", concurrency=text)
    assert str(error.value) == "concurrency must be one of: 'on', 'off', 'auto'"


def test_argument_binding_errors_name_the_argument(pdf_file):
    for call, name in [
        (lambda: TextBlockIndex(b"", concurrency=1), "concurrency"),
        (lambda: TextBlockIndex(b"", None, b"on"), "concurrency"),
        (lambda: TextBlockIndex(), "obj"),
        (lambda: TextBlockIndex(b"", colour="red"), "colour"),
        (lambda: TextBlockIndex(b"", None, "on", 4), "TextBlockIndex"),
        (lambda: TextBlockIndex(b"", obj=b""), "obj"),
        (lambda: TextBlockIndex.from_path(str(pdf_file), concurrency=None), "concurrency"),
    ]:
        with pytest.raises(TypeError) as error:
            call()
        assert name in str(error.value)


def test_checks_run_in_order():
    # password first, then concurrency, then the source
    with pytest.raises(TypeError, match="password"):
        TextBlockIndex(12, password=3, concurrency="bad")
    with pytest.raises(ValueError, match="concurrency"):
        TextBlockIndex(12, password="ok", concurrency="bad")
    with pytest.raises(ValueError, match="concurrency"):
        TextBlockIndex.from_path("/missing.pdf", concurrency="bad")
    with pytest.raises(TypeError, match="password"):
        TextBlockIndex.from_path("/missing.pdf", password=3, concurrency="bad")


PNG_HEADER = b"\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR" + bytes(64)


@pytest.mark.parametrize("data", [b"", b"not a pdf at all", b"%PDF-1.7\n1 0 obj << /Type",
                                  PNG_HEADER])
def test_input_without_pages_is_not_a_pdf(data, tmp_path):
    path = tmp_path / "input.pdf"
    path.write_bytes(data)
    for open_ in (lambda: TextBlockIndex(data), lambda: TextBlockIndex.from_path(path),
                  lambda: TextBlockIndex.open(bytearray(data))):
        with pytest.raises(NotPdfError) as error:
            open_()
        assert str(error.value) == "no page found: not a PDF, or damaged beyond repair"
        assert isinstance(error.value, ValueError) and isinstance(error.value, PdfError)


def test_a_truncated_pdf_is_not_a_pdf_but_a_headerless_one_opens(sample_pdf):
    with pytest.raises(NotPdfError):
        TextBlockIndex(sample_pdf[:sample_pdf.index(b"obj") - 4])
    # Damaged but with its page: no header, no cross-reference table.
    headerless = sample_pdf[sample_pdf.index(b"1 0 obj"):sample_pdf.index(b"xref")]
    assert blocks_of(TextBlockIndex(headerless)) == blocks_of(TextBlockIndex(sample_pdf))


def test_diagnostics_of_a_plain_document(sample_pdf):
    index = TextBlockIndex(sample_pdf)
    assert isinstance(index.diagnostics, DocumentDiagnostics)
    assert index.diagnostics is not index.diagnostics
    assert index.diagnostics.large_image_pages == []
    assert not index.diagnostics.large_image_presence


def test_error_classes():
    for cls, builtin in [(PasswordError, ValueError), (NotPdfError, ValueError),
                         (UnsupportedEncryptionError, RuntimeError)]:
        assert issubclass(cls, PdfError) and issubclass(cls, builtin)
        assert cls.__module__ == "tressa" and getattr(tressa, cls.__name__) is cls
        # Ray and multiprocessing carry exceptions pickled.
        copy = pickle.loads(pickle.dumps(cls("a password is required")))
        assert type(copy) is cls and str(copy) == "a password is required"
    assert issubclass(PdfError, Exception) and not issubclass(PdfError, ValueError)


def test_class_shape(sample_pdf):
    assert TextBlockIndex.__text_signature__ == '(obj, password=None, concurrency="on")'
    assert TextBlockIndex.from_path.__self__ is TextBlockIndex  # a class method
    with pytest.raises(TypeError):
        type("Derived", (TextBlockIndex,), {})
    index = TextBlockIndex(sample_pdf)
    with pytest.raises(AttributeError):
        index.extra = 1
    with pytest.raises(TypeError):
        weakref.ref(index)
    assert not hasattr(index, "__dict__")


ENCRYPTIONS = ["rc4-40", "rc4-128", "aes-128", "aes-256", "aes-256-r5"]


@needs_qpdf
@pytest.mark.parametrize("method", ENCRYPTIONS)
def test_encrypted_documents_need_their_password(method, sample_pdf):
    encrypted = pdfgen.encrypt_pdf(sample_pdf, "user", "owner", method)
    expected = blocks_of(TextBlockIndex(sample_pdf))
    for password in ("user", "owner", b"user", bytearray(b"owner")):
        assert blocks_of(TextBlockIndex(encrypted, password)) == expected
    with pytest.raises(PasswordError) as error:
        TextBlockIndex(encrypted)
    assert str(error.value) == "a password is required"
    for password in ("", "wrong", "USER"):
        with pytest.raises(PasswordError) as error:
            TextBlockIndex(encrypted, password)
        assert str(error.value) == "invalid password for encrypted PDF"
        assert isinstance(error.value, ValueError)  # code written before PasswordError


@needs_qpdf
@pytest.mark.parametrize("method", ["aes-128", "aes-256"])
def test_empty_user_password_opens_without_a_password(method, sample_pdf):
    encrypted = pdfgen.encrypt_pdf(sample_pdf, "", "owner", method)
    expected = blocks_of(TextBlockIndex(sample_pdf))
    assert blocks_of(TextBlockIndex(encrypted)) == expected
    assert blocks_of(TextBlockIndex(encrypted, "owner")) == expected


@needs_qpdf
def test_aes256_password_is_utf8_of_the_str(sample_pdf):
    encrypted = pdfgen.encrypt_pdf(sample_pdf, "m\u00fcnchen", "owner", "aes-256")
    expected = blocks_of(TextBlockIndex(sample_pdf))
    assert blocks_of(TextBlockIndex(encrypted, "m\u00fcnchen")) == expected
    assert blocks_of(TextBlockIndex(encrypted, "m\u00fcnchen".encode())) == expected
    with pytest.raises(ValueError, match="^invalid password for encrypted PDF$"):
        TextBlockIndex(encrypted, "m\u00fcnchen".encode("latin-1"))


@needs_qpdf
def test_unsupported_encryption_is_a_runtime_error(sample_pdf):
    encrypted = pdfgen.encrypt_pdf(sample_pdf, "user", "owner", "aes-256")
    # Another security handler, under a name of the same length.
    encrypted = encrypted.replace(b"/Filter /Standard", b"/Filter /Handler1")
    with pytest.raises(UnsupportedEncryptionError) as error:
        TextBlockIndex(encrypted, "user")
    assert str(error.value) == "unsupported PDF encryption: security handler Handler1"
    assert isinstance(error.value, RuntimeError)


def run_in_thread(function):
    outcome = {}

    def target():
        try:
            outcome["value"] = function()
        except BaseException as error:  # noqa: BLE001 - reported to the caller
            outcome["error"] = error

    thread = threading.Thread(target=target)
    thread.start()
    thread.join()
    return outcome


def test_an_index_is_bound_to_its_thread():
    index = TextBlockIndex(BLANK_PDF)
    r = Rectangle(0, 0, 1, 1)
    members = [
        repr,
        lambda i: i.search(r, 0.5),
        lambda i: i.search_regex("x"),
        lambda i: i.has_regex("x"),
        lambda i: i.matches("x"),
        lambda i: i.scoped(r),
        lambda i: i.split("x"),
        lambda i: i.text,
        lambda i: i.text_blocks,
        lambda i: i.doc_rect,
        lambda i: i.page_rects,
        lambda i: i.diagnostics,
        lambda i: i.to_arrow(),
    ]
    for member in members:
        outcome = run_in_thread(lambda: member(index))
        assert isinstance(outcome.get("error"), RuntimeError)
        message = str(outcome["error"])
        assert message.startswith("TextBlockIndex is bound to the thread that created it and "
                                  "cannot be used from another thread: ")
        assert "create the index in the thread that uses it, or pickle it" in message
        member(index)  # still fine on the creating thread
    # Pickling is not a use: any thread may pickle an index.
    assert repr(pickle.loads(run_in_thread(lambda: pickle.dumps(index))["value"])) == repr(index)
    # An index made on another thread belongs to that thread.
    made = run_in_thread(lambda: TextBlockIndex(BLANK_PDF))["value"]
    with pytest.raises(RuntimeError, match="^TextBlockIndex is bound to the thread"):
        repr(made)


def test_an_index_released_on_another_thread_is_freed_quietly(monkeypatch, sample_pdf):
    unraisable = []
    monkeypatch.setattr(sys, "unraisablehook", unraisable.append)
    holder = [TextBlockIndex(sample_pdf)]
    holder[0].text_blocks  # fill the block object cache
    run_in_thread(holder.clear)
    gc.collect()
    assert unraisable == []


@needs_text
def test_concurrency_modes_give_identical_results():
    pages = [pdfgen.Page([pdfgen.Text(72, 720 - 20 * k, f"page {p} line {k}") for k in range(5)])
             for p in range(6)]
    pdf = pdfgen.build_pdf(pages)
    results = [blocks_of(TextBlockIndex(pdf, concurrency=mode)) for mode in ("on", "off", "auto")]
    assert results[0] == results[1] == results[2]
    assert len({b[1] for b in results[0]}) == 6
