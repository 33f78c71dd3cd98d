#!/bin/bash
# SPDX-License-Identifier: MIT
# The web page's tests: builds it (scripts/web.sh), runs the engine's tests
# under node on the WebAssembly build, then the page and the explorer in
# Debian's chromium.
# Exit status 77 (skipped, the reason in one line) when a piece is missing.
#   tests/web/run.sh NATIVE_BINARY
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
binary=$1
command -v emcc >/dev/null || { echo "SKIP: emscripten is not installed (scripts/setup.sh installs it)"; exit 77; }
command -v node >/dev/null || { echo "SKIP: node is not installed"; exit 77; }
ZX_WEB_CMAKE_ARGS=-DZX_WERROR=ON "$root/scripts/web.sh" --build-only || exit 1
(cd "$root/build-web" && ctest --output-on-failure) || exit 1
if [ ! -d "$here/node_modules/playwright-core" ]; then
  (cd "$here" && npm ci --no-audit --no-fund --loglevel=error) ||
    { echo "SKIP: playwright-core could not be installed from the npm registry"; exit 77; }
fi
# The program's page, then the explorer's: a failure of either fails, else a
# skip of either skips.
node "$here/browser_test.mjs" --binary "$binary" --page "$root/build-web/page"
program=$?
node "$here/explore_test.mjs" --binary "$binary" --page "$root/build-web/page"
explorer=$?
for s in $program $explorer; do [ "$s" -ne 0 ] && [ "$s" -ne 77 ] && exit 1; done
[ "$program" -eq 77 ] || [ "$explorer" -eq 77 ] && exit 77
exit 0
