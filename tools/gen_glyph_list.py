#!/usr/bin/env python3
"""Writes src/fonts/glyph_list_tables.cc: the Adobe Glyph List, the ITC Zapf
Dingbats glyph list, and the built-in encodings of the standard Symbol and
ZapfDingbats fonts as code -> Unicode tables.

Sources (Debian packages):
  - texlive-base: texglyphlist.txt, the names TeX fonts give their glyphs
    ("square", "triangle", "negationslash"), of which only those the Adobe
    Glyph List lacks are kept, each with its first listed value. Bitmap
    (Type 3) fonts of TeX documents name their glyphs by it. Only needed to
    regenerate: the output is checked in; TEXGLYPHLIST names another copy.
  - aglfn: /usr/share/aglfn/glyphlist.txt (the full Adobe Glyph List, the
    same list fontTools ships) and /usr/share/aglfn/zapfdingbats.txt;
  - fonts-urw-base35: the AFM files of StandardSymbolsPS and D050000L, the
    metric-compatible Symbol and ZapfDingbats faces, whose "C code ; ... ;
    N name" lines give the built-in encodings. A glyph name of Symbol becomes
    Unicode through the Adobe Glyph List, one of ZapfDingbats through the Zapf
    Dingbats list (the Adobe Glyph List for names it lacks, such as "space").
    The URW Symbol face places its one private-use logo glyph ("apple",
    U+F8FF) at code 128, where Adobe's places it at 240; the table follows
    the AFM.

Each list is stored sorted by name (byte order) as one string of all names and
one row per name: where the name starts in that string, its length, how many
characters it stands for, and the character itself or, for a name of several
characters, where they start in a shared list of sequences. Every character of
both lists lies in the Basic Multilingual Plane and is no surrogate; the
script checks it.

Usage: python3 tools/gen_glyph_list.py [output.cc]
"""

import os
import pathlib
import sys

AGLFN_DIR = pathlib.Path("/usr/share/aglfn")
URW_DIR = pathlib.Path("/usr/share/fonts/type1/urw-base35")
TEX_LIST = pathlib.Path(os.environ.get(
    "TEXGLYPHLIST", "/usr/share/texlive/texmf-dist/fonts/map/glyphlist/texglyphlist.txt"))


def fail(message):
    sys.exit(f"gen_glyph_list: {message}")


def read_list(path, package="aglfn", alternatives=False):
    if not path.is_file():
        fail(f"missing {path} (install {package})")
    names = {}
    for line in path.read_text(encoding="ascii").splitlines():
        if not line or line.startswith("#"):
            continue
        name, values = line.split(";")[:2]
        if not name.isascii() or not name.isalnum():
            # A "." or "_" would never reach the lookup, which splits there.
            fail(f"{path}: name {name!r} is not made of letters and digits")
        if alternatives:
            # "Delta;2206,0394": the first reading is the list's own choice,
            # unless it is private-use ("FFsmall;F766 F766,0066 0066").
            readings = values.split(",")
            values = next((r for r in readings
                           if not any(0xE000 <= int(v, 16) <= 0xF8FF for v in r.split())),
                          readings[0])
        chars = [int(v, 16) for v in values.split()]
        if not chars or any(c > 0xFFFF or 0xD800 <= c <= 0xDFFF for c in chars):
            if alternatives:
                continue  # TeX's placeholders ("altselector;D802") are no characters
            fail(f"{path}: {name} maps to {values}")
        if name in names:
            fail(f"{path}: {name} listed twice")
        names[name] = chars
    return names


def read_afm_encoding(path):
    if not path.is_file():
        fail(f"missing {path} (install fonts-urw-base35)")
    encoding = {}
    for line in path.read_text(encoding="latin-1").splitlines():
        if not line.startswith("C "):
            continue
        fields = dict(f.strip().split(" ", 1) for f in line.split(";") if f.strip())
        code = int(fields["C"])
        if 0 <= code <= 255:
            encoding[code] = fields["N"]
    return encoding


def encoding_table(path, *lists):
    row = [0] * 256
    for code, name in read_afm_encoding(path).items():
        chars = next((lst[name] for lst in lists if name in lst), None)
        if chars is None or len(chars) != 1:
            fail(f"{path.name}: glyph {name} at code {code} has no single character")
        row[code] = chars[0]
    return row


def render_list(prefix, names, sequences):
    """The name string and the rows of one list; multi-character values go
    to `sequences`."""
    blob = []
    rows = []
    offset = 0
    for name in sorted(names, key=lambda n: n.encode("ascii")):
        chars = names[name]
        if len(chars) == 1:
            value = chars[0]
        else:
            value = len(sequences)
            sequences.extend(chars)
        if offset > 0xFFFF or len(name) > 0xFF or value > 0xFFFF:
            fail(f"{prefix}: {name} does not fit a row")
        rows.append(f"    {{{offset}, {len(name)}, {len(chars)}, 0x{value:04X}}},  // {name}")
        blob.append(name)
        offset += len(name)
    out = [f"constexpr char k{prefix}Names[] ="]
    line = ""
    for name in blob:
        piece = f'"{name}"'
        if len(line) + len(piece) > 92:
            out.append(f"    {line}")
            line = ""
        line += piece
    out.append(f"    {line};")
    out.append("")
    out.append(f"constexpr GlyphListEntry k{prefix}Entries[] = {{")
    out += rows
    out.append("};")
    out.append("")
    return out


def render_table(name, title, row):
    out = [f"// {title}: code -> Unicode, 0 for none.", f"const std::array<uint16_t, 256> {name} = {{"]
    for start in range(0, 256, 8):
        chunk = ", ".join(f"0x{v:04X}" for v in row[start:start + 8])
        out.append(f"    {chunk},  // 0x{start:02X}")
    out.append("};")
    out.append("")
    return out


def render():
    agl = read_list(AGLFN_DIR / "glyphlist.txt")
    zapf = read_list(AGLFN_DIR / "zapfdingbats.txt")
    tex = {name: chars
           for name, chars in read_list(TEX_LIST, "texlive-base", alternatives=True).items()
           if name not in agl}
    symbol_row = encoding_table(URW_DIR / "StandardSymbolsPS.afm", agl)
    dingbats_row = encoding_table(URW_DIR / "D050000L.afm", zapf, agl)

    out = [
        "// Generated by tools/gen_glyph_list.py from the Adobe Glyph List and the",
        "// ITC Zapf Dingbats glyph list (Debian aglfn), the TeX glyph list",
        "// (texlive-base) and the Symbol and ZapfDingbats AFM files of",
        "// fonts-urw-base35. Do not edit by hand.",
        "",
        '#include "fonts/glyph_list_tables.h"',
        "",
        "namespace tressa::fonts::glyph_list_tables {",
        "namespace {",
        "",
        "// clang-format off",
        "",
    ]
    sequences = []
    out += render_list("Agl", agl, sequences)
    out += render_list("Zapf", zapf, sequences)
    out += render_list("Tex", tex, sequences)
    out.append("constexpr uint16_t kSequences[] = {")
    for start in range(0, len(sequences), 12):
        out.append("    " + ", ".join(f"0x{v:04X}" for v in sequences[start:start + 12]) + ",")
    out.append("};")
    out.append("")
    out.append("// clang-format on")
    out.append("")
    out.append("}  // namespace")
    out.append("")
    out.append("const GlyphListTable kAdobeGlyphList{{kAglNames, sizeof(kAglNames) - 1}, kAglEntries};")
    out.append("const GlyphListTable kZapfDingbatsGlyphList{{kZapfNames, sizeof(kZapfNames) - 1}, "
               "kZapfEntries};")
    out.append("const GlyphListTable kTexGlyphList{{kTexNames, sizeof(kTexNames) - 1}, kTexEntries};")
    out.append("const std::span<const uint16_t> kGlyphSequences{kSequences};")
    out.append("")
    out.append("// clang-format off")
    out.append("")
    out += render_table("kSymbolEncoding", "Symbol built-in encoding", symbol_row)
    out += render_table("kZapfDingbatsEncoding", "ZapfDingbats built-in encoding", dingbats_row)
    out.append("// clang-format on")
    out.append("")
    out.append("}  // namespace tressa::fonts::glyph_list_tables")
    return "\n".join(out) + "\n"


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    target = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else (
        root / "src/fonts/glyph_list_tables.cc")
    target.write_text(render())


if __name__ == "__main__":
    main()
