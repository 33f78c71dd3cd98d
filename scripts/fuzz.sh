#!/bin/bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each for a
# bounded time: the key-script parser, the float field editor, the GIF
# encoder, the text `zorpinex render` reads. Corpora grow in
# build-fuzz/corpus/, crashes land in build-fuzz/.
#   scripts/fuzz.sh [SECONDS_EACH]     (default 20)
set -euo pipefail
cd "$(dirname "$0")/.."
EACH=${1:-20}
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ not found, fuzzing skipped"
  exit 0
fi
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)" --target fuzz_keyscript fuzz_floatinput fuzz_gif fuzz_rendertext
for t in keyscript floatinput gif rendertext; do
  # Absolute paths: a target may change its working directory (the GIF
  # target writes its files in a scratch directory).
  corpus=$PWD/build-fuzz/corpus/$t
  mkdir -p "$corpus"
  echo "== fuzz $t for $EACH s =="
  build-fuzz/fuzz/fuzz_$t -max_total_time="$EACH" -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$PWD/build-fuzz/" "$corpus"
done
