#!/bin/bash
# SPDX-License-Identifier: MIT
# What colour cycling costs in a window and in fullscreen: the program's CPU
# time over some seconds of cycling the default picture, first in its
# window (1080 x 810 for 640 x 480), then fullscreen, on a 1920 x 1080 Xvfb
# with openbox and SDL's software renderer. Give two binaries to compare
# them in the same run.
#
#   bench/fullscreen_cpu.sh "ZORPINEX [OPTIONS]" ["ZORPINEX [OPTIONS]"...]
#
# CYCLE_SECONDS (default 10) is how long each case is measured; CYCLE_MODE
# the mode menu's letter (default b: 640 x 480; e is 1280 x 1024);
# SDL_RENDER_DRIVER another renderer (opengl: Mesa's, in software here).
# Prints per binary: percent of one core windowed and fullscreen, and the
# ratio.
set -u
SECONDS_MEASURED=${CYCLE_SECONDS:-10}
MODE=${CYCLE_MODE:-b}
WORK=$(mktemp -d /tmp/zx-cycle-XXXXXX)
PIDS=()
cleanup() {
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$WORK/display" 2>/dev/null &
PIDS+=($!)
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$WORK/display")"
openbox >/dev/null 2>&1 &
PIDS+=($!)
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done
export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config"
mkdir -p "$HOME"
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=${SDL_RENDER_DRIVER:-software}

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
measure() {  # PID -> percent of one core over SECONDS_MEASURED
  local a b
  a=$(ticks "$1")
  sleep "$SECONDS_MEASURED"
  b=$(ticks "$1")
  awk -v d=$((b - a)) -v hz="$(getconf CLK_TCK)" -v s="$SECONDS_MEASURED" \
    'BEGIN { printf "%.1f", 100 * d / hz / s }'
}
size() { xwininfo -id "$1" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }

for zx in "$@"; do
  rm -rf "$XDG_CONFIG_HOME"
  $zx >/dev/null 2>"$WORK/err.txt" &
  pid=$!
  win=""
  for _ in $(seq 100); do
    win=$(xdotool search --onlyvisible --name '^zorpinex' 2>/dev/null | head -n1)
    [ -n "$win" ] && break
    sleep 0.1
  done
  sleep 1
  xdotool windowfocus --sync "$win"
  xdotool type --delay 100 xx
  sleep 3
  # The default picture, then colour cycling.
  xdotool type --delay 100 "${MODE}a"
  sleep 2.5
  for _ in 1 2 3 4 5 6 7; do xdotool key Return; sleep 0.1; done
  xdotool type --delay 100 aa
  sleep 5
  xdotool key Return
  sleep 1
  windowed=$(measure $pid)
  wsize=$(size "$win")
  xdotool key F11
  sleep 2
  full=$(measure $pid)
  fsize=$(size "$win")
  echo "$zx: cycling in a window ($wsize): $windowed %, fullscreen ($fsize): $full %, ratio" \
    "$(awk -v w="$windowed" -v f="$full" 'BEGIN { if (w > 0) printf "%.2f", f / w; else print "-" }')"
  kill "$pid"
  wait "$pid" 2>/dev/null
done
