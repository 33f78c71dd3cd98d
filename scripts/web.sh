#!/bin/sh
# SPDX-License-Identifier: MIT
# The web page: installs what is missing (Debian's emscripten), builds the
# page into build-web/ and serves it on localhost, cross-origin isolated so
# pictures are computed on worker threads.
#
#   scripts/web.sh [--build-only] [--port N]     (default port 8016)
set -e
cd "$(dirname "$0")/.."
BUILD_ONLY=0
PORT=8016
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) BUILD_ONLY=1 ;;
    --port) shift; PORT="$1" ;;
    -h|--help) sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done
case "$PORT" in
  ''|*[!0-9]*) echo "web.sh: --port takes a number from 1 to 65535, not '$PORT'" >&2; exit 2 ;;
esac
if [ "$PORT" -lt 1 ] || [ "$PORT" -gt 65535 ]; then
  echo "web.sh: --port takes a number from 1 to 65535, not '$PORT'" >&2
  exit 2
fi
# A port someone else listens on is said now, before a build of minutes,
# and not after the address to open has been printed.
port_taken() {
  command -v node >/dev/null || return 1
  node -e "const s = require('net').createServer();
    s.once('error', (e) => process.exit(e.code === 'EADDRINUSE' ? 0 : 1));
    s.listen($PORT, '127.0.0.1', () => s.close(() => process.exit(1)));"
}
if [ "$BUILD_ONLY" -eq 0 ] && port_taken; then
  echo "web.sh: port $PORT is taken (something else listens on 127.0.0.1:$PORT); choose another with scripts/web.sh --port N" >&2
  exit 1
fi
scripts/setup.sh web
# Debian's emscripten finds its JavaScript modules in Debian's folder, which
# a newer node than Debian's does not search by itself.
export NODE_PATH=/usr/share/nodejs
JOBS=$(nproc)
[ "$JOBS" -gt 6 ] && JOBS=6
emcmake cmake -S host/web -B build-web -DCMAKE_BUILD_TYPE=Release ${ZX_WEB_CMAKE_ARGS:-} >/dev/null
cmake --build build-web -j"$JOBS"
gz=$(find build-web/page -type f | while read -r f; do gzip -9c "$f" | wc -c; done | awk '{s += $1} END {printf "%d", s / 1024}')
echo "web.sh: the page is in build-web/page ($gz KiB compressed, both builds)"
[ "$BUILD_ONLY" -eq 1 ] && exit 0
echo "web.sh: starting the server on port $PORT (Ctrl+C stops it; --port N for another)"
exec node host/web/serve.mjs build-web/page --port "$PORT"
