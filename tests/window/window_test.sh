#!/bin/bash
# SPDX-License-Identifier: MIT
# The program in a real window, as a person runs it: an X server (Xvfb),
# SDL's X11 driver, keys typed with xdotool, the window read back with
# ImageMagick and compared pixel for pixel with what the headless run of the
# same keys shows. Every wait polls with a generous limit, so a slow or busy
# machine only makes it slower.
#
#   window_test.sh ZORPINEX CLOSE_WINDOW_HELPER
set -u
ZX=$(realpath "$1")
CLOSER=$(realpath "$2" 2>/dev/null || echo none)
FAREWELL="Thank you for using this program."

. "${BASH_SOURCE%/*}/xkit.sh"
need_tools Xvfb xdotool xwininfo import convert compare
if [ ! -x "$CLOSER" ]; then
  echo "SKIP: no window-closing helper (X11 development files missing)"
  exit 77
fi

WORK=$(mktemp -d /tmp/zx-window-XXXXXX)
ERR_FILE="$WORK/run/err.txt"
XVFB_PID=""
ZX_PID=""
FAILED=0
cleanup() {
  [ -n "$ZX_PID" ] && kill -9 "$ZX_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  if [ "$FAILED" = 0 ] && [ -z "${ZX_KEEP:-}" ]; then rm -rf "$WORK"; else echo "files kept in $WORK"; fi
}
trap cleanup EXIT

# The reference: the same keys headless, with a snap at every wait.
mkdir -p "$WORK/ref"
(cd "$WORK/ref" &&
  printf '<snap title.png> <Enter> <snap help.png> <Space> <snap menu.png> <Esc>\n' >keys &&
  "$ZX" --headless --keys keys >out.txt) || fail "headless reference run"

start_xvfb 1600x1200x24
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
export XDG_CONFIG_HOME="$WORK/config"  # the window's remembered place stays ours
# The X and GL libraries keep some memory to the end on purpose.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

start_program() {
  rm -rf "$WORK/run"
  mkdir -p "$WORK/run"
  (cd "$WORK/run" && exec "$ZX" >out.txt 2>err.txt) &
  ZX_PID=$!
  WIN=""
  wait_title_window
}

check_farewell() {
  [ "$STATUS" = 0 ] || fail "$1: exit status $STATUS, not 0"
  grep -qF "$FAREWELL" "$WORK/run/out.txt" || fail "$1: no farewell on standard output"
}

# matches EXPECTED.png: the window shows exactly that image.
capture() { import -window "$WIN" "$WORK/win.png" 2>/dev/null; }
matches() {
  capture || return 1
  local ae
  ae=$(compare -metric AE "$WORK/win.png" "$1" null: 2>&1)
  [ "$ae" = 0 ]
}

size_is() { xdotool getwindowgeometry "$WIN" 2>/dev/null | grep -q "Geometry: $1"; }

# --- Run 1: the screens, a resize, the screenshot key, then close the window.
start_program
# The first size: the largest 4:3 size within three quarters of the desktop.
poll 30 size_is 1200x900 || fail "first window size: $(xdotool getwindowgeometry "$WIN")"
# At twice the 640 x 480 of the title screen every pixel is known exactly.
xdotool windowsize "$WIN" 1280 960
poll 30 size_is 1280x960 || fail "window did not take 1280x960"
convert "$WORK/ref/title.png" -sample 200% "$WORK/title2x.png"
convert "$WORK/ref/help.png" -sample 200% "$WORK/help2x.png"
poll 60 matches "$WORK/title2x.png" || fail "the window does not show the title screen ($(window_name))"
name_has "zorpinex" || fail "title: $(window_name)"

type_key Return
poll 60 matches "$WORK/help2x.png" || fail "Enter did not bring the help page"

# F12 writes the screen as the PC shows it, and is no key of the program's.
type_key F12
poll 30 test -s "$WORK/run/zorpinex-001.png" || fail "F12 wrote no screenshot"
sleep 0.5
[ "$(compare -metric AE "$WORK/run/zorpinex-001.png" "$WORK/ref/help.png" null: 2>&1)" = 0 ] ||
  fail "the screenshot is not the help page"
matches "$WORK/help2x.png" || fail "F12 reached the program"

# The text screen: 720 x 400 with tall pixels. Its cells, averaged, must be
# the headless screen's cells (the ninth column makes a small difference).
type_key space
poll 60 name_has "80x25 text" || fail "no text mode after the help page ($(window_name))"
cell_distance() {
  convert "$1" -filter Box -resize '80x25!' "$WORK/a.png"
  convert "$2" -filter Box -resize '80x25!' "$WORK/b.png"
  compare -metric RMSE "$WORK/a.png" "$WORK/b.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/'
}
text_matches() {
  capture || return 1
  local d
  d=$(cell_distance "$WORK/win.png" "$WORK/ref/menu.png")
  awk -v d="$d" 'BEGIN { exit !(d < 0.03) }'
}
poll 60 text_matches || fail "the window does not show the mode menu (distance $(cell_distance "$WORK/win.png" "$WORK/ref/menu.png"))"

# Closing the window ends the program as Esc on the menu does.
"$CLOSER" "$WIN" || fail "could not ask the window to close"
wait_exit
check_farewell "closing the window"
[ ! -e "$WORK/run/zorpinex-002.png" ] || fail "more than one screenshot"

# --- Run 2: ended by keys from the mode menu.
start_program
type_key Return
type_key space
poll 60 name_has "80x25 text" || fail "run 2: no mode menu ($(window_name))"
type_key Escape
wait_exit
check_farewell "Esc on the mode menu"

# --- Run 3: SIGTERM while the program waits for a key.
start_program
kill -TERM "$ZX_PID"
wait_exit
check_farewell "SIGTERM"

# --- Run 4: SIGTERM or SIGHUP while the window is still being made (the
# module, the fonts, the window itself), then again and again while the
# program ends and the window closes: every one of them is a request to
# stop, never a death by signal. (SIGINT is ignored by a script's
# background job; the headless tests send it.)
for sig in TERM HUP; do
  for delay in 0.01 0.04; do
    rm -rf "$WORK/run"
    mkdir -p "$WORK/run"
    (cd "$WORK/run" && exec "$ZX" >out.txt 2>err.txt) &
    ZX_PID=$!
    for _ in $(seq 100000); do [ "$(readlink "/proc/$ZX_PID/exe")" = "$ZX" ] && break; done
    sleep "$delay"
    for _ in $(seq 40); do
      kill -"$sig" "$ZX_PID" 2>/dev/null || break
      sleep 0.005
    done
    wait_exit "SIG$sig after $delay s"
    check_farewell "SIG$sig after $delay s"
  done
done

echo "window test passed"
