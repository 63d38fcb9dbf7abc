#!/usr/bin/env bash
# Runs every test: installs what is missing, builds the core and the C++ unit
# tests, runs them with ctest, installs the Python module and runs pytest.
# Exits non-zero when anything fails. TRESSA_SANITIZE=1 builds the C++ tests
# with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
PY=${PYTHON:-python3}

bash scripts/setup.sh

build_dir=build/cpp
san=OFF
bench=ON  # the C++ benchmarks are built (not run), so that they keep building
if [ "${TRESSA_SANITIZE:-0}" = "1" ]; then
  build_dir=build/cpp-sanitize
  san=ON
  bench=OFF
fi
jobs=$(nproc)
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTRESSA_BUILD_TESTS=ON -DTRESSA_BUILD_BENCHMARKS="$bench" -DTRESSA_SANITIZE="$san"
cmake --build "$build_dir" -j "$jobs"
(cd "$build_dir" && ctest --output-on-failure -j "$jobs")

"$PY" -m pip install -q --no-build-isolation .
# Any non-zero status fails, 5 (no test collected) included.
"$PY" -m pytest -q tests/python
