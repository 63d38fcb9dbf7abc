#!/usr/bin/env python3
"""Writes the compiled tables of the predefined CJK CMaps and of CID -> Unicode
for the Adobe character collections, from the CMap and cidToUnicode resources
of Debian's poppler-data (/usr/share/poppler).

Which CMaps: every CMap file under cMap/Adobe-*/ whose CIDSystemInfo names
Registry Adobe and one of the orderings Japan1, Japan2, GB1, CNS1, Korea1 or
KR, plus Identity-H and Identity-V. Files that map codes to text (bfchar,
bfrange) or rearrange fonts (usefont) are not encoding CMaps and are left out.

For each CMap the tables hold its codespace ranges, its WMode, its character
collection and its code -> CID mapping with "usecmap" resolved here. Codes are
looked up by a 32-bit key: the code's value for most CMaps, the Unicode scalar
the code spells for the UTF-8 and UTF-16 ones, so that the UTF-8, UTF-16,
UTF-32 and UCS-2 forms of one Unicode CMap share their data. A mapping is
made of runs (consecutive keys to consecutive CIDs), stored in pages of one
upper 16-bit half of the key each: ranges (first, last, CID) and single keys
(key, CID) keyed by the lower 16 bits, both sorted. Where two mappings of a
collection are alike (a vertical CMap and its horizontal one, the UCS-2 and
UTF-16 forms, the JIS2004 and JIS90 forms), the smaller is stored as the runs
by which it differs from the other (its base); CID kNoCid hides a base entry.
The layout is described for the C++ side in src/fonts/cjk_tables.h.

CID -> Unicode, for each collection: the cidToUnicode file where there is
one; a CID without a character there (or beyond its end; Adobe-KR and
Adobe-Japan2 have no file) takes the character the collection's UTF-32 CMaps
map to it, when they map exactly one. Stored as one 16-bit entry per CID
(0 for none) and a sorted list of the CIDs whose character lies above U+FFFF.

Usage: python3 tools/gen_cjk_cmaps.py [--poppler-dir DIR] [--stats] output.cc
"""

import argparse
import pathlib
import re
import sys

COLLECTIONS = ["Japan1", "GB1", "CNS1", "Korea1", "KR", "Japan2"]
IDENTITY = ["Identity-H", "Identity-V"]

NO_CID = 0xFFFF  # a run that hides its keys from the base mapping
MAX_BASE_DEPTH = 3  # overlays above a full mapping
# A mapping is stored over a base when that takes at most this share of the
# runs it would take alone.
OVERLAY_SHARE = 0.5

TOKEN = re.compile(rb"<[0-9A-Fa-f\s]*>|\([^)]*\)|/[^\s/<>\[\]()%]+|[^\s/<>\[\]()%]+")


def fail(message):
    sys.exit(f"gen_cjk_cmaps: {message}")


def hex_code(token):
    if not (token.startswith(b"<") and token.endswith(b">")):
        fail(f"expected a hexadecimal code, got {token!r}")
    data = bytes.fromhex(token[1:-1].decode("ascii"))
    if not 1 <= len(data) <= 4:
        fail(f"code {token!r} is not 1 to 4 bytes")
    return data


class CMapFile:
    def __init__(self, path):
        self.path = path
        self.name = None
        self.usecmap = None
        self.registry = None
        self.ordering = None
        self.supplement = 0
        self.wmode = 0
        self.codespace = []  # (low bytes, high bytes)
        self.cid_ranges = []  # (low bytes, high bytes, cid)
        self.notdef_ranges = []
        self.maps_text = False
        self.uses_fonts = False
        self.read()

    def read(self):
        text = re.sub(rb"%[^\r\n]*", b" ", self.path.read_bytes())
        tokens = TOKEN.findall(text)
        i = 0
        while i < len(tokens):
            t = tokens[i]
            if t == b"usecmap":
                self.usecmap = tokens[i - 1][1:].decode("ascii")
            elif t == b"usefont":
                self.uses_fonts = True
            elif t in (b"beginbfchar", b"beginbfrange"):
                self.maps_text = True
            elif t == b"/CMapName":
                self.name = tokens[i + 1][1:].decode("ascii")
            elif t == b"/Registry":
                self.registry = tokens[i + 1][1:-1].decode("ascii")
            elif t == b"/Ordering":
                self.ordering = tokens[i + 1][1:-1].decode("ascii")
            elif t == b"/Supplement":
                self.supplement = int(tokens[i + 1])
            elif t == b"/WMode":
                self.wmode = int(tokens[i + 1])
            elif t == b"begincodespacerange":
                i += 1
                while tokens[i] != b"endcodespacerange":
                    self.codespace.append((hex_code(tokens[i]), hex_code(tokens[i + 1])))
                    i += 2
            elif t in (b"begincidrange", b"beginnotdefrange"):
                end = b"endcidrange" if t == b"begincidrange" else b"endnotdefrange"
                target = self.cid_ranges if t == b"begincidrange" else self.notdef_ranges
                i += 1
                while tokens[i] != end:
                    low, high = hex_code(tokens[i]), hex_code(tokens[i + 1])
                    target.append((low, high, int(tokens[i + 2])))
                    i += 3
            elif t == b"begincidchar":
                i += 1
                while tokens[i] != b"endcidchar":
                    code = hex_code(tokens[i])
                    self.cid_ranges.append((code, code, int(tokens[i + 1])))
                    i += 2
            i += 1

    def is_encoding_cmap(self):
        if self.maps_text or self.uses_fonts:
            return False
        return self.name in IDENTITY or (self.registry == "Adobe" and self.ordering in COLLECTIONS)


def key_form(name):
    """How a code becomes its lookup key: 'raw' (its value), 'utf8' or
    'utf16' (the scalar it spells) or 'identity' (the code is the CID)."""
    if name in IDENTITY:
        return "identity"
    if name.startswith("Uni") and "UTF8" in name:
        return "utf8"
    if name.startswith("Uni") and "UTF16" in name:
        return "utf16"
    return "raw"


def key_of(form, value, size):
    """The lookup key of the `size`-byte code `value`, or None when a UTF
    code spells no character."""
    if form in ("raw", "identity"):
        return value
    code = value.to_bytes(size, "big")
    try:
        text = code.decode("utf-8" if form == "utf8" else "utf-16-be")
    except UnicodeDecodeError:
        return None
    return ord(text) if len(text) == 1 else None


class Resolved:
    """One CMap with usecmap resolved: key -> CID, codespace, notdef ranges."""

    def __init__(self, name, files, resolved, depth=0):
        if depth > 8:
            fail(f"usecmap chain of {name} too deep")
        f = files.get(name) or fail(f"no CMap file for {name}")
        parent = None
        if f.usecmap:
            if f.usecmap not in resolved:
                resolved[f.usecmap] = Resolved(f.usecmap, files, resolved, depth + 1)
            parent = resolved[f.usecmap]
        self.name = name
        self.form = key_form(name)
        self.collection = "Identity" if name in IDENTITY else f.ordering
        self.supplement = f.supplement
        self.wmode = f.wmode
        self.codespace = f.codespace or (parent.codespace if parent else [])
        if not self.codespace:
            fail(f"{name} has no codespace")
        self.notdef = (parent.notdef if parent else []) + f.notdef_ranges
        if parent and parent.form != self.form:
            fail(f"{name} uses {parent.name}, whose codes give other keys")
        if self.form == "raw":
            # The key of a code is its value, so codes of different lengths
            # must not share values.
            spans = [(int.from_bytes(lo, "big"), int.from_bytes(hi, "big"), len(lo))
                     for lo, hi in self.codespace]
            for low, high, n in spans:
                for low2, high2, m in spans:
                    if n != m and low <= high2 and low2 <= high:
                        fail(f"{name}: codes of {n} and {m} bytes share values")
        mapping = dict(parent.mapping) if parent else {}
        code_of_key = dict(parent.code_of_key) if parent else {}
        for low, high, cid in f.cid_ranges:
            size = len(low)
            if len(high) != size:
                fail(f"{name}: range {low.hex()}..{high.hex()} mixes code lengths")
            first, last = int.from_bytes(low, "big"), int.from_bytes(high, "big")
            for value in range(first, last + 1):
                key = key_of(self.form, value, size)
                if key is None:
                    fail(f"{name}: code {value:x} spells no character")
                code = (size, value)
                if code_of_key.setdefault(key, code) != code:
                    fail(f"{name}: codes {code} and {code_of_key[key]} share a key")
                mapping[key] = cid + value - first
        self.mapping = mapping
        self.code_of_key = code_of_key

    def key_limit(self):
        """One past the largest key a code of this CMap can give."""
        if self.form in ("utf8", "utf16"):
            return 0x110000
        return 1 << (8 * max(len(low) for low, _ in self.codespace))


def runs_of(mapping):
    """Sorted (first key, first CID, count) runs of consecutive keys whose
    CIDs also run on (NO_CID runs on as NO_CID)."""
    runs = []
    for key in sorted(mapping):
        cid = mapping[key]
        if runs:
            first, first_cid, count = runs[-1]
            next_cid = NO_CID if first_cid == NO_CID else first_cid + count
            if first + count == key and cid == next_cid:
                runs[-1][2] += 1
                continue
        runs.append([key, cid, 1])
    return runs


def sample_of(mapping):
    """About one key in 16, the same keys for every mapping."""
    return {k: c for k, c in mapping.items() if (k * 2654435761) & 0xFFFFFFFF < 1 << 28}


class Table:
    def __init__(self, cmap, base, runs, depth):
        self.family = (cmap.collection, cmap.name.startswith("Uni"))
        self.mapping = cmap.mapping  # the key -> CID this table gives
        self.sample = sample_of(cmap.mapping)
        self.base = base  # index of the base table or None
        self.runs = runs
        self.depth = depth


def delta_over(target, limit, base):
    """What a table over `base` must store to give `target` for every key
    below `limit`."""
    delta = {k: c for k, c in target.items() if base.get(k) != c}
    for k in base:
        if k < limit and k not in target:
            delta[k] = NO_CID
    return delta


def build_tables(cmaps):
    """One table per distinct mapping; a mapping is stored over an earlier
    table of its collection and kind (Unicode or legacy codes) when that takes
    far fewer runs. Returns the tables and the table index of each CMap
    (Identity-H and -V have none)."""
    tables = []
    table_of = {}
    # Larger mappings first, so that smaller ones can be stored over them.
    for cmap in sorted(cmaps, key=lambda c: (-len(c.mapping), c.name)):
        if cmap.form == "identity":
            continue
        same = next((i for i, t in enumerate(tables) if t.mapping == cmap.mapping), None)
        if same is not None:
            table_of[cmap.name] = same
            continue
        family = (cmap.collection, cmap.name.startswith("Uni"))
        limit = cmap.key_limit()
        # The closest earlier table by the entries a sample would store over it.
        sample = sample_of(cmap.mapping)
        closest = None
        for index, table in enumerate(tables):
            if table.depth >= MAX_BASE_DEPTH or table.family != family:
                continue
            entries = len(delta_over(sample, limit, table.sample))
            if closest is None or entries < closest[0]:
                closest = (entries, index)
        runs = runs_of(cmap.mapping)
        base, depth = None, 0
        if closest:
            delta = delta_over(cmap.mapping, limit, tables[closest[1]].mapping)
            delta_runs = runs_of(delta)
            if len(delta_runs) <= len(runs) * OVERLAY_SHARE:
                runs, base = delta_runs, closest[1]
                depth = tables[base].depth + 1
        table_of[cmap.name] = len(tables)
        tables.append(Table(cmap, base, runs, depth))
    return tables, table_of


def read_cid_to_unicode(path):
    values = []
    for line in path.read_text(encoding="ascii").splitlines():
        line = line.strip()
        value = int(line, 16) if line else 0
        if value > 0x10FFFF or 0xD800 <= value <= 0xDFFF:
            fail(f"{path}: CID {len(values)} maps to {value:#x}")
        values.append(value)
    return values


def cid_to_unicode_of(collection, poppler_dir, cmaps):
    """CID -> Unicode of a collection (0: none): its cidToUnicode file where
    there is one, completed by the UTF-32 CMaps of the collection read
    backwards: a CID the file gives no character (or lies beyond it) takes
    the character these CMaps map to it, when they all agree on one."""
    path = poppler_dir / "cidToUnicode" / f"Adobe-{collection}"
    values = read_cid_to_unicode(path) if path.is_file() else []
    inverse = {}
    for cmap in cmaps:
        if cmap.collection == collection and cmap.name.startswith("Uni") and "UTF32" in cmap.name:
            for key, cid in cmap.mapping.items():
                inverse.setdefault(cid, set()).add(key)
    if not inverse:
        fail(f"Adobe-{collection}: no UTF-32 CMap")
    values += [0] * (max(inverse) + 1 - len(values))
    for cid, keys in inverse.items():
        if cid > 0 and values[cid] == 0 and len(keys) == 1:
            values[cid] = next(iter(keys))
    if len(values) > 0xFFFF:
        fail(f"Adobe-{collection}: too many CIDs")
    return values


def definition(declaration, rows):
    """Lines defining an array: `declaration = {`, one line per row, `};`."""
    return [f"{declaration} = {{", *rows, "};", ""]


def c_array(ctype, name, values, per_line=16):
    rows = ["    " + ",".join(str(v) for v in values[start:start + per_line]) + ","
            for start in range(0, len(values), per_line)]
    return definition(f"constexpr {ctype} {name}[]", rows)


def pages_of(runs):
    """Runs split at every 64K key boundary, grouped by the upper 16 bits of
    their keys: [(high, ranges, singles)], each sorted by lower 16 bits."""
    pages = {}
    for first, cid, count in runs:
        while count:
            high, low = first >> 16, first & 0xFFFF
            take = min(count, 0x10000 - low)
            page = pages.setdefault(high, ([], []))
            if take == 1:
                page[1].append((low, cid))
            else:
                page[0].append((low, low + take - 1, cid))
            first += take
            count -= take
            if cid != NO_CID:
                cid += take
    return [(high, *pages[high]) for high in sorted(pages)]


FORM_ENUM = {"raw": "kCodeValue", "utf8": "kUtf8", "utf16": "kUtf16", "identity": "kIdentity"}


def render(cmaps, tables, table_of, cid_to_unicode):
    out = [
        "// Generated by tools/gen_cjk_cmaps.py from the CMap and cidToUnicode",
        "// resources of poppler-data. Do not edit by hand.",
        "",
        '#include "fonts/cjk_tables.h"',
        "",
        "namespace tressa::fonts::cjk_tables {",
        "namespace {",
        "",
        f"static_assert(kMaxBaseDepth >= {max(t.depth for t in tables)});",
        "",
        "// clang-format off",
        "",
    ]
    range_first, range_last, range_cid, single_key, single_cid = [], [], [], [], []
    page_rows, table_rows = [], []
    for table in tables:
        pages = pages_of(table.runs)
        base = -1 if table.base is None else table.base
        table_rows.append(f"    {{{len(page_rows)}, {len(pages)}, {base}}},")
        for high, ranges, singles in pages:
            page_rows.append(f"    {{{high}, {len(range_first)}, {len(ranges)}, "
                             f"{len(single_key)}, {len(singles)}}},")
            for first, last, cid in ranges:
                range_first.append(first)
                range_last.append(last)
                range_cid.append(cid)
            for key, cid in singles:
                single_key.append(key)
                single_cid.append(cid)
    out += c_array("uint16_t", "kRangeFirstData", range_first)
    out += c_array("uint16_t", "kRangeLastData", range_last)
    out += c_array("uint16_t", "kRangeCidData", range_cid)
    out += c_array("uint16_t", "kSingleKeyData", single_key)
    out += c_array("uint16_t", "kSingleCidData", single_cid)
    out += definition("constexpr KeyPage kPagesData[]", page_rows)
    out += definition("constexpr MappingTable kTablesData[]", table_rows)

    codespace_rows, notdef_rows, cmap_rows = [], [], []
    for cmap in sorted(cmaps, key=lambda c: c.name.encode("ascii")):
        cs_begin = len(codespace_rows)
        for low, high in cmap.codespace:
            lo = ", ".join(f"0x{b:02X}" for b in low.ljust(4, b"\0"))
            hi = ", ".join(f"0x{b:02X}" for b in high.ljust(4, b"\0"))
            codespace_rows.append(f"    {{{len(low)}, {{{lo}}}, {{{hi}}}}},")
        nd_begin = len(notdef_rows)
        for low, high, cid in cmap.notdef:
            first, last = int.from_bytes(low, "big"), int.from_bytes(high, "big")
            notdef_rows.append(f"    {{{len(low)}, {first}, {last}, {cid}}},")
        collection = ("std::nullopt" if cmap.collection == "Identity" else
                      f"CharacterCollection::k{cmap.collection}")
        cmap_rows.append(
            f'    {{"{cmap.name}", {collection}, {cmap.supplement}, {cmap.wmode}, '
            f"KeyForm::{FORM_ENUM[cmap.form]}, {cs_begin}, {len(cmap.codespace)}, "
            f"{nd_begin}, {len(cmap.notdef)}, {table_of.get(cmap.name, -1)}}},")
    out += definition("constexpr CodespaceByteRange kCodespacesData[]", codespace_rows)
    out += definition("constexpr NotdefRange kNotdefRangesData[]", notdef_rows)
    out += definition("constexpr CMapRecord kCMapsData[]", cmap_rows)

    wide_counts = {}
    for collection in COLLECTIONS:
        values = cid_to_unicode[collection]
        out += c_array("uint16_t", f"k{collection}Bmp", [v if v <= 0xFFFF else 0 for v in values])
        wide = [(cid, v) for cid, v in enumerate(values) if v > 0xFFFF]
        wide_counts[collection] = len(wide)
        # An empty array is not C++; the span below counts none of the filler.
        rows = [f"    {{{cid}, 0x{v:X}}}," for cid, v in wide] or ["    {0, 0},"]
        out += definition(f"constexpr WideCid k{collection}Wide[]", rows)
    out += definition("constexpr CidToUnicodeTable kCidToUnicodeData[]", [
        f"    {{CharacterCollection::k{c}, k{c}Bmp, {{k{c}Wide, {wide_counts[c]}}}}},"
        for c in COLLECTIONS])
    out.append("// clang-format on")
    out.append("")
    out.append("}  // namespace")
    out.append("")
    for name, count in [("RangeFirst", len(range_first)), ("RangeLast", len(range_first)),
                        ("RangeCid", len(range_first)), ("SingleKey", len(single_key)),
                        ("SingleCid", len(single_key))]:
        out.append(f"const std::span<const uint16_t> k{name}{{k{name}Data, {count}}};")
    out.append("const std::span<const KeyPage> kPages{kPagesData};")
    out.append("const std::span<const MappingTable> kTables{kTablesData};")
    out.append("const std::span<const CodespaceByteRange> kCodespaces{kCodespacesData};")
    out.append("const std::span<const NotdefRange> kNotdefRanges{kNotdefRangesData};")
    out.append("const std::span<const CMapRecord> kCMaps{kCMapsData};")
    out.append("const std::span<const CidToUnicodeTable> kCidToUnicode{kCidToUnicodeData};")
    out.append("")
    out.append("}  // namespace tressa::fonts::cjk_tables")
    stats = {
        "cmaps": len(cmaps),
        "tables": len(tables),
        "overlays": sum(1 for t in tables if t.base is not None),
        "pages": len(page_rows),
        "ranges": len(range_first),
        "singles": len(single_key),
        "hidden": sum(1 for c in range_cid + single_cid if c == NO_CID),
    }
    return "\n".join(out) + "\n", stats


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--poppler-dir", default="/usr/share/poppler", type=pathlib.Path)
    parser.add_argument("--stats", action="store_true", help="print table sizes to stderr")
    parser.add_argument("output", type=pathlib.Path)
    args = parser.parse_args()

    cmap_dir = args.poppler_dir / "cMap"
    paths = sorted(cmap_dir.glob("Adobe-*/*")) + [cmap_dir / n for n in IDENTITY]
    files = {}
    for path in paths:
        if not path.is_file():
            fail(f"missing {path} (install poppler-data)")
        f = CMapFile(path)
        if f.is_encoding_cmap() and f.name != path.name:
            fail(f"{path} declares the name {f.name}")
        files[path.name] = f
    chosen = sorted(name for name, f in files.items() if f.is_encoding_cmap())
    resolved = {}
    for name in chosen:
        if name not in resolved:
            resolved[name] = Resolved(name, files, resolved)
    cmaps = [resolved[name] for name in chosen]
    for cmap in cmaps:
        if cmap.form != "identity" and any(c >= NO_CID for c in cmap.mapping.values()):
            fail(f"{cmap.name} maps to a CID of 0xFFFF or more")
    tables, table_of = build_tables(cmaps)

    cid_to_unicode = {c: cid_to_unicode_of(c, args.poppler_dir, cmaps) for c in COLLECTIONS}
    text, stats = render(cmaps, tables, table_of, cid_to_unicode)
    args.output.parent.mkdir(parents=True, exist_ok=True)
    args.output.write_text(text)
    if args.stats:
        print(" ".join(f"{k}={v}" for k, v in stats.items()), file=sys.stderr)


if __name__ == "__main__":
    main()
