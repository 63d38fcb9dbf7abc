"""The type stubs describe the module as it is."""

import ast
from pathlib import Path

import tressa

STUB = Path(__file__).resolve().parents[2] / "src" / "py" / "tressa.pyi"


def stub_classes():
    tree = ast.parse(STUB.read_text())
    classes = {}
    for node in tree.body:
        if isinstance(node, ast.ClassDef):
            names = set()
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
        runtime = {n for n in dir(getattr(tressa, name)) if not n.startswith("_")}
        assert members == runtime, name
