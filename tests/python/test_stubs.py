"""The type stubs describe the module as it is."""

import ast
import builtins
import os
import site
from pathlib import Path

import pytest

import tressa

STUB = Path(__file__).resolve().parents[2] / "src" / "py" / "tressa" / "__init__.pyi"


def stub_classes():
    tree = ast.parse(STUB.read_text())
    classes = {}
    for node in tree.body:
        if isinstance(node, ast.ClassDef):
            # The members of the base classes (builtin, or the module's own) are
            # not listed again.
            names = {n for base in node.bases
                     for n in dir(getattr(builtins, base.id, None) or getattr(tressa, base.id))}
            for item in node.body:
                if isinstance(item, (ast.FunctionDef, ast.AsyncFunctionDef)):
                    names.add(item.name)
                elif isinstance(item, ast.AnnAssign) and isinstance(item.target, ast.Name):
                    names.add(item.target.id)
            classes[node.name] = {n for n in names if not n.startswith("_")}
    return classes


def test_stub_lists_every_public_member():
    classes = stub_classes()
    assert list(classes) == tressa.__all__
    for name, members in classes.items():
        live = getattr(tressa, name)
        if issubclass(live, BaseException):  # its members are those of Exception
            assert members - set(dir(BaseException)) == set(), name
            continue
        runtime = {n for n in dir(live) if not n.startswith("_")}
        assert members == runtime, name


USAGE = '''
import pathlib
import tressa
from tressa import DocumentDiagnostics, Point, Rectangle, TextBlock, TextBlockIndex, TextChar
from tressa import TextMatch

index = TextBlockIndex(b"%PDF-1.4", password="x", concurrency="off")
again: TextBlockIndex = TextBlockIndex.from_path(pathlib.Path("a.pdf"))
blocks: list[TextBlock] = index.search(Rectangle(0, 0, 10, 10), 0.5) + index.search_regex("a")
chars: list[TextChar] = blocks[0].chars
scoped: TextBlockIndex = index.scoped(index.doc_rect, merge_threshold=2.0, normalize=True)
corner: Point = index.page_rects[0].corner("left", "top")
diagnostics: DocumentDiagnostics = index.diagnostics
version: str = tressa.__version__
found: bool = index.has_regex(r"\\bword\\b")
exact: list[TextMatch] = index.matches(r"(?P<n>\\d+)", case_sensitive=True)
group: str | None = exact[0].group("n") or exact[0].group(1)
groups: tuple[str | None, ...] = exact[0].groups()
where: tuple[int, int, int] = (exact[0].start, exact[0].end, exact[0].page_index)
boxes: list[Rectangle] = exact[0].rects
touched: list[TextBlock] = exact[0].blocks
matched: list[TextChar] = exact[0].chars
opened: TextBlockIndex = TextBlockIndex.open(pathlib.Path("a.pdf"), ocr_layer=True)
page_text: str = index.page_text(0)
page_blocks: list[TextBlock] = index.page_blocks(0)
page, local = index.to_page_space(index.doc_rect)
back: Rectangle = index.to_document_space(page + 1, local)
rows: int = index.to_arrow(chars=True).num_rows + len(index.to_pandas())
font: str | None = blocks[0].font_name or chars[0].font_name
size: float | None = blocks[0].font_size or chars[0].font_size
color: tuple[float, float, float] | None = blocks[0].color or chars[0].color
styled: bool = blocks[0].bold or chars[0].italic
rect = Rectangle(0, 0, 10, 10)
edges: tuple[float, float, float, float] = rect.as_tuple()
top, left, bottom, right = rect
sizes: list[float] = [rect.width, rect.height, rect.area, *rect]
seen: dict[Rectangle, int] = {rect: hash(rect)}
on_pages = index.to_arrow(coordinates="page"), index.to_pandas(True, coordinates="document")
drawing: tressa.PageDrawing = index.draw(0, highlight=[exact, [blocks[0], rect]], show_chars=True,
                                         source=pathlib.Path("a.pdf"), background="render")
svg: str = drawing + drawing.svg + drawing._repr_svg_()
drawing.save(pathlib.Path("page.svg"))
drawn: tuple[int, float, float] = (drawing.page_index, drawing.width, drawing.height)
'''

MISUSE = '''
from tressa import Rectangle, TextBlockIndex

TextBlockIndex(b"").search((0, 0, 1, 1), 0.5)
Rectangle(0, 0, 1, 1).with_margin(1.0)
TextBlockIndex(b"").matches("x")[0].group(1.5)
TextBlockIndex.open(b"", None)
TextBlockIndex(b"").page_text("0")
size: float = TextBlockIndex(b"").text_blocks[0].font_size
Rectangle(0, 0, 1, 1).top = 2.0
TextBlockIndex(b"").to_arrow(coordinates="pages")
TextBlockIndex(b"").draw(0, background="png")
TextBlockIndex(b"").draw(0, highlight=[1.5])
'''


def run_mypy(tmp_path, source, *targets):
    """mypy --strict over `source` (or, when it is None, over `targets`)."""
    api = pytest.importorskip("mypy.api")
    if source is not None:
        path = tmp_path / "use.py"
        path.write_text(source)
        targets = (str(path),)
    package_root = str(Path(tressa.__file__).resolve().parents[1])
    env_path = os.environ.get("MYPYPATH")
    # An installed package is found by mypy itself; a build tree is named.
    if package_root not in site.getsitepackages():
        os.environ["MYPYPATH"] = package_root
    try:
        out, err, status = api.run(["--strict", "--no-incremental", *targets])
    finally:
        if env_path is None:
            os.environ.pop("MYPYPATH", None)
        else:
            os.environ["MYPYPATH"] = env_path
    return out + err, status


def test_stubs_type_check_strictly(tmp_path):
    out, status = run_mypy(tmp_path, USAGE)
    assert status == 0, out
    out, status = run_mypy(tmp_path, MISUSE)
    assert status == 1 and out.count("error:") == 10, out


def test_package_modules_type_check_strictly(tmp_path):
    config = Path(__file__).resolve().parents[2] / "pyproject.toml"
    out, status = run_mypy(tmp_path, None, "--config-file", str(config), "-p", "tressa")
    assert status == 0, out
