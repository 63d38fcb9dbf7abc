#!/usr/bin/env python3
"""Writes the files generated from the Python API table (tools/py_api_table.py):

  - src/py/api_signatures.h: for each callable of the module, the text
    signature line that starts its docstring (a macro, for docstrings.cc),
    the parameter list its C++ registration binds arguments with (names,
    defaults, how many are required and positional), and, for the members
    nanobind registers, their nb::sig strings;
  - src/py/tressa/__init__.pyi: the type stubs.

Members written in Python (the table's `python=True`) have stubs but no part
in the header.

Usage: python3 tools/gen_py_api.py [--check]

--check regenerates in memory and exits with status 1, naming each stale
file, when a checked-in output differs from what the table gives.
"""

from __future__ import annotations

import argparse
import ast
import keyword
import re
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import py_api_table as api  # noqa: E402

ROOT = Path(__file__).resolve().parents[1]
HEADER = ROOT / "src" / "py" / "api_signatures.h"
STUBS = ROOT / "src" / "py" / "tressa" / "__init__.pyi"

MAX_PARAMETERS = 8  # kMaxParameters in call_binding.h
STUB_WIDTH = 100


class TableError(Exception):
    """A table entry that cannot be generated."""


# -- Signatures ---------------------------------------------------------------


def default_value(param: api.Param) -> object:
    """The default as a Python value."""
    assert param.default is not None
    try:
        value = ast.literal_eval(param.default)
    except (ValueError, SyntaxError) as error:
        raise TableError(f"default of {param.name!r} is not a literal: {param.default}") from error
    if value is not None and not isinstance(value, (bool, int, float, str)):
        raise TableError(f"default of {param.name!r} is of no supported kind: {param.default}")
    return value


def check_params(owner: str, params: tuple[api.Param, ...]) -> None:
    if len(params) > MAX_PARAMETERS:
        raise TableError(f"{owner}: more than {MAX_PARAMETERS} parameters")
    names = [p.name for p in params]
    if len(set(names)) != len(names):
        raise TableError(f"{owner}: a parameter name is repeated")
    seen_default = False
    seen_keyword_only = False
    for p in params:
        if not p.name.isidentifier() or keyword.iskeyword(p.name):
            raise TableError(f"{owner}: {p.name!r} is not a parameter name")
        if p.default is not None:
            default_value(p)
        if p.keyword_only:
            seen_keyword_only = True
        elif seen_keyword_only:
            raise TableError(f"{owner}: {p.name!r} follows a keyword-only parameter")
        if p.default is None and seen_default:
            raise TableError(f"{owner}: required {p.name!r} follows a parameter with a default")
        seen_default = seen_default or p.default is not None


def counts(params: tuple[api.Param, ...]) -> tuple[int, int]:
    """(how many are required, how many can be given by position)."""
    required = sum(1 for p in params if p.default is None)
    positional = sum(1 for p in params if not p.keyword_only)
    return required, positional


def parameter_list(params: tuple[api.Param, ...], first: str | None) -> list[str]:
    """The parameters as a text signature writes them, "*" before the keyword-only ones."""
    out = [first] if first else []
    star = False
    for p in params:
        if p.keyword_only and not star:
            out.append("*")
            star = True
        out.append(p.name if p.default is None else f"{p.name}={p.default}")
    return out


def text_signature(member: api.Init | api.Method) -> str:
    """What CPython reads as __text_signature__: "(...)" after the name."""
    if isinstance(member, api.Init):
        return "(" + ", ".join(parameter_list(member.params, None)) + ")"
    first = "$cls" if member.classmethod else "$self"
    return "(" + ", ".join(parameter_list(member.params, first)) + ")"


def signature_line(cls: api.Class | None, member: api.Init | api.Method) -> str:
    """The first line of the docstring: the name and the text signature (`cls`
    is None for the methods every class shares)."""
    if isinstance(member, api.Init):
        assert cls is not None
        return cls.name + text_signature(member)
    return member.name + text_signature(member)


def typed_parameter(p: api.Param) -> str:
    return f"{p.name}: {p.type}" if p.default is None else f"{p.name}: {p.type} = {p.default}"


def typed_parameters(params: tuple[api.Param, ...], first: str) -> list[str]:
    out = [first]
    star = False
    for p in params:
        if p.keyword_only and not star:
            out.append("*")
            star = True
        out.append(typed_parameter(p))
    return out


def nb_signature(member: api.Property | api.Special) -> str:
    """The nb::sig of a member nanobind registers."""
    if isinstance(member, api.Property):
        return f"def {member.name}(self) -> {member.type}"
    params = ", ".join(typed_parameters(member.params, "self"))
    return f"def {member.name}({params}) -> {member.returns}"


def is_pickle_method(member: api.Member) -> bool:
    return member in api.PICKLE_METHODS


def is_python(cls: api.Class, member: api.Member) -> bool:
    """Whether `member` is written in Python (so the native core registers nothing)."""
    return cls.python or (isinstance(member, api.Method) and member.python)


def check_table() -> None:
    names = [c.name for c in api.CLASSES] + [e.name for e in api.ERRORS]
    if len(set(names)) != len(names):
        raise TableError("a class is listed twice")
    builtin = {"Exception", "ValueError", "RuntimeError"}
    seen_errors: set[str] = set()
    for error in api.ERRORS:
        if not error.bases or not set(error.bases) <= builtin | seen_errors:
            raise TableError(f"{error.name}: a base is neither a builtin nor listed before it")
        if len(error.bases) > 2:
            raise TableError(f"{error.name}: more than two bases")
        seen_errors.add(error.name)
    for cls in api.CLASSES:
        seen: set[str] = set()
        for member in cls.members:
            name = "__init__" if isinstance(member, api.Init) else member.name
            if name in seen:
                raise TableError(f"{cls.name}.{name} is listed twice")
            seen.add(name)
            if isinstance(member, (api.Init, api.Method, api.Special)):
                check_params(f"{cls.name}.{name}", member.params)
            if isinstance(member, api.Method) and member.classmethod and not member.params:
                raise TableError(f"{cls.name}.{name}: a class method without parameters")
            if cls.python and isinstance(member, api.Special) and member.nanobind:
                raise TableError(f"{cls.name}.{name}: nanobind registers nothing of a Python "
                                 f"class")
            if cls.python and isinstance(member, api.Init):
                raise TableError(f"{cls.name}: a Python class's constructor is not generated")
        if cls.bases and not cls.python:
            raise TableError(f"{cls.name}: only a Python class names base classes")


# -- The C++ header -----------------------------------------------------------


def camel(name: str) -> str:
    return "".join(part[:1].upper() + part[1:] for part in name.strip("_").split("_"))


def upper_snake(name: str) -> str:
    return re.sub(r"(?<=[a-z0-9])(?=[A-Z])", "_", name).upper()


def cpp_string(text: str) -> str:
    escaped = text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n")
    return f'"{escaped}"'


def cpp_default(p: api.Param) -> str:
    if p.default is None:
        return "RequiredParameter{}"
    value = default_value(p)
    if value is None:
        return "NoneDefault{}"
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, int):
        return f"int64_t{{{value}}}"
    if isinstance(value, float):
        text = repr(value)
        if not re.fullmatch(r"-?\d+\.\d+", text):
            raise TableError(f"default of {p.name!r} has no plain decimal form: {text}")
        return text
    assert isinstance(value, str)
    return f"static_cast<const char*>({cpp_string(value)})"


# What follows a text signature in a docstring.
DOC_SEPARATOR = "\n--\n\n"

# The C++ names of the methods every class shares.
SHARED_NAMES = {"__reduce__": "Reduce", "__setstate__": "SetState"}


def macro_name(cls: api.Class | None, member: api.Init | api.Method) -> str:
    if isinstance(member, api.Method) and cls is None:
        return "TRESSA_SIG_" + upper_snake(SHARED_NAMES[member.name])
    assert cls is not None
    if isinstance(member, api.Init):
        return "TRESSA_SIG_" + upper_snake(cls.name)
    return f"TRESSA_SIG_{upper_snake(cls.name)}_{member.name.strip('_').upper()}"


def constant_name(cls: api.Class | None, member: api.Member) -> str:
    if isinstance(member, api.Method) and cls is None:
        return "k" + SHARED_NAMES[member.name]
    assert cls is not None
    if isinstance(member, api.Init):
        return "k" + cls.name
    suffix = "Sig" if isinstance(member, (api.Property, api.Special)) else ""
    return f"k{cls.name}{camel(member.name)}{suffix}"


def parameters_block(constant: str, function: str, params: tuple[api.Param, ...],
                     comment: str) -> list[str]:
    required, positional = counts(params)
    names = ", ".join(cpp_string(p.name) for p in params)
    defaults = ", ".join(cpp_default(p) for p in params)
    return [
        f"// {comment}",
        f"inline constexpr const char* {constant}Names[] = {{{names}}};",
        f"inline constexpr ParameterDefault {constant}Defaults[] = {{{defaults}}};",
        f"inline constexpr Parameters {constant}{{{cpp_string(function)}, {constant}Names, "
        f"{constant}Defaults, {required}, {positional}}};",
    ]


def render_header() -> str:
    macros: list[str] = []
    constants: list[str] = []
    shared = [(None, m) for m in api.PICKLE_METHODS]
    entries = [(cls, m) for cls in api.CLASSES for m in cls.members
               if not is_pickle_method(m) and not is_python(cls, m)]
    for cls, member in shared + entries:
        if isinstance(member, (api.Init, api.Method)):
            line = signature_line(cls, member)
            macros.append(f"#define {macro_name(cls, member)} {cpp_string(line + DOC_SEPARATOR)}")
            if member.params:
                function = line[:line.index("(")]  # the name in messages
                constants += parameters_block(constant_name(cls, member), function,
                                              member.params, line) + [""]
        elif isinstance(member, api.Property) or (isinstance(member, api.Special)
                                                  and member.nanobind):
            assert cls is not None
            constants.append(f"// {cls.name}.{member.name}")
            constants.append(f"inline constexpr char {constant_name(cls, member)}[] = "
                             f"{cpp_string(nb_signature(member))};")
            constants.append("")
    class_names = ", ".join(cpp_string(cls.name) for cls in api.CLASSES if not cls.python)
    constants += ["// The native classes in the order of the module's __all__.",
                  f"inline constexpr const char* kClassNames[] = {{{class_names}}};", ""]
    constants += ["// The exceptions, bases first: name, up to two bases (a builtin exception or",
                  "// one listed before), docstring.",
                  "struct ErrorClass {",
                  "  const char* name;",
                  "  const char* bases[2];",
                  "  const char* doc;",
                  "};",
                  "inline constexpr ErrorClass kErrors[] = {"]
    for error in api.ERRORS:
        bases = ", ".join([cpp_string(b) for b in error.bases]
                          + ["nullptr"] * (2 - len(error.bases)))
        constants.append(f"    {{{cpp_string(error.name)}, {{{bases}}}, {cpp_string(error.doc)}}},")
    constants += ["};", ""]
    out = [
        "// Generated by tools/gen_py_api.py from tools/py_api_table.py. Do not edit by",
        "// hand: edit the table and run `python3 tools/gen_py_api.py`.",
        "//",
        "// The signatures of the Python API: for each callable the lines that start",
        "// its docstring (its text signature, which CPython turns into",
        '// __text_signature__, and "--"), the parameter list that binds its',
        "// arguments, and the nb::sig strings of the members nanobind registers.",
        "#ifndef TRESSA_PY_API_SIGNATURES_H_",
        "#define TRESSA_PY_API_SIGNATURES_H_",
        "",
        "#include <cstdint>",
        "",
        '#include "py/call_binding.h"',
        "",
        "// clang-format off",
        "",
        *macros,
        "",
        "namespace tressa::py::api {",
        "",
        *constants,
        "}  // namespace tressa::py::api",
        "",
        "// clang-format on",
        "",
        "#endif  // TRESSA_PY_API_SIGNATURES_H_",
        "",
    ]
    return "\n".join(out)


# -- The type stubs -----------------------------------------------------------


def docstring(text: str, indent: str) -> list[str]:
    if '"""' in text:
        raise TableError(f'a docstring holds """: {text[:40]}')
    lines = text.replace("\\", "\\\\").split("\n")
    if len(lines) == 1:
        return [f'{indent}"""{lines[0]}"""']
    body = [f"{indent}{line}" if line else "" for line in lines[1:]]
    return [f'{indent}"""{lines[0]}', *body, f'{indent}"""']


def definition(name: str, parts: list[str], returns: str, has_doc: bool) -> list[str]:
    """A def line, wrapped as black wraps it when it is too long."""
    tail = ":" if has_doc else ": ..."
    one_line = f"    def {name}({', '.join(parts)}) -> {returns}{tail}"
    if len(one_line) <= STUB_WIDTH:
        return [one_line]
    inner = f"        {', '.join(parts)}"
    if len(inner) <= STUB_WIDTH:
        return [f"    def {name}(", inner, f"    ) -> {returns}{tail}"]
    return [f"    def {name}(", *(f"        {p}," for p in parts), f"    ) -> {returns}{tail}"]


def stub_member(cls: api.Class, member: api.Member) -> list[str]:
    if isinstance(member, api.Init):
        return definition("__init__", typed_parameters(member.params, "self"), "None", False)
    if isinstance(member, api.Property):
        lines = ["    @property",
                 *definition(member.name, ["self"], member.type, bool(member.doc))]
        return lines + (docstring(member.doc, " " * 8) if member.doc else [])
    if isinstance(member, api.Special):
        return definition(member.name, typed_parameters(member.params, "self"), member.returns,
                          False)
    if member.name.startswith("_"):
        return []  # the pickle protocol
    first = "cls" if member.classmethod else "self"
    lines = ["    @classmethod"] if member.classmethod else []
    lines += definition(member.name, typed_parameters(member.params, first), member.returns,
                        bool(member.doc))
    return lines + (docstring(member.doc, " " * 8) if member.doc else [])


def render_stubs() -> str:
    out = [*docstring(api.STUB_MODULE_DOC, ""), "",
           "# Generated by tools/gen_py_api.py from tools/py_api_table.py; do not edit by hand.",
           "", *api.STUB_IMPORTS, "", "__all__ = ["]
    out += [f'    "{cls.name}",' for cls in api.CLASSES]
    out += [f'    "{error.name}",' for error in api.ERRORS]
    out += ["]", "", "__version__: str"]
    for cls in api.CLASSES:
        out.append("")
        if cls.final:
            out.append("@final")
        out.append(f"class {cls.name}({', '.join(cls.bases)}):" if cls.bases else
                   f"class {cls.name}:")
        out += docstring(cls.doc, "    ")
        out.append("")
        for member in cls.members:
            out += stub_member(cls, member)
        if not cls.hashable:
            out.append("    __hash__: None  # type: ignore[assignment]")
    for error in api.ERRORS:
        out += ["", f"class {error.name}({', '.join(error.bases)}):"]
        out += docstring(error.doc, "    ")
    return "\n".join(out) + "\n"


# -- Main ---------------------------------------------------------------------


def outputs() -> dict[Path, str]:
    check_table()
    return {HEADER: render_header(), STUBS: render_stubs()}


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true",
                        help="exit 1 naming each checked-in output that differs from the table's")
    args = parser.parse_args()
    try:
        generated = outputs()
    except TableError as error:
        print(f"{Path(__file__).name}: {error}", file=sys.stderr)
        return 2
    stale = [path for path, text in generated.items()
             if not path.exists() or path.read_text(encoding="utf-8") != text]
    if args.check:
        for path in stale:
            print(f"stale: {path.relative_to(ROOT)} (run python3 tools/gen_py_api.py)",
                  file=sys.stderr)
        return 1 if stale else 0
    for path in stale:
        path.write_text(generated[path], encoding="utf-8")
        print(f"wrote {path.relative_to(ROOT)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
