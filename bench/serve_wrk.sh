#!/bin/bash
# SPDX-License-Identifier: MIT
# The tile server under wrk: requests per second and latency (p50, p99) for
# tiles from the cache, and for tiles that must be computed (every request
# a tile not asked for before). Starts its own server on a free port and
# stops it by its pid.
#   bench/serve_wrk.sh [BINARY] [SECONDS] [CONNECTIONS]
set -u
ZX=${1:-build/zorpinex}
SECS=${2:-10}
CONNS=${3:-16}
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

# Cached: one tile, computed once before the run.
curl -s -o /dev/null "$url/tile/phase/2/1/1.png"
echo "== one tile from the cache"
wrk -t4 -c"$CONNS" -d"${SECS}s" --latency "$url/tile/phase/2/1/1.png" | grep -E "Requests/sec|Latency  |50%|99%|Non-2xx"

# Computed: each request a tile of zoom 12 that no request asked for before
# (the default view, iterations 256).
cat >"$work/fresh.lua" <<'LUA'
local threads = 0
setup = function(thread)
  threads = threads + 1
  thread:set("tid", threads)
end
local n = 0
request = function()
  -- Each thread its own tiles: the lanes of a stride of 8.
  n = n + 1
  local id = (n * 8 + tid) * 7919
  return wrk.format("GET", string.format("/tile/phase/12/%d/%d.png", id % 4096, math.floor(id / 4096) % 4096))
end
LUA
echo "== tiles computed on every core, one at a time"
wrk -t4 -c"$CONNS" -d"${SECS}s" --latency -s "$work/fresh.lua" "$url" | grep -E "Requests/sec|Latency  |50%|99%|Non-2xx"
curl -s "$url/status"
