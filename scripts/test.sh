#!/bin/bash
# Builds everything and runs every test: once normally (warnings as
# errors), once under AddressSanitizer and UndefinedBehaviorSanitizer, then
# each fuzz target for a short while. Ends with one summary line.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
JOBS=$(nproc)
PASSED=0
FAILED=0
# run_suite PRESET DIR: configure, build and test with a preset of
# CMakePresets.json whose build folder is DIR.
run_suite() {
  local preset=$1 dir=$2
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$JOBS"
  local log="$dir/ctest-summary.log"
  local status=0
  ctest --preset "$preset" -j"$JOBS" | tee "$log" || status=$?
  local total failed
  total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -1)
  failed=$(sed -n 's/.*, \([0-9]*\) tests failed out of.*/\1/p' "$log" | tail -1)
  total=${total:-0}
  failed=${failed:-0}
  PASSED=$((PASSED + total - failed))
  FAILED=$((FAILED + failed))
  if [ "$status" -ne 0 ] || [ "$total" -eq 0 ]; then
    echo "tests: $PASSED passed, $((FAILED > 0 ? FAILED : 1)) failed"
    exit 1
  fi
}
echo "== build and test =="
run_suite dev build
echo "== build and test under ASan + UBSan =="
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite asan build-asan
echo "== fuzz targets, a short run each =="
scripts/fuzz.sh 20
echo "tests: $PASSED passed, $FAILED failed"
