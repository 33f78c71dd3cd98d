#!/bin/bash
# The package as a user gets it: CPack builds the .deb (its dependencies
# worked out by dpkg-shlibdeps), dpkg installs it into a scratch root of its
# own (the machine's packages are never touched), the installed program
# runs a key script from the installed examples, and dpkg removes it again.
#
#   deb_test.sh BUILD_DIR
set -u
BUILD=$(realpath "$1")

for tool in cpack dpkg dpkg-deb dpkg-shlibdeps dpkg-query identify; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done

WORK=$(mktemp -d /tmp/zx-deb-XXXXXX)
FAILED=0
cleanup() {
  if [ "$FAILED" = 0 ] && [ -z "${ZX_KEEP:-}" ]; then rm -rf "$WORK"; else echo "files kept in $WORK"; fi
}
trap cleanup EXIT
fail() {
  FAILED=1
  echo "FAIL: $*"
  exit 1
}

cpack -G DEB -B "$WORK/pkg" --config "$BUILD/CPackConfig.cmake" >"$WORK/cpack.log" 2>&1 ||
  { cat "$WORK/cpack.log"; fail "cpack could not build the package"; }
DEB=$(ls "$WORK"/pkg/zorpinex_*.deb 2>/dev/null | head -n1)
[ -n "$DEB" ] || fail "no .deb written"

# Dependencies: the libraries the binary links, and the fonts it reads; all
# of them satisfied on this machine, where the program is known to run.
DEPENDS=$(dpkg-deb -f "$DEB" Depends)
echo "Depends: $DEPENDS"
for lib in libsdl2-2.0-0 libpng16-16 libc6 console-data; do
  echo "$DEPENDS" | grep -qE "(^|, )$lib( |,|$)" || fail "$lib missing from Depends"
done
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
for f in ./usr/bin/zorpinex ./usr/lib/zorpinex/modules/zorpinex-window.so ./usr/share/applications/zorpinex.desktop \
  ./usr/share/man/man1/zorpinex.1.gz ./usr/share/doc/zorpinex/examples/default-picture.keys; do
  grep -qxF "$f" "$WORK/contents" || fail "$f is not in the package"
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

# The window module is found where the package put it and links: with
# SDL's display-less driver the program gets as far as looking for a display.
WINDOW=$(env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy "$ROOT/usr/bin/zorpinex" 2>&1 </dev/null)
case "$WINDOW" in
  "zorpinex: no display to open a window on"*) ;;
  *) fail "the installed program did not load its window module: $WINDOW" ;;
esac

mkdir -p "$WORK/run"
(cd "$WORK/run" && "$ROOT/usr/bin/zorpinex" --headless \
  --keys "$ROOT/usr/share/doc/zorpinex/examples/default-picture.keys" >out.txt 2>err.txt)
STATUS=$?
[ "$STATUS" = 0 ] || { cat "$WORK/run/err.txt"; fail "the installed program ended with status $STATUS"; }
grep -qF "Thank you for using this program." "$WORK/run/out.txt" || fail "no farewell"
[ "$(identify -format '%m %wx%h' "$WORK/run/zorpin01.gif")" = "GIF 640x480" ] ||
  fail "the installed program saved no 640x480 GIF"

dpkg --root="$ROOT" $NOTROOT --log=/dev/null -r zorpinex >>"$WORK/dpkg.log" 2>&1 ||
  { cat "$WORK/dpkg.log"; fail "dpkg -r failed"; }
LEFT=$(find "$ROOT" -path "$ROOT/var" -prune -o -type f -print)
[ -z "$LEFT" ] || fail "files left after removal: $LEFT"
echo "package built, installed, run and removed"
