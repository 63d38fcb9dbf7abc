"""Text signatures, docstrings and argument binding of every public callable, checked
against the API table (tools/py_api_table.py) that the bindings and stubs are generated from."""

import builtins
import inspect
import pydoc
import sys
from pathlib import Path

import pytest

import pdfgen
from conftest import BLANK_PDF
import tressa
from tressa import (
    DocumentDiagnostics,
    Point,
    Rectangle,
    TextBlock,
    TextBlockIndex,
    TextChar,
    TextMatch,
)

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools"))
import gen_py_api  # noqa: E402
import py_api_table as table  # noqa: E402

R = Rectangle(0, 0, 10, 10)


def instance(cls_name):
    """An object of the class to call its methods on."""
    hello = lambda: TextBlockIndex(pdfgen.one_word_pdf("Hello"))  # noqa: E731
    return {
        "TextBlockIndex": lambda: TextBlockIndex(BLANK_PDF),
        "Rectangle": lambda: R,
        "Point": lambda: R.corner("left", "top"),
        "TextBlock": lambda: TextBlock(R, "x"),
        "TextChar": lambda: hello().text_blocks[0].chars[0],
        "DocumentDiagnostics": lambda: TextBlockIndex(BLANK_PDF).diagnostics,
        "TextMatch": lambda: hello().matches("H")[0],
        "PageDrawing": lambda: hello().draw(0),
    }[cls_name]()


def is_python(cls, member):
    """Whether the member is written in Python: its signature and messages are Python's."""
    return cls.python or getattr(member, "python", False)


def table_callables():
    """(id, table class, member, a function to get the live callable) per callable."""
    for cls in table.CLASSES:
        live_cls = getattr(tressa, cls.name)
        for member in cls.members:
            if isinstance(member, table.Init):
                yield cls.name, cls, member, lambda c=live_cls: c
            elif isinstance(member, table.Method):
                get = ((lambda c=live_cls, n=member.name: getattr(c, n)) if member.classmethod else
                       (lambda c=cls.name, n=member.name: getattr(instance(c), n)))
                yield f"{cls.name}.{member.name}", cls, member, get


CALLABLES = list(table_callables())


@pytest.mark.parametrize("cls, member, get", [c[1:] for c in CALLABLES],
                         ids=[c[0] for c in CALLABLES])
def test_text_signature_and_docstring_follow_the_table(cls, member, get):
    live = getattr(tressa, cls.name)
    if isinstance(member, table.Method):
        live = getattr(live, member.name)
    if not is_python(cls, member):
        assert live.__text_signature__ == gen_py_api.text_signature(member)
    parameters = list(inspect.signature(live).parameters.values())
    if isinstance(member, table.Method) and not member.classmethod:
        assert parameters[0].name == "self"
        parameters = parameters[1:]
    assert [p.name for p in parameters] == [p.name for p in member.params]
    for p, expected in zip(parameters, member.params):
        kind = p.KEYWORD_ONLY if expected.keyword_only else p.POSITIONAL_OR_KEYWORD
        assert p.kind == kind, p.name
        if expected.default is None:
            assert p.default is p.empty, p.name
        else:
            assert repr(p.default) == repr(gen_py_api.default_value(expected)), p.name
    if not getattr(member, "name", "").startswith("_"):
        body = inspect.getdoc(live)
        assert body and len(body.split()) >= 5, "a docstring body follows the signature line"


class Probe:
    """An argument that no parameter accepts."""


@pytest.mark.parametrize("cls, member, get", [c[1:] for c in CALLABLES],
                         ids=[c[0] for c in CALLABLES])
def test_arguments_bind_as_the_table_says(cls, member, get):
    """Catches a registration with a parameter list of its own: the names that bind by
    keyword, how many bind by position and which are required come from the table."""
    name = cls.name if isinstance(member, table.Init) else member.name
    if not member.params:
        with pytest.raises(TypeError, match="takes no arguments"):
            get()(Probe())
        return
    required, positional = gen_py_api.counts(member.params)
    # Python's own messages name the function by its qualified name and count self.
    start, too_many, missing = ((rf"\b", f"takes {positional + 1} positional",
                                 r"missing 1 required .*argument: ") if is_python(cls, member) else
                                ("^", f"takes at most {positional} positional",
                                 "missing required argument "))
    with pytest.raises(TypeError, match=rf"{start}{name}\(\) {too_many}"):
        get()(*[Probe()] * (positional + 1))
    with pytest.raises(TypeError, match=rf"{start}{name}\(\) got an unexpected keyword argument"):
        get()(not_a_parameter=Probe())
    for p in member.params:
        try:
            get()(**{p.name: Probe()})
        except TypeError as error:
            assert "unexpected keyword" not in str(error), p.name
        except (ValueError, OSError, RuntimeError):
            pass
    if required:
        first = member.params[0].name
        with pytest.raises(TypeError, match=rf"{start}{name}\(\) {missing}'{first}'"):
            get()()


@pytest.mark.parametrize("cls", table.CLASSES, ids=[c.name for c in table.CLASSES])
def test_members_follow_the_table(cls):
    live = getattr(tressa, cls.name)
    public = {m.name for m in cls.members
              if not isinstance(m, table.Init) and not m.name.startswith("_")}
    inherited = {n for base in cls.bases for n in dir(getattr(builtins, base))}
    assert {n for n in dir(live) if not n.startswith("_")} - inherited == public
    for member in cls.members:
        if isinstance(member, table.Property):
            attribute = vars(live)[member.name]
            assert isinstance(attribute, property), member.name
            if not cls.python:
                assert attribute.fget.__nb_signature__[0][0] == gen_py_api.nb_signature(member)
        elif is_python(cls, member):
            assert member.name in vars(live), member.name
        elif isinstance(member, table.Special) and member.nanobind:
            signature = vars(live)[member.name].__nb_signature__[0][0]
            assert signature == gen_py_api.nb_signature(member)
        elif isinstance(member, table.Special):
            assert member.name in vars(live), member.name
    assert (live.__hash__ is None) == (not cls.hashable)
    if cls.final:
        with pytest.raises(TypeError):
            type("Derived", (live,), {})
    else:
        type("Derived", (live,), {})


def test_generated_files_are_current():
    for path, text in gen_py_api.outputs().items():
        assert path.read_text(encoding="utf-8") == text, (
            f"{path.name} is stale: run python3 tools/gen_py_api.py")


def test_help_documents_units_coordinates_regex_and_threads():
    page = pydoc.render_doc(TextBlockIndex, renderer=pydoc.plaintext)
    page = " ".join(page.replace("|", " ").split()).lower()
    for phrase in ("points", "y grows", "stacked", "re2", "case-insensitive", "look-around",
                   "(?m)", "create the index in the thread that uses it", "fraction overlap"):
        assert phrase in page, phrase
    assert "top, left, bottom, right" in inspect.getdoc(Rectangle)
    assert inspect.getdoc(TextBlockIndex.text)


def test_module_metadata():
    assert isinstance(tressa.__version__, str) and tressa.__version__
    assert {getattr(tressa, n).__module__ for n in tressa.__all__} == {"tressa"}
    assert repr(Rectangle) == "<class 'tressa.Rectangle'>"
    assert tressa.__all__ == ([c.name for c in table.CLASSES]
                              + [e.name for e in table.ERRORS])


def test_exceptions_match_the_table():
    for error in table.ERRORS:
        live = getattr(tressa, error.name)
        assert [b.__name__ for b in live.__bases__] == list(error.bases)
        assert live.__doc__ == error.doc and tressa._core.__dict__[error.name] is live


@pytest.mark.parametrize(
    "call, words",
    [
        (lambda: R.overlaps(), ["overlaps()", "missing", "'other'"]),
        (lambda: R.overlaps(R, 0.5, 1), ["overlaps()", "at most 2 positional"]),
        (lambda: R.overlaps(R, pct=0.5, other=R), ["multiple values", "'other'"]),
        (lambda: R.overlaps(R, percent=0.5), ["unexpected keyword", "'percent'"]),
        (lambda: R.overlaps((0, 0, 1, 1)), ["'other'", "must be Rectangle", "tuple"]),
        (lambda: R.with_top("1"), ["'top'", "must be float", "str"]),
        (lambda: R.with_margin(1.0), ["with_margin()", "0 positional"]),
        (lambda: R.expand("up", ["up"], R), ["'rectangles'", "sequence of Rectangle"]),
        (lambda: R.expand([], "up", R), ["'directions'", "sequence of str"]),
        (lambda: R.corner("left", 1), ["'top_bottom'", "must be str"]),
        (lambda: Rectangle(1, 2, 3), ["Rectangle()", "'right'"]),
        (lambda: TextBlock(R, b"x"), ["'text'", "must be str"]),
        (lambda: TextBlockIndex(BLANK_PDF).scoped(R, normalize=1), ["'normalize'", "must be bool"]),
        (lambda: TextBlockIndex(BLANK_PDF).split("x", (0, 0, 1, 1)),
         ["'boundaries'", "Rectangle or None"]),
        (lambda: TextBlockIndex.from_path(), ["from_path()", "'path'"]),
        (lambda: TextBlockIndex(BLANK_PDF).matches("x", case_sensitive=1),
         ["'case_sensitive'", "must be bool"]),
        (lambda: TextBlockIndex(BLANK_PDF).page_text("0"), ["'page_index'", "must be int"]),
        (lambda: TextBlockIndex.open(b"", ocr_layer=1), ["'ocr_layer'", "must be bool"]),
        (lambda: TextBlockIndex.open(b"", None), ["open()", "at most 1 positional"]),
        (lambda: TextBlockIndex(BLANK_PDF).to_arrow(chars=1), ["'chars'", "must be bool"]),
        (lambda: TextBlockIndex(BLANK_PDF).page_blocks(True), ["'page_index'", "must be int"]),
        (lambda: TextBlockIndex(BLANK_PDF).to_document_space(0, (0, 0, 1, 1)),
         ["'rect'", "must be Rectangle"]),
        (lambda: R.validate(1), ["validate()", "no arguments"]),
    ],
)
def test_binding_errors_name_the_argument(call, words):
    with pytest.raises(TypeError) as error:
        call()
    for word in words:
        assert word in str(error.value)


def test_uninitialised_and_reinitialised_instances_are_refused():
    bare = Rectangle.__new__(Rectangle)
    with pytest.raises(TypeError, match="not initialised"):
        bare.overlaps(R)
    with pytest.raises(TypeError, match="'other' must be an initialised instance"):
        R.overlaps(bare)
    with pytest.raises(TypeError, match="already initialised"):
        R.__init__(1, 2, 3, 4)
    assert R == Rectangle(0, 0, 10, 10)
    index = TextBlockIndex.__new__(TextBlockIndex)
    with pytest.raises(TypeError, match="not initialised"):
        index.search(R, 0.5)


def test_subclass_of_a_value_class_constructs_and_converts():
    class Box(Rectangle):
        pass

    box = Box(1, 2, 3, 4)
    assert type(box) is Box and box == Rectangle(1, 2, 3, 4)
    assert R.overlaps(box) and box.with_top(0) == Rectangle(0, 2, 3, 4)
