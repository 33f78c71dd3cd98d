#!/bin/bash
# SPDX-License-Identifier: MIT
# The window under attack from outside, as a person's shell and desktop can
# attack it: F12 on a full disk, standard descriptors closed by the shell,
# SIGHUP in the middle of a save, and the screenshot files themselves
# (numbered after the highest present, the 4:3 pixel shape, --screenshot-dir,
# --screenshot-aspect). Files are decoded with libpng and giflib (zx_decode).
#
#   faults_test.sh ZORPINEX CLOSE_WINDOW_HELPER FAULT_SHIM DECODER
#
# ZX_PARTS="1 3" runs only those parts (of 1-4 below).
# The full disk is a small tmpfs: that needs root. Without it the other
# parts still run, and the test then reports itself skipped.
set -u
ZX=$(realpath "$1")
CLOSER=$(realpath "$2" 2>/dev/null || echo none)
SHIM=$(realpath "$3")
DECODE=$(realpath "$4")
FAREWELL="Thank you for using this program."

. "${BASH_SOURCE%/*}/xkit.sh"
need_tools Xvfb xdotool xwininfo
if [ ! -x "$CLOSER" ]; then
  echo "SKIP: no window-closing helper (X11 development files missing)"
  exit 77
fi

WORK=$(mktemp -d /tmp/zx-faults-XXXXXX)
ERR_FILE="$WORK/err.txt"
XVFB_PID=""
ZX_PID=""
FAILED=0
MOUNTED=""
cleanup() {
  if [ -n "$ZX_PID" ]; then
    kill -9 "$ZX_PID" 2>/dev/null
    wait "$ZX_PID" 2>/dev/null
  fi
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  # The tmpfs goes in every case (lazily if something still holds it).
  [ -n "$MOUNTED" ] && { umount "$MOUNTED" 2>/dev/null || umount -l "$MOUNTED"; }
  if [ "$FAILED" = 0 ] && [ -z "${ZX_KEEP:-}" ]; then rm -rf "$WORK"; else echo "files kept in $WORK"; fi
}
trap cleanup EXIT

start_xvfb 1600x1200x24
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
# The X and GL libraries keep some memory to the end on purpose; the shim is
# loaded before the sanitizer's own library.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:verify_asan_link_order=0"

# start IN_DIR REDIRECTIONS [ARGS...]: the program in a window, from IN_DIR,
# standard output and error into $WORK/out.txt and $WORK/err.txt unless the
# redirections say otherwise ("1>&-", "2>&-", or "-" for none).
start() {
  local dir=$1 redir=$2
  shift 2
  : >"$WORK/out.txt"
  : >"$WORK/err.txt"
  case "$redir" in
    "1>&-") (cd "$dir" && exec "$ZX" "$@" 1>&- 2>"$WORK/err.txt") & ;;
    "2>&-") (cd "$dir" && exec "$ZX" "$@" >"$WORK/out.txt" 2>&-) & ;;
    *) (cd "$dir" && exec "$ZX" "$@" >"$WORK/out.txt" 2>"$WORK/err.txt") & ;;
  esac
  ZX_PID=$!
  WIN=""
  wait_title_window
}
alive() { kill -0 "$ZX_PID" 2>/dev/null; }
lines_of() { wc -l <"$1" | tr -d ' '; }
to_text_menu() {
  type_key Return
  type_key space
  poll 60 name_has "80x25 text" || fail "no mode menu ($(window_name))"
  sleep 1  # the title changes with the mode; the picture at the next repaint
}

want() { [[ " ${ZX_PARTS:-1 2 3 4} " == *" $1 "* ]]; }

# --- 1. F12 on a full disk: one line with the reason, no file, no freeze.
FULL_SKIPPED=""
mkdir -p "$WORK/full" "$WORK/shots" "$WORK/run"
if ! want 1; then
  :
elif mount -t tmpfs -o size=256k,mode=0777 zx-full "$WORK/full" 2>"$WORK/mount.err"; then
  MOUNTED="$WORK/full"
  dd if=/dev/zero of="$WORK/full/filler" bs=4k 2>/dev/null
  start "$WORK/full" -
  type_key F12
  poll 30 test -s "$WORK/err.txt" || fail "full disk: F12 said nothing"
  sleep 1
  [ "$(lines_of "$WORK/err.txt")" = 1 ] || fail "full disk: not one line on stderr"
  grep -q "No space left on device" "$WORK/err.txt" || fail "full disk: the reason is not named"
  [ "$(ls "$WORK/full")" = filler ] || fail "full disk: files left behind: $(ls "$WORK/full" | head -5)"
  # Still responsive: the next key is taken at once, a second F12 is one line more.
  type_key Return
  type_key F12
  two_lines() { [ "$(lines_of "$WORK/err.txt")" = 2 ]; }
  poll 30 two_lines || fail "full disk: the second F12"
  "$CLOSER" "$WIN" || fail "could not ask the window to close"
  wait_exit "full disk"
  [ "$STATUS" = 0 ] || fail "full disk: exit status $STATUS"
  umount "$WORK/full" && MOUNTED=""
else
  FULL_SKIPPED="cannot mount a tmpfs for the full disk ($(head -n1 "$WORK/mount.err")); that part was not run"
fi

# --- 2. Numbering after a gap, the pixel shape, the directory, the 4:3 picture.
if want 2; then
cp /dev/null "$WORK/shots/zorpinex-001.png"
cp /dev/null "$WORK/shots/zorpinex-004.png"
# shot_is N DECODED: F12 writes zorpinex-N.png in shots, which decodes so,
# and says its path.
shot_is() {
  local f="$WORK/shots/zorpinex-$1.png"
  type_key F12
  poll 30 test -s "$f" || fail "F12 did not write zorpinex-$1.png ($(ls "$WORK/shots"))"
  poll 10 grep -qxF "zorpinex: screenshot $f" "$WORK/err.txt" || fail "F12 did not name the path written"
  sleep 0.5
  [ "$("$DECODE" "$f")" = "$2" ] || fail "zorpinex-$1.png is $("$DECODE" "$f" 2>&1), not $2"
}
start "$WORK/run" - --screenshot-dir "$WORK/shots"
shot_is 005 "png 640x480 1:1"  # after 001 and 004: the gap stays
to_text_menu
shot_is 006 "png 720x400 27:20"
[ -z "$(ls "$WORK/run")" ] || fail "screenshots went into the current directory"
type_key Escape
wait_exit "Esc"

start "$WORK/run" - --screenshot-dir "$WORK/shots" --screenshot-aspect
to_text_menu
shot_is 007 "png 720x540 1:1"
type_key Escape
wait_exit "Esc"
fi

# --- 3. Closed standard descriptors: nothing of ours goes into the X stream.
if want 3; then
start "$WORK/run" "2>&-"
type_key F12
poll 30 test -s "$WORK/run/zorpinex-001.png" || fail "stderr closed: F12 wrote nothing"
sleep 1
alive && [ -n "$(xdotool search --name '^zorpinex' 2>/dev/null)" ] || fail "stderr closed: the window went away after F12"
kill -TERM "$ZX_PID"
wait_exit "stderr closed, SIGTERM"
[ "$STATUS" = 0 ] || fail "stderr closed: exit status $STATUS after SIGTERM"
grep -qF "$FAREWELL" "$WORK/out.txt" || fail "stderr closed: no farewell"
rm -f "$WORK/run/"*

start "$WORK/run" "1>&-"
"$CLOSER" "$WIN" || fail "could not ask the window to close"
wait_exit "stdout closed, window closed"
[ "$STATUS" = 0 ] || fail "stdout closed: exit status $STATUS"
fi

# --- 4. SIGHUP in the middle of a save: the save is finished, the run ends
# as a quit does. The shim stops the process at its 40th write into the GIF.
if want 4; then
export LD_PRELOAD="$SHIM" ZX_HOLD_AT_GIF_WRITE=40
start "$WORK/run" -
unset LD_PRELOAD ZX_HOLD_AT_GIF_WRITE
# A small picture: 640 x 480, palette a, 16 iterations, Z-mag; then Tab.
for k in x x b a Return Return Return Return Return Return 1 6 Return a a; do type_key "$k"; done
poll 60 name_has "mode 101h" || fail "save: no picture mode ($(window_name))"
sleep 2  # the picture is done long before: a key during it would stop it
type_key Tab
stopped() { ps -o stat= -p "$ZX_PID" 2>/dev/null | grep -q '^T'; }
poll 60 stopped || fail "save: the process was not held in the middle of the save"
kill -HUP "$ZX_PID"
kill -CONT "$ZX_PID"
wait_exit "SIGHUP during a save"
[ "$STATUS" = 0 ] || fail "SIGHUP during a save: exit status $STATUS"
grep -qF "$FAREWELL" "$WORK/out.txt" || fail "SIGHUP during a save: no farewell"
[ "$("$DECODE" "$WORK/run/zorpin01.gif")" = "gif 640x480" ] ||
  fail "SIGHUP during a save: zorpin01.gif: $("$DECODE" "$WORK/run/zorpin01.gif" 2>&1)"
fi

if [ -n "$FULL_SKIPPED" ]; then
  echo "SKIP: $FULL_SKIPPED"
  exit 77
fi
echo "window fault test passed"
