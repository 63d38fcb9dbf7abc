#!/usr/bin/env bash
# Fuzzing: installs clang and libFuzzer (setup.sh --fuzz), builds every fuzz
# target with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer in
# build/fuzz, writes the seed corpora, runs each target for N minutes, one
# after the other on one core, and prints a report: executions, executions per
# second, coverage (edges and features), peak memory of the fuzzing process,
# the outcome, and the slowest input found. The slowest input is measured by
# replaying everything the run kept through the target built without
# sanitizers (build/fuzz-replay): its time there and the peak memory of a
# process that opens only it. --jobs J runs J targets at a time (one core
# each) instead. The fuzz build uses clang 14 unless CC and CXX in the
# environment name other compilers.
#
#   bash scripts/fuzz.sh [--minutes N] [--jobs J] [target ...]   run (default: 1 minute, every target)
#   bash scripts/fuzz.sh --report [target ...]        the report of the last run only
#
# Inputs that reach new code are kept in build/fuzz/work/<target>/ and reused
# by the next run. A crash, leak, timeout or out-of-memory leaves its input in
# build/fuzz/artifacts/<target>/ and its log in build/fuzz/logs/<target>.log;
# once fixed, copy the input into fuzz/crashes/<target>/ so that every test
# run replays it.
set -euo pipefail
cd "$(dirname "$0")/.."

minutes=1
jobs=1
report_only=0
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --minutes) minutes="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --report) report_only=1; shift ;;
    -h|--help) sed -n '2,21p' "$0"; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done
if [ ${#targets[@]} -eq 0 ]; then
  for source in fuzz/*_fuzzer.cc; do
    name=$(basename "$source" _fuzzer.cc)
    targets+=("$name")
  done
fi

build=build/fuzz
replay=build/fuzz-replay
logs=$build/logs

if [ "$report_only" = 0 ]; then
  bash scripts/setup.sh --fuzz
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(cd .. && pwd)}" CCACHE_NOHASHDIR=1
  # clang 14 unless the environment names a compiler.
  CC="${CC:-clang-14}" CXX="${CXX:-clang++-14}" cmake -S . -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTRESSA_BUILD_TESTS=OFF -DTRESSA_BUILD_FUZZERS=ON >/dev/null
  build_targets=(fuzz_make_seeds)
  for t in "${targets[@]}"; do build_targets+=("fuzz_$t"); done
  cmake --build "$build" -j "$(nproc)" -t "${build_targets[@]}"
  cmake -S . -B "$replay" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRESSA_BUILD_TESTS=ON \
    -DTRESSA_SANITIZE=OFF >/dev/null
  replay_targets=()
  for t in "${targets[@]}"; do replay_targets+=("fuzz_$t"); done
  cmake --build "$replay" -j "$(nproc)" -t "${replay_targets[@]}"
  "$build/fuzz/fuzz_make_seeds" "$build/seeds" >/dev/null
  mkdir -p "$logs"
  # One target: fuzz it, then replay what it kept to find its slowest input.
  fuzz_target() {
    local t=$1 corpora slowest
    mkdir -p "$build/work/$t" "$build/artifacts/$t"
    corpora=("$build/work/$t" "$build/seeds/$t")
    for d in "fuzz/corpus/$t" "fuzz/crashes/$t"; do [ -d "$d" ] && corpora+=("$d"); done
    echo "fuzzing $t for $minutes minute(s)"
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "$build/fuzz/fuzz_$t" -max_total_time=$((minutes * 60)) -dict=fuzz/pdf.dict \
      -timeout=10 -rss_limit_mb=2048 -report_slow_units=1 -print_final_stats=1 \
      -artifact_prefix="$build/artifacts/$t/" "${corpora[@]}" >"$logs/$t.log" 2>&1 || true
    # The slowest input, then the peak memory of that input alone.
    "$replay/fuzz/fuzz_$t" "${corpora[@]}" >"$logs/$t.replay" 2>&1 || true
    slowest=$(sed -n 's/.*slowest [0-9.]* s: \(.*\); peak memory.*/\1/p' "$logs/$t.replay")
    [ -n "$slowest" ] && "$replay/fuzz/fuzz_$t" "$slowest" >>"$logs/$t.replay" 2>&1 || true
  }
  running=0
  for t in "${targets[@]}"; do
    if [ "$running" -ge "$jobs" ]; then
      wait -n || true
      running=$((running - 1))
    fi
    fuzz_target "$t" &
    running=$((running + 1))
  done
  wait
fi

# One line per target from its logs.
stat() { grep -o "^stat::$1: *[0-9]*" "$2" | tail -1 | grep -o '[0-9]*$' || echo "-"; }
printf '%-20s %11s %8s %6s %7s %8s  %-8s %s\n' target runs exec/s cov ft peak_MB outcome \
  "slowest input (release replay; alone: time, peak memory)"
failed=0
for t in "${targets[@]}"; do
  log=$logs/$t.log
  if [ ! -f "$log" ]; then
    printf '%-20s %s\n' "$t" "no log"
    continue
  fi
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || echo "-")
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || echo "-")
  outcome=ok
  if grep -q 'ERROR: libFuzzer\|ERROR: AddressSanitizer\|ERROR: LeakSanitizer\|runtime error:\|deadly signal' "$log"; then
    outcome="FAILED: $(grep -m1 -o 'ERROR: [A-Za-z]*: [a-z-]*\|runtime error: .*\|deadly signal' "$log" | head -c 60)"
    failed=1
  fi
  slowest="-"
  if [ -f "$logs/$t.replay" ]; then
    slowest=$(sed -n 's/.*slowest \([0-9.]*\) s: \(.*\); peak memory.*/\1 s \2/p' "$logs/$t.replay" | head -1)
    alone=$(sed -n 's/^1 inputs; slowest \([0-9.]*\) s:.*peak memory \([0-9]*\) MB.*/\1 s, \2 MB/p' \
      "$logs/$t.replay" | tail -1)
    slowest="${slowest%% *} s (alone ${alone:-?}): $(basename "${slowest##* }")"
  fi
  printf '%-20s %11s %8s %6s %7s %8s  %-8s %s\n' "$t" "$(stat number_of_executed_units "$log")" \
    "$(stat average_exec_per_sec "$log")" "$cov" "$ft" "$(stat peak_rss_mb "$log")" "$outcome" \
    "$slowest"
done
exit "$failed"
