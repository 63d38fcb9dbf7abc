#!/usr/bin/env bash
# Installs what tressa needs to build and test on a Debian machine: system
# libraries and tools with apt-get, Python packages with pip. Safe to run twice:
# it only installs what is missing. With --fuzz it also installs clang and
# libFuzzer, which only the libFuzzer build (scripts/fuzz.sh) needs.
set -euo pipefail

# What each group is for: the build; the libraries the core links; the C++
# tests; what the build and tests read or run (qpdf encrypts test documents,
# poppler-data's CJK CMaps, aglfn's glyph lists and the URW fonts' metric
# files feed the generated font tables, and the installed fonts are also
# test fixtures);
# python3-pdfminer for tools/gen_standard_font_metrics.py; clang-format for
# the repository's style and ccache, which the build uses when present.
APT_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libre2-dev libtbb-dev libfreetype-dev zlib1g-dev nettle-dev libbrotli-dev
  libgtest-dev googletest
  qpdf poppler-data aglfn fonts-urw-base35 fonts-dejavu-core
  python3-pdfminer
  clang-format ccache
)
PIP_PACKAGES=(nanobind scikit-build-core pytest mypy tqdm pyarrow pandas)
# Ray Data for tressa.ray and its tests (a real local cluster); the version the
# tests were written against (it needs Python 3.10 or later; CI has 3.11).
RAY_REQUIREMENT="ray[data]==2.60.1"
if [ "${1:-}" = "--fuzz" ]; then
  APT_PACKAGES+=(clang-14 libclang-rt-14-dev)
fi

missing=()
for p in "${APT_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi

PY=${PYTHON:-python3}
for p in "${PIP_PACKAGES[@]}"; do
  mod=${p//-/_}
  "$PY" -c "import $mod" 2>/dev/null || "$PY" -m pip install -q "$p"
done
"$PY" -c "import ray.data" 2>/dev/null || "$PY" -m pip install -q "$RAY_REQUIREMENT"
