#!/bin/bash
# SPDX-License-Identifier: MIT
# Builds everything and runs every test: once normally (warnings as
# errors), once under AddressSanitizer and UndefinedBehaviorSanitizer, once
# under ThreadSanitizer, then each fuzz target for a short while; beside the
# last two, a five-minute soak of the sanitizer build. Ends with one summary
# line.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test
JOBS=${ZX_JOBS:-$(nproc)}  # ZX_JOBS: fewer on a shared machine
PASSED=0
FAILED=0
SKIPPED=0  # counted apart: a test that could not run has not passed
# The last line: passed and failed, and those that could not run here.
summary() {
  echo "tests: $PASSED passed, $1 failed$([ "$SKIPPED" -gt 0 ] && echo " ($SKIPPED skipped, each saying why above)")"
}
# run_suite PRESET DIR: configure, build and test with a preset of
# CMakePresets.json whose build folder is DIR.
run_suite() {
  local preset=$1 dir=$2
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$JOBS"
  local log="$dir/ctest-summary.log"
  local status=0
  ctest --preset "$preset" -j"$JOBS" | tee "$log" || status=$?
  local total failed skipped
  total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -1)
  failed=$(sed -n 's/.*, \([0-9]*\) tests failed out of.*/\1/p' "$log" | tail -1)
  skipped=$(grep -cE '^[[:space:]]*[0-9]+ - .* \(Skipped\)$' "$log" || true)
  total=${total:-0}
  failed=${failed:-0}
  PASSED=$((PASSED + total - failed - skipped))
  FAILED=$((FAILED + failed))
  SKIPPED=$((SKIPPED + skipped))
  if [ "$status" -ne 0 ] || [ "$total" -eq 0 ]; then
    summary $((FAILED > 0 ? FAILED : 1))
    exit 1
  fi
}
echo "== build and test =="
run_suite dev build
echo "== build and test under ASan + UBSan =="
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite asan build-asan
# The soak runs one program at a time: it goes on beside the passes below.
SOAK_SECONDS=${ZX_CI_SOAK_SECONDS:-300}
echo "== soak under ASan + UBSan for $SOAK_SECONDS s, in the background =="
# A group of its own, so that an early end of this script ends it too.
setsid scripts/soak.sh "$SOAK_SECONDS" 1 >build-asan/soak.log 2>&1 &
SOAK_PID=$!
trap 'kill -- -"$SOAK_PID" 2>/dev/null' EXIT
echo "== build and test under ThreadSanitizer =="
# Races are looked for in our code; the X and GL libraries are not built
# with the sanitizer (the preset's TSAN_OPTIONS, tests/tsan.supp).
run_suite tsan build-tsan
echo "== fuzz targets, a short run each =="
scripts/fuzz.sh 20
echo "== the soak's end =="
if wait "$SOAK_PID"; then
  trap - EXIT
  grep '^soak:' build-asan/soak.log || true
  PASSED=$((PASSED + 1))
else
  cat build-asan/soak.log
  FAILED=$((FAILED + 1))
  summary "$FAILED"
  exit 1
fi
summary "$FAILED"
