#!/bin/bash
# SPDX-License-Identifier: MIT
# What the program costs while nobody works with it: its CPU time over 10 s
# at an idle menu, and while colours cycle with the window minimised, in a
# window on a 1920 x 1080 Xvfb with openbox and a PulseAudio null sink (as a
# desktop has them). Give two binaries to compare them in the same run.
#
#   bench/idle_cpu.sh "ZORPINEX [OPTIONS]" ["ZORPINEX [OPTIONS]"...]
#
# Prints one line per binary and case: percent of one core.
set -u
SECONDS_MEASURED=${IDLE_SECONDS:-10}
WORK=$(mktemp -d /tmp/zx-idle-XXXXXX)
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
export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config"
mkdir -p "$HOME"
export PULSE_SERVER="unix:$WORK/pulse" PULSE_RUNTIME_PATH="$WORK/pulse-run"
mkdir -p "$PULSE_RUNTIME_PATH"
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --system=false \
  -L "module-native-protocol-unix socket=$WORK/pulse auth-anonymous=1" -L module-null-sink \
  >/dev/null 2>&1 &
PIDS+=($!)
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=pulseaudio
sleep 1

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
measure() {  # PID -> percent of one core over SECONDS_MEASURED
  local a b
  a=$(ticks "$1")
  sleep "$SECONDS_MEASURED"
  b=$(ticks "$1")
  awk -v d=$((b - a)) -v hz="$(getconf CLK_TCK)" -v s="$SECONDS_MEASURED" \
    'BEGIN { printf "%.1f", 100 * d / hz / s }'
}

for zx in "$@"; do
  rm -rf "$XDG_CONFIG_HOME"
  $zx >/dev/null 2>&1 &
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
  echo "$zx: idle mode menu: $(measure $pid) %"
  # The default picture in 640 x 480, then colour cycling, minimised.
  xdotool type --delay 100 ba
  sleep 2.5
  for _ in 1 2 3 4 5 6 7; do xdotool key Return; sleep 0.1; done
  xdotool type --delay 100 aa
  sleep 3
  xdotool key Return
  sleep 1
  echo "$zx: cycling, shown: $(measure $pid) %"
  xdotool windowminimize --sync "$win"
  sleep 1
  echo "$zx: cycling, minimised: $(measure $pid) %"
  kill "$pid"
  wait "$pid" 2>/dev/null
done
