#!/usr/bin/env bash
# Runs every test, installing what is missing first (scripts/setup.sh test):
#   1. the source checks: formatting and the generated tables (check_sources.sh);
#   2. the core and the C++ unit tests, run with ctest (which also replays the
#      fuzz targets' seeds and saved crash inputs), and the C++ benchmarks,
#      built but not run;
#   3. tressa installed into the project's virtual environment and the Python
#      tests (pytest; the stubs with mypy --strict);
#   4. the wheel: built, made self-contained and tried in a bare Debian root
#      (scripts/wheel.sh --check);
#   5. the C++ tests again with AddressSanitizer and UndefinedBehaviorSanitizer.
# Exits non-zero when anything fails. TRESSA_SANITIZE=0 skips step 5,
# TRESSA_SANITIZE=1 runs only it; TRESSA_WHEEL=0 skips step 4. PYTHON chooses
# the interpreter the virtual environment is made from.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
sanitize=${TRESSA_SANITIZE:-both}
started=$SECONDS

install_prerequisites test

# Lets ccache share results between checkouts of the project.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(cd .. && pwd)}" CCACHE_NOHASHDIR=1
jobs=$(nproc)

# Configures, builds and runs ctest in a build folder; further arguments go
# to cmake.
run_ctest() {
  local build_dir=$1
  shift
  step "configuring $build_dir"
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTRESSA_BUILD_TESTS=ON -DPython3_EXECUTABLE="$PY" "$@" >/dev/null
  step "building $build_dir"
  cmake --build "$build_dir" -j "$jobs"
  step "running the C++ tests of $build_dir (ctest)"
  (cd "$build_dir" && ctest --output-on-failure -j "$jobs")
}

if [ "$sanitize" != "1" ]; then
  PY=$PY bash scripts/check_sources.sh

  run_ctest build/cpp -DTRESSA_SANITIZE=OFF -DTRESSA_BUILD_BENCHMARKS=ON

  install_tressa
  step "running the Python tests (pytest)"
  # Any non-zero status fails, 5 (no test collected) included.
  "$PY" -m pytest -q tests/python

  if [ "${TRESSA_WHEEL:-1}" != 0 ]; then
    PYTHON=$PY bash scripts/wheel.sh --check
  fi
fi

if [ "$sanitize" != "0" ]; then
  # -O1 with line tables only: the reports keep their file and line, and the
  # build takes about half the time of -O2 with full debug information.
  UBSAN_OPTIONS=print_stacktrace=1 run_ctest build/cpp-sanitize -DTRESSA_SANITIZE=ON \
    -DTRESSA_BUILD_BENCHMARKS=OFF -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
fi
step "all tests passed in $(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s"
