#!/bin/bash
# SPDX-License-Identifier: MIT
# The tile server under wrk: requests per second and latency (p50, p99) for
# tiles from the cache (with CONNECTIONS and with 1000 connections), and
# for tiles that must be computed (every request a tile not asked for
# before); then `zorpinex render` of the same tiles' rectangles, one command
# a tile, so that tiles/s served fresh stand beside tiles/s rendered by the
# command. Starts its own server on a free port and stops it by its pid.
#   bench/serve_wrk.sh [BINARY] [SECONDS] [CONNECTIONS] [RENDERED]
set -u
ZX=${1:-build/zorpinex}
SECS=${2:-10}
CONNS=${3:-16}
RENDERED=${4:-100}  # tiles the render command draws for the comparison
PY=/usr/bin/python3
command -v wrk >/dev/null || { echo "serve_wrk: wrk is not installed (apt-get install wrk)"; exit 77; }
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$work"' EXIT
"$ZX" serve --port 0 >"$work/out" 2>"$work/err" &
pid=$!
for _ in $(seq 100); do [ -s "$work/out" ] && break; sleep 0.05; done
url=$(head -1 "$work/out")
[ -n "$url" ] || { echo "serve_wrk: the server did not start: $(cat "$work/err")"; exit 1; }
url=${url%/}
echo "serve_wrk: $url, $CONNS connections, $SECS s each, $(nproc) cores"
summary='Requests/sec|Latency  |50%|99%|Non-2xx|Socket errors'

# Cached: one tile, computed once before the run.
curl -s -o /dev/null "$url/tile/phase/2/1/1.png"
echo "== one tile from the cache"
wrk -t4 -c"$CONNS" -d"${SECS}s" --latency "$url/tile/phase/2/1/1.png" | grep -E "$summary"
echo "== one tile from the cache, 1000 connections"
wrk -t8 -c1000 -d"${SECS}s" --latency "$url/tile/phase/2/1/1.png" | grep -E "$summary"

# Computed: each request a tile of zoom 12 that no request asked for before
# (the default view, iterations 256). Thread t's n-th request is tile
# (id % 4096, id / 4096 % 4096) with id = (8 n + t) 7919.
cat >"$work/fresh.lua" <<'LUA'
local threads = 0
setup = function(thread)
  threads = threads + 1
  thread:set("tid", threads)
end
local n = 0
request = function()
  n = n + 1
  local id = (n * 8 + tid) * 7919
  return wrk.format("GET", string.format("/tile/phase/12/%d/%d.png", id % 4096, math.floor(id / 4096) % 4096))
end
LUA
echo "== tiles computed on every core, one at a time"
wrk -t4 -c"$CONNS" -d"${SECS}s" --latency -s "$work/fresh.lua" "$url" | tee "$work/fresh" | grep -E "$summary"
curl -s "$url/status"
served=$(awk '/Requests\/sec/ {print $2}' "$work/fresh")

# The same tiles' rectangles, the first of each thread's in turn, by the
# render command: the root is the default picture's, 6 x 4.5 from (0, 0).
"$PY" - "$RENDERED" >"$work/tiles" <<'PY'
import sys
count = int(sys.argv[1])
n, out = 1, []
while len(out) < count:
    for tid in range(1, 5):
        i = (n * 8 + tid) * 7919
        x, y = i % 4096, (i // 4096) % 4096
        w, h = 6 / 4096, 4.5 / 4096
        out.append(f"{x} {y} {x * w!r} {w!r} {(4095 - y) * h!r} {h!r}")
    n += 1
print("\n".join(out[:count]))
PY
read -r x y left width bottom height <"$work/tiles"
"$ZX" render --xcorner "$left" --xside "$width" --ycorner "$bottom" --yside "$height" --size 256x256 --quiet \
  -o "$work/first.png"
curl -s -o "$work/served.png" "$url/tile/phase/12/$x/$y.png"
cmp -s "$work/first.png" "$work/served.png" && same=yes || same=NO
start=$(date +%s.%N)
while read -r x y left width bottom height; do
  "$ZX" render --xcorner "$left" --xside "$width" --ycorner "$bottom" --yside "$height" --size 256x256 --quiet \
    --force -o "$work/t.png" || exit 1
done <"$work/tiles"
end=$(date +%s.%N)
rendered=$("$PY" -c "print(f'{$RENDERED / ($end - $start):.1f}')")
echo "== the render command, one run a tile, $RENDERED of the same tiles (the first served tile byte for byte: $same)"
echo "tiles/s served fresh: $served; tiles/s rendered by the command: $rendered"
