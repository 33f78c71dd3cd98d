#!/bin/bash
# Builds the program and starts it (in a window; pass --headless for none).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target zorpinex
exec build/zorpinex "$@"
