#!/bin/bash
# Builds the program and starts it (in a window; pass --headless for none).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target zorpinex
exec build/zorpinex "$@"
