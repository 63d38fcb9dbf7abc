#!/usr/bin/env bash
# Checks what people forget to redo by hand: the C++ formatting
# (clang-format, the repository's .clang-format) and the checked-in outputs of
# the generators in tools/ (each regenerated into a temporary folder and
# compared). Exits 1 naming what is off and the command that fixes it. The
# test command runs it first.
#
#   bash scripts/check_sources.sh [--fix]   --fix reformats and regenerates instead
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
fix=0
[ "${1:-}" = "--fix" ] && fix=1
PY=$(command -v "${PY:-${PYTHON:-python3}}")
PY=$(realpath -s "$PY")
failed=0

step "checking the C++ formatting (clang-format)"
mapfile -t sources < <(git ls-files '*.cc' '*.h')
if [ "$fix" = 1 ]; then
  clang-format -i "${sources[@]}"
elif ! clang-format --dry-run -Werror "${sources[@]}" 2>/tmp/tressa-format.$$; then
  head -n 40 /tmp/tressa-format.$$ >&2
  echo "error: formatting differs from .clang-format; fix it with: bash scripts/check_sources.sh --fix" >&2
  failed=1
fi
rm -f /tmp/tressa-format.$$

# generator:output pairs; each generator takes the output path as its argument.
GENERATED=(
  gen_pdf_doc_encoding.py:src/base/pdf_doc_encoding_table.cc
  gen_simple_encoding_tables.py:src/fonts/simple_encoding_tables.cc
  gen_standard_font_metrics.py:src/fonts/standard_font_metrics_data.cc
  gen_glyph_list.py:src/fonts/glyph_list_tables.cc
)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for pair in "${GENERATED[@]}"; do
  generator=${pair%%:*}
  output=${pair#*:}
  step "checking $output against tools/$generator"
  if ! (cd tools && "$PY" "$generator" "$scratch/out" >"$scratch/log" 2>&1); then
    cat "$scratch/log" >&2
    echo "error: tools/$generator failed" >&2
    failed=1
  elif [ "$fix" = 1 ]; then
    cp "$scratch/out" "$output"
  elif ! cmp -s "$scratch/out" "$output"; then
    diff -u "$output" "$scratch/out" | head -n 20 >&2 || true
    echo "error: $output is stale; regenerate it with: (cd tools && python3 $generator ../$output)" >&2
    failed=1
  fi
done
step "checking src/py/api_signatures.h and the stubs against tools/py_api_table.py"
if [ "$fix" = 1 ]; then
  "$PY" tools/gen_py_api.py
elif ! "$PY" tools/gen_py_api.py --check; then
  echo "error: regenerate them with: python3 tools/gen_py_api.py" >&2
  failed=1
fi

# The Unicode tables follow the Unicode version of the Python that made them
# (15.0.0: Python 3.12), so they are checked with such a Python where there is one.
unicode_python=""
for candidate in python3.12 "$(pyenv root 2>/dev/null)"/versions/3.12*/bin/python3; do
  if command -v "$candidate" >/dev/null 2>&1 &&
    "$candidate" -c 'import sys, unicodedata; sys.exit(unicodedata.unidata_version != "15.0.0")' 2>/dev/null; then
    unicode_python=$(command -v "$candidate")
    break
  fi
done
step "checking src/base/unicode_tables.cc against tools/gen_unicode_tables.py"
if [ -z "$unicode_python" ]; then
  echo "    skipped: no Python with Unicode 15.0.0 (Python 3.12) here"
elif [ "$fix" = 1 ]; then
  "$unicode_python" tools/gen_unicode_tables.py
elif ! "$unicode_python" tools/gen_unicode_tables.py --check; then
  echo "error: regenerate it with: $unicode_python tools/gen_unicode_tables.py" >&2
  failed=1
fi
exit "$failed"
