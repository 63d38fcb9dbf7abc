#!/usr/bin/env bash
# Runs every test: installs what is missing, builds the core and the C++ unit
# tests, runs them with ctest (which also replays the fuzz targets' seeds and
# saved crash inputs), installs the Python module and runs pytest; then builds
# the C++ tests again with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs ctest under them. Exits non-zero when anything fails.
# TRESSA_SANITIZE=0 skips the sanitizer build; TRESSA_SANITIZE=1 runs only it.
set -euo pipefail
cd "$(dirname "$0")/.."
PY=${PYTHON:-python3}
sanitize=${TRESSA_SANITIZE:-both}

bash scripts/setup.sh

# Lets ccache share results between checkouts of the project.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(cd .. && pwd)}" CCACHE_NOHASHDIR=1
jobs=$(nproc)

# Configures, builds and runs ctest in a build folder; further arguments go
# to cmake.
run_ctest() {
  local build_dir=$1
  shift
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTRESSA_BUILD_TESTS=ON "$@"
  cmake --build "$build_dir" -j "$jobs"
  (cd "$build_dir" && ctest --output-on-failure -j "$jobs")
}

if [ "$sanitize" != "1" ]; then
  # The C++ benchmarks are built (not run), so that they keep building.
  run_ctest build/cpp -DTRESSA_SANITIZE=OFF -DTRESSA_BUILD_BENCHMARKS=ON

  "$PY" -m pip install -q --no-build-isolation .
  # Any non-zero status fails, 5 (no test collected) included.
  "$PY" -m pytest -q tests/python
fi

if [ "$sanitize" != "0" ]; then
  # -O1 with line tables only: the reports keep their file and line, and the
  # build takes about half the time of -O2 with full debug information.
  UBSAN_OPTIONS=print_stacktrace=1 run_ctest build/cpp-sanitize -DTRESSA_SANITIZE=ON \
    -DTRESSA_BUILD_BENCHMARKS=OFF -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
fi
