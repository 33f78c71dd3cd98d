#!/bin/bash
# SPDX-License-Identifier: MIT
# Builds the program and starts it (in a window; pass --headless for none).
# Installs only what building and running need (scripts/setup.sh run), and
# so builds in a folder of its own without the tests and benchmarks, whose
# libraries that set leaves out.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh run
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DZX_TESTS=OFF -DZX_BENCH=OFF >/dev/null
cmake --build build-release -j"$(nproc)" --target zorpinex
exec build-release/zorpinex "$@"
