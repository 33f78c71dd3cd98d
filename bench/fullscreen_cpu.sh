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
. "$(dirname "$0")/desktopkit.sh"
startdesktop
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=${SDL_RENDER_DRIVER:-software}

size() { xwininfo -id "$1" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }

for zx in "$@"; do
  ERR="$WORK/err.txt" startprogram "$zx"
  cycledefault "$MODE" 5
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
