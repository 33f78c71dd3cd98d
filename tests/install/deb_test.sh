#!/bin/bash
# SPDX-License-Identifier: MIT
# The package as a user gets it: CPack builds the .deb (its dependencies
# worked out by dpkg-shlibdeps), dpkg installs it into a scratch root of its
# own (the machine's packages are never touched), the installed program
# runs a key script from the installed examples, and dpkg removes it again.
#
#   deb_test.sh BUILD_DIR
set -u
BUILD=$(realpath "$1")
. "$(dirname "$0")/debcommon.sh"
need cpack dpkg dpkg-deb dpkg-shlibdeps dpkg-query dpkg-parsechangelog identify cmp
build_deb "$BUILD"

# Dependencies: the libraries the binary links, all of them satisfied on
# this machine, where the program is known to run. Not console-data: the
# package carries the two fonts it needs, as that package asks for a keymap
# when it is installed.
DEPENDS=$(dpkg-deb -f "$DEB" Depends)
echo "Depends: $DEPENDS"
for lib in libsdl2-2.0-0 libpng16-16 libc6; do
  echo "$DEPENDS" | grep -qE "(^|, )$lib( |,|$)" || fail "$lib missing from Depends"
done
echo "$DEPENDS" | grep -qE "(^|, )console-data( |,|$)" && fail "console-data in Depends"
IFS=',' read -ra deps <<<"$DEPENDS"
for dep in "${deps[@]}"; do
  name=$(echo "$dep" | awk '{print $1}')
  op=$(echo "$dep" | sed -n 's/.*(\([<>=]*\) \(.*\)).*/\1/p')
  want=$(echo "$dep" | sed -n 's/.*(\([<>=]*\) \(.*\)).*/\2/p')
  have=$(dpkg-query -W -f='${Version}' "$name" 2>/dev/null) || fail "dependency $name is not installed here"
  if [ -n "$op" ]; then
    case "$op" in '>=') rel=ge ;; '<=') rel=le ;; '=') rel=eq ;; '>>') rel=gt ;; '<<') rel=lt ;; *) fail "odd relation $op" ;; esac
    dpkg --compare-versions "$have" "$rel" "$want" || fail "$name $have does not satisfy $op $want"
  fi
done

# What a Debian program puts where.
dpkg-deb -c "$DEB" | awk '{print $6}' >"$WORK/contents"
DOC=./usr/share/doc/zorpinex
for f in ./usr/bin/zorpinex ./usr/lib/zorpinex/modules/zorpinex-window.so ./usr/share/applications/zorpinex.desktop \
  ./usr/share/man/man1/zorpinex.1.gz ./usr/share/metainfo/org.zorpinex.zorpinex.metainfo.xml \
  ./usr/share/zorpinex/fonts/default8x16.psf.gz ./usr/share/zorpinex/fonts/default8x9.psf.gz \
  $DOC/README $DOC/copyright $DOC/changelog.gz $DOC/examples/default-picture.keys; do
  grep -qxF "$f" "$WORK/contents" || fail "$f is not in the package"
done
# The Slurm scripts beside the key scripts, ready to submit.
for f in slurm-sweep.sh slurm-poster.sh slurm-atlas.sh; do
  dpkg-deb -c "$DEB" | grep -qE "^-rwxr-xr-x .* $DOC/examples/$f\$" || fail "$f is not an executable example"
done
for size in 16 22 24 32 48 64 128 256; do
  grep -qxF "./usr/share/icons/hicolor/${size}x${size}/apps/zorpinex.png" "$WORK/contents" ||
    fail "no ${size}x${size} icon"
done

# A scratch root with an empty package database of its own.
ROOT="$WORK/root"
mkdir -p "$ROOT/var/lib/dpkg/info" "$ROOT/var/lib/dpkg/updates" "$ROOT/var/lib/dpkg/triggers"
touch "$ROOT/var/lib/dpkg/status" "$ROOT/var/lib/dpkg/available"
NOTROOT=""
[ "$(id -u)" != 0 ] && NOTROOT="--force-not-root"
# The dependencies live in the machine's root, not in this one.
dpkg --root="$ROOT" $NOTROOT --force-depends --log=/dev/null -i "$DEB" >"$WORK/dpkg.log" 2>&1 ||
  { cat "$WORK/dpkg.log"; fail "dpkg -i failed"; }

for size in 16 64 256; do
  [ "$(identify -format '%wx%h' "$ROOT/usr/share/icons/hicolor/${size}x${size}/apps/zorpinex.png")" = "${size}x${size}" ] ||
    fail "the ${size}x${size} icon is not that size"
done
VERSION=$("$ROOT/usr/bin/zorpinex" --version) || fail "the installed zorpinex --version failed"
[ "$VERSION" = "zorpinex $(dpkg-deb -f "$DEB" Version)" ] || fail "version '$VERSION'"
# The changelog's last entry is this version, in Debian's format.
LOGGED=$(zcat "$ROOT/usr/share/doc/zorpinex/changelog.gz" | dpkg-parsechangelog -l - -S Version) ||
  fail "dpkg-parsechangelog cannot read the changelog"
[ "$LOGGED" = "$(dpkg-deb -f "$DEB" Version)" ] || fail "the changelog's last entry is $LOGGED"
# The fonts are console-data's, byte for byte, where that is installed.
for f in default8x16.psf.gz default8x9.psf.gz; do
  [ -f "/usr/share/consolefonts/$f" ] || continue
  cmp -s "/usr/share/consolefonts/$f" "$ROOT/usr/share/zorpinex/fonts/$f" || fail "the package's $f is not console-data's"
done

# The window module is found where the package put it and links: with
# SDL's display-less driver the program gets as far as looking for a display.
WINDOW=$(env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy "$ROOT/usr/bin/zorpinex" 2>&1 </dev/null)
case "$WINDOW" in
  "zorpinex: no display to open a window on"*) ;;
  *) fail "the installed program did not load its window module: $WINDOW" ;;
esac
# A display that cannot be opened is named in the one line, and nothing the
# drivers tried say of their own comes with it. (libdbus, which the drivers
# bring up, keeps memory to the end on purpose: a sanitizer build is not to
# count it.)
WINDOW=$(env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR DISPLAY=:4917 \
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$ROOT/usr/bin/zorpinex" 2>&1 </dev/null)
[ "$WINDOW" = "zorpinex: cannot open display :4917; run with --headless for a run without one" ] ||
  fail "a display that cannot be opened: $WINDOW"

mkdir -p "$WORK/run"
(cd "$WORK/run" && "$ROOT/usr/bin/zorpinex" --headless \
  --keys "$ROOT/usr/share/doc/zorpinex/examples/default-picture.keys" >out.txt 2>err.txt)
STATUS=$?
[ "$STATUS" = 0 ] || { cat "$WORK/run/err.txt"; fail "the installed program ended with status $STATUS"; }
grep -qF "Thank you for using this program." "$WORK/run/out.txt" || fail "no farewell"
[ "$(identify -format '%m %wx%h' "$WORK/run/zorpin01.gif")" = "GIF 640x480" ] ||
  fail "the installed program saved no 640x480 GIF"
# The same run on the package's own fonts: the same screens and picture.
mkdir -p "$WORK/ownfonts"
(cd "$WORK/ownfonts" && "$ROOT/usr/bin/zorpinex" --headless \
  --font "$ROOT/usr/share/zorpinex/fonts/default8x16.psf.gz" --font8 "$ROOT/usr/share/zorpinex/fonts/default8x9.psf.gz" \
  --keys "$ROOT/usr/share/doc/zorpinex/examples/default-picture.keys" >out.txt 2>err.txt) ||
  { cat "$WORK/ownfonts/err.txt"; fail "the installed program did not run on the package's fonts"; }
cmp -s "$WORK/run/out.txt" "$WORK/ownfonts/out.txt" || fail "the package's fonts give another text screen"
cmp -s "$WORK/run/zorpin01.gif" "$WORK/ownfonts/zorpin01.gif" || fail "the package's fonts give another picture"

dpkg --root="$ROOT" $NOTROOT --log=/dev/null -r zorpinex >>"$WORK/dpkg.log" 2>&1 ||
  { cat "$WORK/dpkg.log"; fail "dpkg -r failed"; }
LEFT=$(find "$ROOT" -path "$ROOT/var" -prune -o -type f -print)
[ -z "$LEFT" ] || fail "files left after removal: $LEFT"
echo "package built, installed, run and removed"
