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
. "$(dirname "$0")/desktopkit.sh"
startdesktop
export PULSE_SERVER="unix:$WORK/pulse" PULSE_RUNTIME_PATH="$WORK/pulse-run"
mkdir -p "$PULSE_RUNTIME_PATH"
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --system=false \
  -L "module-native-protocol-unix socket=$WORK/pulse auth-anonymous=1" -L module-null-sink \
  >/dev/null 2>&1 &
PIDS+=($!)
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=pulseaudio
sleep 1

for zx in "$@"; do
  startprogram "$zx"
  echo "$zx: idle mode menu: $(measure $pid) %"
  # The default picture in 640 x 480, then colour cycling, minimised.
  cycledefault b 3
  echo "$zx: cycling, shown: $(measure $pid) %"
  xdotool windowminimize --sync "$win"
  sleep 1
  echo "$zx: cycling, minimised: $(measure $pid) %"
  kill "$pid"
  wait "$pid" 2>/dev/null
done
