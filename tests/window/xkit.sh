# SPDX-License-Identifier: MIT
# What the window tests share: skipping when a tool is missing, failing
# with the program's own words, waiting for a condition, an X server of
# their own, and finding, reading and typing into the program's window.
# Sourced; the test sets WORK (its scratch folder), ERR_FILE (where the
# program's standard error goes), WIN (the window, once found) and keeps
# its own cleanup, which stops XVFB_PID.

# need_tools TOOL...: skipped (exit 77) with one line if one is missing.
need_tools() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIP: $tool is not installed"
      exit 77
    fi
  done
}

fail() {
  FAILED=1
  echo "FAIL: $*"
  [ -f "$ERR_FILE" ] && { echo "--- program's stderr:"; head -c 2000 "$ERR_FILE"; }
  exit 1
}

# poll LIMIT_SECONDS COMMAND...: true as soon as the command is, asked
# every POLL_SECONDS.
POLL_SECONDS=${POLL_SECONDS:-0.2}
poll() {
  local limit=$1
  shift
  local end=$((SECONDS + limit))
  while [ $SECONDS -le $end ]; do
    "$@" && return 0
    sleep "$POLL_SECONDS"
  done
  return 1
}

# start_xvfb SIZE [XVFB_OPTIONS...]: an X server of our own, on a free
# display number it picks itself; DISPLAY names it.
start_xvfb() {
  local size=$1
  shift
  Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp "$@" 3>"$WORK/display" 2>"$WORK/xvfb.log" &
  XVFB_PID=$!
  poll 60 test -s "$WORK/display" || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$WORK/display")"
}

window_name() { xdotool getwindowname "$WIN" 2>/dev/null; }
name_has() { window_name | grep -qF "$1"; }
# find_window: WIN is the first window whose name begins with zorpinex.
find_window() {
  WIN=$(xdotool search --name '^zorpinex' 2>/dev/null | head -n1)
  [ -n "$WIN" ]
}
# wait_title_window [SECONDS]: the program's window, once it shows the
# title screen (within 60 seconds unless told). The first window found may
# be replaced as the renderer starts, so it is looked for again until the
# one found shows the title.
title_shown() { find_window && name_has "zorpinex - mode 12h"; }
wait_title_window() {
  poll 60 find_window || fail "no window appeared"
  poll "${1:-60}" title_shown || fail "no title screen ($(window_name))"
}
# wait_exit [WHAT]: the program (ZX_PID) ends; its status in STATUS.
wait_exit() {
  poll 60 bash -c "! kill -0 $ZX_PID 2>/dev/null" || fail "${1:+$1: }the program did not end"
  wait "$ZX_PID"
  STATUS=$?
  ZX_PID=""
}
# The window opens hidden and is shown at the program's first screen; a key
# typed before that would go to no window at all.
viewable() { xwininfo -id "$WIN" 2>/dev/null | grep -q "Map State: IsViewable"; }
# type_key KEY...: xdotool's key names, into the program's window.
type_key() {
  poll 60 viewable || fail "the window is not shown ($(window_name))"
  xdotool windowfocus --sync "$WIN" 2>/dev/null || xdotool windowfocus "$WIN"
  xdotool key --clearmodifiers "$@"
}
