# SPDX-License-Identifier: MIT
# Sourced by the benchmarks that measure the window's CPU on a desktop of
# their own: an Xvfb of 1920 x 1080 with openbox, stopped by process id when
# the script ends. The caller sets WORK (a fresh folder) and
# SECONDS_MEASURED, and may add to PIDS.
PIDS=()
cleanup() {
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

startdesktop() {
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$WORK/display" 2>/dev/null &
  PIDS+=($!)
  for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -n1 "$WORK/display")"
  openbox >/dev/null 2>&1 &
  PIDS+=($!)
  for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done
  export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config"
  mkdir -p "$HOME"
}

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
measure() {  # PID -> percent of one core over SECONDS_MEASURED
  local a b
  a=$(ticks "$1")
  sleep "$SECONDS_MEASURED"
  b=$(ticks "$1")
  awk -v d=$((b - a)) -v hz="$(getconf CLK_TCK)" -v s="$SECONDS_MEASURED" \
    'BEGIN { printf "%.1f", 100 * d / hz / s }'
}

# Starts "ZORPINEX [OPTIONS]" with a fresh remembered state and passes its
# title screen: sets pid and win. Standard error goes to ERR (default
# /dev/null).
startprogram() {
  rm -rf "$XDG_CONFIG_HOME"
  $1 >/dev/null 2>"${ERR:-/dev/null}" &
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
}

# From the mode menu: mode letter $1 and the default picture, then colour
# cycling, the picture given $2 seconds to finish.
cycledefault() {
  xdotool type --delay 100 "${1}a"
  sleep 2.5
  for _ in 1 2 3 4 5 6 7; do xdotool key Return; sleep 0.1; done
  xdotool type --delay 100 aa
  sleep "$2"
  xdotool key Return
  sleep 1
}
