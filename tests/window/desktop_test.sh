#!/bin/bash
# SPDX-License-Identifier: MIT
# The program as a citizen of a desktop: a 1920 x 1080 X server (Xvfb) with
# a window manager (openbox), then without one, and a sound server of its
# own (PulseAudio with a null sink) when one is installed. Checks what a
# person would notice: how sharp the screen is scaled, the pointer hiding,
# the screen saver held off only while there is something to watch, the
# window coming back where it was left, its icon, the sound device opened
# only while there is sound and found again after the server is gone, and
# fullscreen without a window manager. Every wait polls with a generous
# limit, so a slow or busy machine only makes it slower.
#
#   desktop_test.sh ZORPINEX PROBE CLOSE_WINDOW EDGE_FIGURE ICON_DIR
set -u
ZX=$(realpath "$1")
PROBE=$(realpath "$2" 2>/dev/null || echo none)
CLOSER=$(realpath "$3" 2>/dev/null || echo none)
EDGE=$(realpath "$4")
ICONS=$(realpath "$5")

POLL_SECONDS=0.1
. "${BASH_SOURCE%/*}/xkit.sh"
need_tools Xvfb xdotool xwininfo xprop openbox import convert compare
if [ ! -x "$PROBE" ] || [ ! -x "$CLOSER" ]; then
  echo "SKIP: no X helpers (X11, Xfixes or Xss development files missing)"
  exit 77
fi

WORK=$(mktemp -d /tmp/zx-desktop-XXXXXX)
ERR_FILE="$WORK/run/err.txt"
XVFB_PID="" WM_PID="" ZX_PID="" PULSE_PID=""
FAILED=0
cleanup() {
  [ -n "$ZX_PID" ] && kill -9 "$ZX_PID" 2>/dev/null
  [ -n "$PULSE_PID" ] && kill "$PULSE_PID" 2>/dev/null
  [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  if [ "$FAILED" = 0 ] && [ -z "${ZX_KEEP:-}" ]; then rm -rf "$WORK"; else echo "files kept in $WORK"; fi
}
trap cleanup EXIT

# The screens the window must show, from a headless run of the same keys.
mkdir -p "$WORK/ref"
(cd "$WORK/ref" && printf '<snap title.png> <Esc>\n' >keys && "$ZX" --headless --keys keys >/dev/null 2>&1)
[ -s "$WORK/ref/title.png" ] || fail "headless reference run"

# An X server of our own that keeps its settings when clients come and go.
start_xvfb 1920x1080x24 -noreset
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
export XDG_CONFIG_HOME="$WORK/config" HOME="$WORK/home"
mkdir -p "$HOME"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
STATE="$XDG_CONFIG_HOME/zorpinex/window"

start_wm() {
  openbox >"$WORK/openbox.log" 2>&1 &
  WM_PID=$!
  wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
  poll 30 wm_ready || fail "openbox did not start"
}
stop_wm() {
  kill "$WM_PID"
  wait "$WM_PID" 2>/dev/null
  WM_PID=""
}

start_program() {
  rm -rf "$WORK/run"
  mkdir -p "$WORK/run"
  (cd "$WORK/run" && exec "$ZX" "$@" >out.txt 2>err.txt) &
  ZX_PID=$!
  WIN=""
  wait_title_window 30
}
close_program() {
  "$CLOSER" "$WIN" || fail "could not ask the window to close"
  wait_exit
  [ "$STATUS" = 0 ] || fail "exit status $STATUS after closing the window"
}

# geometry: "X Y W H" of the window's contents on the screen.
geometry() {
  xwininfo -id "$WIN" 2>/dev/null |
    awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
         /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}
size_is() { [ "$(geometry | cut -d' ' -f3-)" = "$1" ]; }
geometry_is() { [ "$(geometry)" = "$1" ]; }
type_text() {
  poll 60 viewable || fail "the window is not shown ($(window_name))"
  xdotool windowfocus --sync "$WIN" 2>/dev/null || xdotool windowfocus "$WIN"
  xdotool type --delay 40 "$1"
}
pointer_into_window() {
  local gx gy gw gh
  read -r gx gy gw gh <<<"$(geometry)"
  xdotool mousemove $((gx + gw / 2 + $1)) $((gy + gh / 2))
}
pointer_is() { [ "$("$PROBE" pointer)" = "$1" ]; }
saver_is() { [ "$("$PROBE" saver)" = "$1" ]; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$ZX_PID/stat"; }
capture() { import -window "$WIN" "$1" 2>/dev/null; }

start_wm

# --- Run 1: first size, sharp scaling, pointer, icon, screen saver at rest,
# minimum size, fullscreen; then the window is moved, resized and closed.
start_program
# 2 x 640 x 480 does not fit three quarters of 1920 x 1080: the largest
# 4:3 size that does.
poll 30 size_is "1080 810" || fail "first window size: $(geometry)"

# Sharp scaling at 1080 x 810: a crop of two-colour text on the title,
# once the title is all there.
shows_title() {
  capture "$WORK/sharp.png" || return 1
  convert "$WORK/sharp.png" -filter Box -resize '640x480!' "$WORK/sharp-small.png"
  local d
  d=$(compare -metric RMSE "$WORK/sharp-small.png" "$WORK/ref/title.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/')
  awk -v d="$d" 'BEGIN { exit !(d < 0.05) }'
}
poll 30 shows_title || fail "the window does not show the title"
SHARP=$("$EDGE" "$WORK/sharp.png" "$WORK/ref/title.png" 224 16 192 48) || fail "edge figure"
echo "sharp at 1080x810: $SHARP"
awk -v r="$(echo "$SHARP" | awk '{print $NF}')" 'BEGIN { exit !(r <= 3) }' ||
  fail "more than 3 mixed pixels per edge pixel: $SHARP"

# The icon is the picture rendered at build time, in every size from the
# title bar's to the window switcher's, each the package's icon of that size.
ICON_SIZES=$("$PROBE" icons "$WIN") || fail "no _NET_WM_ICON"
[ "$ICON_SIZES" = "16x16 24x24 32x32 48x48 64x64 128x128" ] || fail "icons of $ICON_SIZES"
for size in 16 24 32 48 64 128; do
  "$PROBE" icon "$WIN" "$size" "$WORK/icon.pam" || fail "no icon of $size"
  [ "$(compare -metric AE -alpha off "$WORK/icon.pam" "$ICONS/zorpinex-$size.png" null: 2>&1)" = 0 ] ||
    fail "the window's icon of $size is not zorpinex-$size.png"
done

# The pointer: there after a motion, gone after 2 s at rest, back on motion.
pointer_into_window 0
sleep 0.3
pointer_is shown || fail "pointer hidden right after a motion"
poll 10 pointer_is hidden || fail "pointer still shown after 10 s at rest"
pointer_into_window 5
poll 5 pointer_is shown || fail "pointer not back after a motion"

# The screen saver may start at the title, which waits for a key. (It
# starts after a second at rest; it is held at "never" while the window's
# pixels are read.)
"$PROBE" saver-timeout 1
poll 10 saver_is on || fail "screen saver held off at an idle screen"
"$PROBE" saver-timeout 0

# Never smaller than 320 x 240.
xdotool windowsize "$WIN" 100 100
poll 10 size_is "320 240" || fail "window shrank to $(geometry)"

# Fullscreen through the window manager: no pointer, no screen saver.
type_key F11
poll 30 geometry_is "0 0 1920 1080" || fail "F11 under a window manager: $(geometry)"
pointer_into_window 3
sleep 0.3
pointer_is hidden || fail "pointer shown in fullscreen"
"$PROBE" saver-timeout 1
sleep 2
saver_is off || fail "screen saver started in fullscreen"
"$PROBE" saver-timeout 0
type_key F11
poll 30 size_is "320 240" || fail "leaving fullscreen: $(geometry)"

# Moved and resized by the user, then closed: remembered.
xdotool windowsize "$WIN" 900 700
xdotool windowmove "$WIN" 200 150
poll 30 size_is "900 700" || fail "resize to 900x700: $(geometry)"
sleep 0.5
LEFT=$(geometry)
close_program
grep -q '^size = 900 700$' "$STATE" || fail "window size not remembered: $(cat "$STATE")"

# --- Run 2: the same place and size; the screen saver during a render and
# colour cycling, and again at rest.
# SSE2 lanes on one thread: the widest vectors finish this picture in about
# a second, too soon for the screen saver's second to pass during it.
ZORPINEX_RENDER_PATH=sse2 start_program --threads 1
poll 30 geometry_is "$LEFT" || fail "window not where it was left ($LEFT): $(geometry)"
type_text xx
poll 30 name_has "80x25 text" || fail "no mode menu ($(window_name))"
# 1280 x 1024, every pixel iterated 2048 times: a few seconds on one thread
# of SSE2 lanes.
type_text ea
sleep 2.5  # each menu shows its choice for a second; the BIOS buffer holds 15 keys
type_text 0.9; type_key Return; type_text 0.2; type_key Return
type_text 0.9; type_key Return; type_text 0.15; type_key Return
type_key Return Return
type_text 2048; type_key Return
"$PROBE" saver-timeout 1
type_text aa
poll 30 name_has "mode 107h" || fail "no picture ($(window_name))"
sleep 1.5
BEFORE=$(cpu_ticks)
saver_is off || fail "screen saver started while a picture rendered"
sleep 0.4
[ $(($(cpu_ticks) - BEFORE)) -ge 10 ] || fail "the picture ended too soon to tell (faster machine?)"
# Enter stops the picture and starts the colour cycling.
type_key Return
sleep 2
saver_is off || fail "screen saver started while colours cycled"
# Space stops the cycling; the listing waits for a key.
type_key space
poll 10 saver_is on || fail "screen saver held off at the listing"
"$PROBE" saver-timeout 0
close_program

# --- Runs 3 and 4: smooth scaling blurs more; integer scaling is exact.
# A remembered window that cannot be read is passed over in one line.
printf 'position = 1 2\nsize = wide\n' >"$STATE"
start_program --scale smooth
poll 30 size_is "1080 810" || fail "smooth: window size $(geometry)"
[ "$(cat "$WORK/run/err.txt")" = "zorpinex: ignoring $STATE: line 2: bad size" ] ||
  fail "a corrupt window file is not one line on standard error"
poll 30 shows_title || fail "smooth: the window does not show the title"
cp "$WORK/sharp.png" "$WORK/smooth.png"
SMOOTH=$("$EDGE" "$WORK/smooth.png" "$WORK/ref/title.png" 224 16 192 48) || fail "edge figure"
echo "smooth at 1080x810: $SMOOTH"
[ "$(echo "$SHARP" | awk '{print $4}')" -lt "$(echo "$SMOOTH" | awk '{print $4}')" ] ||
  fail "sharp scaling mixes no fewer pixels than smooth"
close_program
rm -f "$STATE"
start_program --scale integer
poll 30 size_is "1080 810" || fail "integer: window size $(geometry)"
exact() {
  capture "$WORK/integer.png" || return 1
  convert "$WORK/integer.png" -crop 640x480+220+165 +repage "$WORK/integer-crop.png"
  [ "$(compare -metric AE "$WORK/integer-crop.png" "$WORK/ref/title.png" null: 2>&1)" = 0 ] &&
    [ "$(convert "$WORK/integer.png" -fill black -draw 'rectangle 220,165 859,644' \
      -format '%[fx:maxima]' info:)" = 0 ]
}
poll 30 exact || fail "integer scaling is not the title at one to one in black"
close_program
# SDL's software renderer draws the same, in a window and fullscreen (where
# 2 x 2 is the largest 4:3 multiple, centred, and only the bars are painted).
convert "$WORK/ref/title.png" -scale 200% "$WORK/ref/title-2x.png"
exact_full() {
  capture "$WORK/full.png" || return 1
  convert "$WORK/full.png" -crop 1280x960+320+60 +repage "$WORK/full-crop.png"
  [ "$(compare -metric AE "$WORK/full-crop.png" "$WORK/ref/title-2x.png" null: 2>&1)" = 0 ] &&
    [ "$(convert "$WORK/full.png" -fill black -draw 'rectangle 320,60 1599,1019' \
      -format '%[fx:maxima]' info:)" = 0 ]
}
rm -f "$STATE"
SDL_RENDER_DRIVER=software start_program --scale integer
poll 30 size_is "1080 810" || fail "software renderer: window size $(geometry)"
poll 30 exact || fail "software renderer: integer scaling is not the title at one to one in black"
type_key F11
poll 30 geometry_is "0 0 1920 1080" || fail "software renderer: F11: $(geometry)"
poll 30 exact_full || fail "software renderer: fullscreen is not the title at 2 x 2 in black"
close_program

# --- A remembered size at or above the desktop's (the window was left
# maximized, or the desktop is smaller now): the whole frame, title bar and
# borders, fits on the desktop, and the contents give way to it.
frame_fits() {
  local x y w h l r t b
  read -r x y w h <<<"$(geometry)"
  read -r l r t b <<<"$(xprop -id "$WIN" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ,)"
  [ -n "$b" ] && [ "$t" -gt 0 ] || return 1  # the frame is known once the window manager has one
  FRAME="frame $((x - l)),$((y - t)) to $((x + w + r)),$((y + h + b)) (contents $w x $h)"
  [ $((x - l)) -ge 0 ] && [ $((y - t)) -ge 0 ] && [ $((x + w + r)) -le 1920 ] && [ $((y + h + b)) -le 1080 ]
}
for size in "1920 1080" "3000 2000"; do
  printf 'position = 0 0\nsize = %s\nfullscreen = no\n' "$size" >"$STATE"
  start_program
  FRAME=""
  poll 10 frame_fits || fail "remembered size $size: the frame is off the desktop: ${FRAME:-$(geometry)}"
  close_program
done
rm -f "$STATE"

# --- Sound: the device is open only while there is sound, found again
# after the sound server went away, and found when it starts later.
if command -v pulseaudio >/dev/null 2>&1 && command -v pactl >/dev/null 2>&1; then
  export PULSE_SERVER="unix:$WORK/pulse/native" PULSE_RUNTIME_PATH="$WORK/pulse/run"
  export PULSE_STATE_PATH="$WORK/pulse/state"
  mkdir -p "$PULSE_RUNTIME_PATH" "$PULSE_STATE_PATH"
  start_pulse() {
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --system=false \
      -L "module-native-protocol-unix socket=$WORK/pulse/native auth-anonymous=1" \
      -L module-null-sink >>"$WORK/pulse.log" 2>&1 &
    PULSE_PID=$!
    poll 30 pactl info >/dev/null 2>&1 || return 1
  }
  streams() { pactl list short sink-inputs 2>/dev/null | wc -l; }
  playing() { [ "$(streams)" -gt 0 ]; }
  silent() { [ "$(streams)" = 0 ]; }
  if start_pulse; then
    export SDL_AUDIODRIVER=pulseaudio
    start_program
    poll 30 silent || fail "sound device still open after a silent second"
    type_text xx
    poll 30 name_has "80x25 text" || fail "sound: no mode menu"
    # A key the menu does not know rings the bell twice.
    type_text z
    poll 10 playing || fail "no sound device opened for the bell"
    kill "$PULSE_PID"
    wait "$PULSE_PID" 2>/dev/null
    PULSE_PID=""
    poll 10 grep -q "the sound device went away" "$WORK/run/err.txt" ||
      fail "the sound server went away without a word"
    start_pulse || fail "PulseAudio did not start again"
    type_text z
    poll 10 playing || fail "sound not back at the next bell"
    poll 10 silent || fail "sound device still open after the bell"
    [ "$(grep -c . "$WORK/run/err.txt")" = 1 ] || fail "more than one line about the sound"
    close_program
    kill "$PULSE_PID"
    wait "$PULSE_PID" 2>/dev/null
    PULSE_PID=""
    # A sound server that starts after the program: said once at the start,
    # used at the next bell.
    start_program
    grep -q "^zorpinex: no sound (.*); trying again at the next tone$" "$WORK/run/err.txt" ||
      fail "no sound server at the start, and not said"
    type_text xx
    poll 30 name_has "80x25 text" || fail "sound: no mode menu"
    start_pulse || fail "PulseAudio did not start after the program"
    sleep 2.5  # attempts to open the device are two seconds apart
    type_text z
    poll 10 playing || fail "a sound server that started after the program is not used at the next bell"
    [ "$(grep -c . "$WORK/run/err.txt")" = 1 ] || fail "more than one line about the sound"
    close_program
    kill "$PULSE_PID"
    wait "$PULSE_PID" 2>/dev/null
    PULSE_PID=""
  else
    echo "sound part skipped: PulseAudio did not start ($(tail -n1 "$WORK/pulse.log"))"
  fi
  export SDL_AUDIODRIVER=dummy
  unset PULSE_SERVER
else
  echo "sound part skipped: pulseaudio is not installed"
fi

# --- Without a window manager: fullscreen is a borderless window over the
# whole screen, and back.
stop_wm
rm -f "$STATE"
start_program
poll 30 size_is "1080 810" || fail "no window manager: window size $(geometry)"
BEFORE=$(geometry)
pointer_into_window 0  # without a window manager the keys go where the pointer is
type_key F11
poll 30 geometry_is "0 0 1920 1080" || fail "F11 without a window manager: $(geometry)"
type_key F11
poll 30 geometry_is "$BEFORE" || fail "back from fullscreen: $(geometry), not $BEFORE"
close_program

echo "desktop test passed"
