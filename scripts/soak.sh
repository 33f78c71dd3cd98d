#!/bin/bash
# SPDX-License-Identifier: MIT
# A long soak of the whole program on random keys, in every adapter
# profile, under AddressSanitizer, UndefinedBehaviorSanitizer and
# LeakSanitizer; prints the runs, keys, pictures and files it checked.
#   scripts/soak.sh [DURATION_SECONDS] [SEED]     (default 3600 s, seed 1)
set -euo pipefail
cd "$(dirname "$0")/.."
DURATION=${1:-3600}
SEED=${2:-1}
scripts/setup.sh
cmake --preset asan >/dev/null
cmake --build --preset asan -j"$(nproc)" --target test_soak
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
ZX_SOAK_SECONDS="$DURATION" ZX_SOAK_SEED="$SEED" \
  build-asan/tests/test_soak --gtest_filter='SoakLong.*'
