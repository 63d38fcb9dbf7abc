#!/usr/bin/env python3
"""Writes src/base/unicode_tables.cc: the Unicode character data the library
reads (see src/base/unicode_tables.h for the layout), from Python's own
unicodedata module (its Unicode version is the tables' version) and, for
SASLprep, the RFC 3454 tables of its stringprep module.

What each table holds and where it comes from:
  - general category: unicodedata.category;
  - White_Space: str.isspace() without U+001C..U+001F, which Python counts
    as space for their bidi class (B or S) but Unicode does not;
  - Lowercase, Uppercase: str.islower(), str.isupper() of one character,
    which Python answers with these very properties;
  - Alphabetic: Lu, Ll, Lt, Lm, Lo, Nl and Other_Alphabetic;
    Grapheme_Extend: Mn, Me and Other_Grapheme_Extend. The two "Other_"
    lists are the only data unicodedata lacks: they are read from
    PropList.txt of Debian's unicode-data package (/usr/share/unicode;
    UNICODE_DATA_DIR names another copy), whose version must be Python's
    (Unicode 15.0.0, Debian 12's unicode-data, is Python 3.12's);
  - East_Asian_Width: unicodedata.east_asian_width of assigned characters;
    unassigned ones take the defaults of UAX #11 (W in the CJK ideograph
    blocks and planes 2 and 3, N elsewhere), which unicodedata does not
    apply (it answers F);
  - the strong bidi direction (L; R or AL): unicodedata.bidirectional, and
    for unassigned code points, which it leaves without a class, the
    defaults of DerivedBidiClass.txt, copied below;
  - canonical combining class: unicodedata.combining;
  - compatibility decompositions: unicodedata.normalize("NFKD") of each
    character, Hangul syllables aside (decomposed by rule);
  - primary composites: the two-character canonical decompositions
    (unicodedata.decomposition) of characters that NFC leaves alone, which
    drops the composition exclusions;
  - lower-case mapping: str.lower() of one character (the full mapping
    without context: U+0130 becomes "i" + U+0307, U+03A3 is always U+03C3);
  - stringprep: B.1 (mapped to nothing, U+200B left to C.1.2), C.1.2
    (mapped to space), the prohibited tables C.1.2 and C.2.1 to C.9, A.1
    (unassigned in Unicode 3.2), and the characters whose decomposition
    changed after Unicode 3.2 (Corrigendum 4), which stringprep normalizes
    as Unicode 3.2 did (unicodedata.ucd_3_2_0).

Usage: python3.12 tools/gen_unicode_tables.py [--check] [output.cc]
  --check  regenerates in memory and exits 1 when the file differs; when
           Python's Unicode version is not the file's, says so and exits 0.
"""

import argparse
import os
import pathlib
import re
import stringprep
import sys
import unicodedata

# Where PropList.txt is (Debian: unicode-data).
UNICODE_DATA_DIR = pathlib.Path(os.environ.get("UNICODE_DATA_DIR", "/usr/share/unicode"))

MAX_CODE_POINT = 0x10FFFF
HANGUL_FIRST, HANGUL_LAST = 0xAC00, 0xD7A3

# The order of GeneralCategory in src/base/unicode_properties.h.
CATEGORIES = ["Lu", "Ll", "Lt", "Lm", "Lo", "Mn", "Mc", "Me", "Nd", "Nl", "No", "Pc", "Pd",
              "Ps", "Pe", "Pi", "Pf", "Po", "Sm", "Sc", "Sk", "So", "Zs", "Zl", "Zp", "Cc",
              "Cf", "Cs", "Co", "Cn"]
# The order of EastAsianWidth in src/base/unicode_properties.h.
WIDTHS = ["N", "A", "H", "W", "F", "Na"]
# UAX #11: unassigned code points of these blocks and planes are W.
WIDE_BY_DEFAULT = [(0x3400, 0x4DBF), (0x4E00, 0x9FFF), (0xF900, 0xFAFF), (0x20000, 0x2FFFD),
                   (0x30000, 0x3FFFD)]
# The bidi class of unassigned code points, which unicodedata leaves empty,
# after the @missing lines of DerivedBidiClass.txt 15.0.0, as far as the
# strong direction goes: R or AL in these blocks; ET in the currency symbols
# and BN for noncharacters and default ignorable code points, both without
# a direction; L elsewhere.
UNASSIGNED_RIGHT_TO_LEFT = [(0x0590, 0x08FF), (0xFB1D, 0xFDCF), (0xFDF0, 0xFDFF),
                            (0xFE70, 0xFEFF), (0x10800, 0x10FFF), (0x1E800, 0x1EFFF)]
UNASSIGNED_NO_DIRECTION = [(0x20A0, 0x20CF), (0x2060, 0x206F), (0xFFF0, 0xFFF8),
                           (0xE0000, 0xE0FFF)]
RUN_SHIFT = 11  # kRunShift of unicode_tables.h


def fail(message):
    sys.exit(f"gen_unicode_tables: {message}")


def prop_list(names):
    """The code points of each property named, from PropList.txt, whose
    version must be Python's."""
    path = UNICODE_DATA_DIR / "PropList.txt"
    try:
        text = path.read_text(encoding="utf-8")
    except OSError:
        fail(f"missing {path} (install unicode-data, or set UNICODE_DATA_DIR)")
    version = re.match(r"# PropList-([\d.]+)\.txt", text)
    if not version or version.group(1) != unicodedata.unidata_version:
        fail(f"{path} is for Unicode {version.group(1) if version else '?'}, but Python's "
             f"unicodedata is {unicodedata.unidata_version}: run a Python of that version")
    members = {name: set() for name in names}
    for line in text.splitlines():
        fields = [f.strip() for f in line.split("#")[0].split(";")]
        if len(fields) == 2 and fields[1] in members:
            first, _, last = fields[0].partition("..")
            members[fields[1]].update(range(int(first, 16), int(last or first, 16) + 1))
    return members


def all_code_points():
    return range(MAX_CODE_POINT + 1)


def in_any(c, ranges):
    return any(lo <= c <= hi for lo, hi in ranges)


def is_noncharacter(c):
    return 0xFDD0 <= c <= 0xFDEF or c & 0xFFFE == 0xFFFE


def strong_direction(c, category):
    """0 for none, 1 for left-to-right, 2 for right-to-left."""
    if category == "Cn":
        if in_any(c, UNASSIGNED_RIGHT_TO_LEFT):
            return 2
        if is_noncharacter(c) or in_any(c, UNASSIGNED_NO_DIRECTION):
            return 0
        return 1
    bidi = unicodedata.bidirectional(chr(c))
    return 1 if bidi == "L" else 2 if bidi in ("R", "AL") else 0


def east_asian_width(c, category):
    if category == "Cn":
        return "W" if in_any(c, WIDE_BY_DEFAULT) else "N"
    return unicodedata.east_asian_width(chr(c))


def property_record(c, other_alphabetic, other_grapheme_extend):
    ch = chr(c)
    category = unicodedata.category(ch)
    white_space = ch.isspace() and not 0x1C <= c <= 0x1F
    alphabetic = category in ("Lu", "Ll", "Lt", "Lm", "Lo", "Nl") or c in other_alphabetic
    grapheme_extend = category in ("Mn", "Me") or c in other_grapheme_extend
    return (CATEGORIES.index(category) | white_space << 5 | ch.islower() << 6
            | ch.isupper() << 7 | alphabetic << 8 | grapheme_extend << 9
            | WIDTHS.index(east_asian_width(c, category)) << 10
            | strong_direction(c, category) << 13)


def runs(values):
    """(first code point, value) wherever the value changes."""
    out = []
    for c, value in enumerate(values):
        if not out or out[-1][1] != value:
            out.append((c, value))
    return out


def ranges(members):
    out = []
    for c in sorted(members):
        if out and out[-1][1] == c - 1:
            out[-1][1] = c
        else:
            out.append([c, c])
    return out


def property_tables():
    lists = prop_list(["Other_Alphabetic", "Other_Grapheme_Extend"])
    other_alphabetic = lists["Other_Alphabetic"]
    other_grapheme_extend = lists["Other_Grapheme_Extend"]
    values = [property_record(c, other_alphabetic, other_grapheme_extend)
              for c in all_code_points()]
    records = sorted(set(values))
    if len(records) >= 1 << RUN_SHIFT:
        fail(f"{len(records)} property records do not fit {RUN_SHIFT} bits")
    index = {record: i for i, record in enumerate(records)}
    return [first << RUN_SHIFT | index[value] for first, value in runs(values)], records


def combining_class_runs():
    return [first << 8 | value
            for first, value in runs(unicodedata.combining(chr(c)) for c in all_code_points())]


def decompositions():
    codes, starts, chars = [], [], []
    for c in all_code_points():
        if HANGUL_FIRST <= c <= HANGUL_LAST or 0xD800 <= c <= 0xDFFF:
            continue
        decomposed = unicodedata.normalize("NFKD", chr(c))
        if decomposed != chr(c):
            codes.append(c)
            starts.append(len(chars))
            chars.extend(ord(d) for d in decomposed)
    starts.append(len(chars))
    if len(chars) > 0xFFFF:
        fail("the decompositions do not fit 16-bit offsets")
    return codes, starts, chars


def compositions():
    pairs = []
    for c in all_code_points():
        if HANGUL_FIRST <= c <= HANGUL_LAST or 0xD800 <= c <= 0xDFFF:
            continue
        mapping = unicodedata.decomposition(chr(c)).split()
        if len(mapping) != 2 or mapping[0].startswith("<"):
            continue
        if unicodedata.normalize("NFC", chr(c)) != chr(c):
            continue  # excluded from composition
        pairs.append((int(mapping[0], 16), int(mapping[1], 16), c))
    return sorted(pairs)


def lowercase_tables():
    lowercase_runs, expansions = [], []
    for c in all_code_points():
        if 0xD800 <= c <= 0xDFFF:
            continue
        lower = chr(c).lower()
        if lower == chr(c):
            continue
        if len(lower) > 1:
            if len(lower) > 3:
                fail(f"U+{c:04X} lower-cases to {len(lower)} characters")
            expansions.append((c, [ord(x) for x in lower]))
            continue
        delta = ord(lower) - c
        if lowercase_runs:
            run = lowercase_runs[-1]
            stride = c - run[1]
            if run[2] == delta and (run[3] == stride or (run[0] == run[1] and stride <= 2)):
                run[1], run[3] = c, stride
                continue
        lowercase_runs.append([c, c, delta, 1])
    return lowercase_runs, expansions


def stringprep_tables():
    chars = [chr(c) for c in all_code_points()]
    to_space = [ord(ch) for ch in chars if stringprep.in_table_c12(ch)]
    to_nothing = [ord(ch) for ch in chars
                  if stringprep.in_table_b1(ch) and not stringprep.in_table_c12(ch)]
    prohibited_tests = [stringprep.in_table_c12, stringprep.in_table_c21_c22,
                        stringprep.in_table_c3, stringprep.in_table_c4, stringprep.in_table_c5,
                        stringprep.in_table_c6, stringprep.in_table_c7, stringprep.in_table_c8,
                        stringprep.in_table_c9]
    prohibited = [ord(ch) for ch in chars if any(test(ch) for test in prohibited_tests)]
    unassigned = [ord(ch) for ch in chars if stringprep.in_table_a1(ch)]
    # Stringprep normalizes as Unicode 3.2 did: the decompositions that
    # later corrigenda changed keep their old value.
    corrections = []
    for ch in chars:
        if 0xD800 <= ord(ch) <= 0xDFFF or stringprep.in_table_a1(ch):
            continue
        old = unicodedata.ucd_3_2_0.normalize("NFKC", ch)
        if old != unicodedata.normalize("NFKC", ch):
            if len(old) != 1:
                fail(f"U+{ord(ch):04X} normalized as of Unicode 3.2 is not one character")
            corrections.append((ord(ch), ord(old)))
    return to_nothing, to_space, ranges(prohibited), ranges(unassigned), corrections


def hex_lines(values, per_line, width=0):
    out = []
    for start in range(0, len(values), per_line):
        out.append("    " + ", ".join(f"0x{v:0{width}X}" for v in values[start:start + per_line])
                   + ",")
    return out


def array(kind, name, values, per_line=8, width=0):
    return [f"constexpr {kind} {name}Data[] = {{", *hex_lines(values, per_line, width), "};", ""]


def render():
    version = unicodedata.unidata_version
    property_runs, records = property_tables()
    codes, starts, chars = decompositions()
    lowercase_runs, expansions = lowercase_tables()
    to_nothing, to_space, prohibited, unassigned, corrections = stringprep_tables()

    out = [
        f"// Generated by tools/gen_unicode_tables.py from the Unicode {version} data of",
        "// Python's unicodedata module and the RFC 3454 tables of its stringprep",
        "// module. Do not edit by hand.",
        "",
        '#include "base/unicode_tables.h"',
        "",
        "namespace tressa::base::unicode_tables {",
        "namespace {",
        "",
        "// clang-format off",
        "",
    ]
    out += array("uint32_t", "kPropertyRuns", property_runs, 8, 8)
    out += array("uint16_t", "kPropertyRecords", records, 12, 4)
    out += array("uint32_t", "kCombiningClassRuns", combining_class_runs(), 8, 8)
    out += array("uint32_t", "kDecompositionCodes", codes, 10, 4)
    out += array("uint16_t", "kDecompositionStarts", starts, 12, 4)
    out += array("char32_t", "kDecomposedChars", chars, 10, 4)
    out.append("constexpr CompositionPair kCompositionsData[] = {")
    for first, second, composite in compositions():
        out.append(f"    {{0x{first:04X}, 0x{second:04X}, 0x{composite:04X}}},")
    out += ["};", ""]
    out.append("constexpr LowercaseRun kLowercaseRunsData[] = {")
    for first, last, delta, stride in lowercase_runs:
        out.append(f"    {{0x{first:04X}, 0x{last:04X}, {delta}, {stride}}},")
    out += ["};", ""]
    out.append("constexpr LowercaseExpansion kLowercaseExpansionsData[] = {")
    for code, lower in expansions:
        listed = ", ".join(f"0x{x:04X}" for x in lower)
        out.append(f"    {{0x{code:04X}, {{{listed}}}, {len(lower)}}},")
    out += ["};", ""]
    out.append("constexpr Unicode32Correction kUnicode32CorrectionsData[] = {")
    for code, old in corrections:
        out.append(f"    {{0x{code:04X}, 0x{old:04X}}},")
    out += ["};", ""]
    out += array("uint32_t", "kMappedToNothing", to_nothing, 8, 4)
    out += array("uint32_t", "kMappedToSpace", to_space, 8, 4)
    for name, table in (("kProhibited", prohibited), ("kUnassignedInUnicode32", unassigned)):
        out.append(f"constexpr CodePointRange {name}Data[] = {{")
        for start in range(0, len(table), 4):
            out.append("    " + " ".join(f"{{0x{a:04X}, 0x{b:04X}}},"
                                         for a, b in table[start:start + 4]))
        out += ["};", ""]
    out += [
        "// clang-format on",
        "",
        "}  // namespace",
        "",
        f'const std::string_view kUnicodeVersion = "{version}";',
    ]
    for kind, name in (("uint32_t", "kPropertyRuns"), ("uint16_t", "kPropertyRecords"),
                       ("uint32_t", "kCombiningClassRuns"), ("uint32_t", "kDecompositionCodes"),
                       ("uint16_t", "kDecompositionStarts"), ("char32_t", "kDecomposedChars"),
                       ("CompositionPair", "kCompositions"), ("LowercaseRun", "kLowercaseRuns"),
                       ("LowercaseExpansion", "kLowercaseExpansions"),
                       ("Unicode32Correction", "kUnicode32Corrections"),
                       ("uint32_t", "kMappedToNothing"), ("uint32_t", "kMappedToSpace"),
                       ("CodePointRange", "kProhibited"),
                       ("CodePointRange", "kUnassignedInUnicode32")):
        out.append(f"const std::span<const {kind}> {name}{{{name}Data}};")
    out += ["", "}  // namespace tressa::base::unicode_tables", ""]
    return "\n".join(out)


def checked_in_version(text):
    match = re.search(r'kUnicodeVersion = "([^"]+)"', text)
    return match.group(1) if match else None


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--check", action="store_true",
                        help="compare with the file instead of writing it")
    parser.add_argument("output", nargs="?", type=pathlib.Path,
                        default=root / "src/base/unicode_tables.cc")
    args = parser.parse_args()
    if not args.check:
        args.output.write_text(render())
        return
    current = args.output.read_text() if args.output.is_file() else ""
    version = checked_in_version(current)
    if version is not None and version != unicodedata.unidata_version:
        print(f"gen_unicode_tables: skipped: {args.output} holds Unicode {version}, this Python "
              f"has {unicodedata.unidata_version}")
        return
    if render() != current:
        sys.exit(f"gen_unicode_tables: {args.output} is not what the script generates from "
                 f"Unicode {unicodedata.unidata_version}: regenerate it (without --check)")
    print(f"gen_unicode_tables: {args.output} is up to date (Unicode {version})")


if __name__ == "__main__":
    main()
