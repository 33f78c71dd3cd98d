#!/bin/sh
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
scripts/setup.sh emscripten console-data nodejs cmake make libjs-leaflet
# Debian's emscripten finds its JavaScript modules in Debian's folder, which
# a newer node than Debian's does not search by itself.
export NODE_PATH=/usr/share/nodejs
JOBS=$(nproc)
[ "$JOBS" -gt 6 ] && JOBS=6
emcmake cmake -S host/web -B build-web -DCMAKE_BUILD_TYPE=Release ${ZX_WEB_CMAKE_ARGS:-} >/dev/null
cmake --build build-web -j"$JOBS"
gz=$(for f in build-web/page/*; do gzip -9c "$f" | wc -c; done | awk '{s += $1} END {printf "%d", s / 1024}')
echo "web.sh: the page is in build-web/page ($gz KiB compressed, both builds)"
[ "$BUILD_ONLY" -eq 1 ] && exit 0
echo "web.sh: open http://127.0.0.1:$PORT/ (Ctrl+C stops the server)"
exec node host/web/serve.mjs build-web/page --port "$PORT"
