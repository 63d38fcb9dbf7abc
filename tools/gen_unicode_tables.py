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
    lists are the only data unicodedata lacks: they are copied below from
    PropList.txt of the version they name, and the script refuses another
    version until they are updated (run it with a Python of that version:
    Unicode 15.0.0 is Python 3.12's);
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
import pathlib
import re
import stringprep
import sys
import unicodedata

# The version the two lists below are copied from.
PROPLIST_VERSION = "15.0.0"

# Other_Alphabetic of PropList.txt 15.0.0.
OTHER_ALPHABETIC = """
0345 05B0..05BD 05BF 05C1..05C2 05C4..05C5 05C7 0610..061A 064B..0657 0659..065F 0670
06D6..06DC 06E1..06E4 06E7..06E8 06ED 0711 0730..073F 07A6..07B0 0816..0817 081B..0823
0825..0827 0829..082C 08D4..08DF 08E3..08E9 08F0..0903 093A..093B 093E..094C 094E..094F
0955..0957 0962..0963 0981..0983 09BE..09C4 09C7..09C8 09CB..09CC 09D7 09E2..09E3
0A01..0A03 0A3E..0A42 0A47..0A48 0A4B..0A4C 0A51 0A70..0A71 0A75 0A81..0A83 0ABE..0AC5
0AC7..0AC9 0ACB..0ACC 0AE2..0AE3 0AFA..0AFC 0B01..0B03 0B3E..0B44 0B47..0B48 0B4B..0B4C
0B56..0B57 0B62..0B63 0B82 0BBE..0BC2 0BC6..0BC8 0BCA..0BCC 0BD7 0C00..0C04 0C3E..0C44
0C46..0C48 0C4A..0C4C 0C55..0C56 0C62..0C63 0C81..0C83 0CBE..0CC4 0CC6..0CC8 0CCA..0CCC
0CD5..0CD6 0CE2..0CE3 0CF3 0D00..0D03 0D3E..0D44 0D46..0D48 0D4A..0D4C 0D57 0D62..0D63
0D81..0D83 0DCF..0DD4 0DD6 0DD8..0DDF 0DF2..0DF3 0E31 0E34..0E3A 0E4D 0EB1 0EB4..0EB9
0EBB..0EBC 0ECD 0F71..0F83 0F8D..0F97 0F99..0FBC 102B..1036 1038 103B..103E 1056..1059
105E..1060 1062..1064 1067..106D 1071..1074 1082..108D 108F 109A..109D 1712..1713
1732..1733 1752..1753 1772..1773 17B6..17C8 1885..1886 18A9 1920..192B 1930..1938
1A17..1A1B 1A55..1A5E 1A61..1A74 1ABF..1AC0 1ACC..1ACE 1B00..1B04 1B35..1B43 1B80..1B82
1BA1..1BA9 1BAC..1BAD 1BE7..1BF1 1C24..1C36 1DE7..1DF4 24B6..24E9 2DE0..2DFF A674..A67B
A69E..A69F A802 A80B A823..A827 A880..A881 A8B4..A8C3 A8C5 A8FF A926..A92A A947..A952
A980..A983 A9B4..A9BF A9E5 AA29..AA36 AA43 AA4C..AA4D AA7B..AA7D AAB0 AAB2..AAB4
AAB7..AAB8 AABE AAEB..AAEF AAF5 ABE3..ABEA FB1E 10376..1037A 10A01..10A03 10A05..10A06
10A0C..10A0F 10D24..10D27 10EAB..10EAC 11000..11002 11038..11045 11073..11074
11080..11082 110B0..110B8 110C2 11100..11102 11127..11132 11145..11146 11180..11182
111B3..111BF 111CE..111CF 1122C..11234 11237 1123E 11241 112DF..112E8 11300..11303
1133E..11344 11347..11348 1134B..1134C 11357 11362..11363 11435..11441 11443..11445
114B0..114C1 115AF..115B5 115B8..115BE 115DC..115DD 11630..1163E 11640 116AB..116B5
1171D..1172A 1182C..11838 11930..11935 11937..11938 1193B..1193C 11940 11942
119D1..119D7 119DA..119DF 119E4 11A01..11A0A 11A35..11A39 11A3B..11A3E 11A51..11A5B
11A8A..11A97 11C2F..11C36 11C38..11C3E 11C92..11CA7 11CA9..11CB6 11D31..11D36 11D3A
11D3C..11D3D 11D3F..11D41 11D43 11D47 11D8A..11D8E 11D90..11D91 11D93..11D96
11EF3..11EF6 11F00..11F01 11F03 11F34..11F3A 11F3E..11F40 16F4F 16F51..16F87
16F8F..16F92 16FF0..16FF1 1BC9E 1E000..1E006 1E008..1E018 1E01B..1E021 1E023..1E024
1E026..1E02A 1E08F 1E947 1F130..1F149 1F150..1F169 1F170..1F189
"""

# Other_Grapheme_Extend of PropList.txt 15.0.0.
OTHER_GRAPHEME_EXTEND = """
09BE 09D7 0B3E 0B57 0BBE 0BD7 0CC2 0CD5..0CD6 0D3E 0D57 0DCF 0DDF 1B35 200C 302E..302F
FF9E..FF9F 1133E 11357 114B0 114BD 115AF 11930 1D165 1D16E..1D172 E0020..E007F
"""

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


def parse_ranges(text):
    members = set()
    for token in text.split():
        first, _, last = token.partition("..")
        members.update(range(int(first, 16), int(last or first, 16) + 1))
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
    other_alphabetic = parse_ranges(OTHER_ALPHABETIC)
    other_grapheme_extend = parse_ranges(OTHER_GRAPHEME_EXTEND)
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
    if version != PROPLIST_VERSION:
        fail(f"Python's Unicode is {version}, but OTHER_ALPHABETIC and OTHER_GRAPHEME_EXTEND "
             f"are copied from PropList.txt {PROPLIST_VERSION}: update them from PropList.txt "
             f"{version} and PROPLIST_VERSION")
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
