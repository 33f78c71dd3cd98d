#!/bin/bash
# SPDX-License-Identifier: MIT
# Installing the package for real asks nothing: apt-get installs it with
# debconf's readline front end and standard input closed, so that a
# question would be seen (and could not be answered), none of its
# dependencies has a debconf script that asks before the install, the
# installed program runs on the fonts it carries with console-data's hidden
# from it, and a purge leaves nothing behind. It runs only as root on a
# machine where zorpinex is not installed already.
#
#   firstinstall_test.sh BUILD_DIR
set -u
BUILD=$(realpath "$1")
. "$(dirname "$0")/debcommon.sh"
need cpack dpkg-deb dpkg-query apt-get unshare mount cmp
if [ "$(id -u)" != 0 ]; then
  echo "SKIP: installing for real needs root"
  exit 77
fi
if dpkg-query -W -f='${Status}' zorpinex 2>/dev/null | grep -qv "not-installed"; then
  echo "SKIP: zorpinex is installed on this machine already; the test installs and purges it"
  exit 77
fi
build_deb "$BUILD"

# Questions are asked before the install by a package's config script.
IFS=',' read -ra deps <<<"$(dpkg-deb -f "$DEB" Depends)"
for dep in "${deps[@]}"; do
  name=$(awk '{print $1}' <<<"$dep")
  dpkg-query -W "$name" >/dev/null 2>&1 || fail "dependency $name is not installed here"
  [ -z "$(dpkg-query --control-path "$name" config 2>/dev/null)" ] || fail "$name asks debconf questions"
done

INSTALLED=0
on_exit() {
  [ "$INSTALLED" = 1 ] && apt-get purge -y -qq zorpinex >>"$WORK/apt.log" 2>&1 </dev/null
}
INSTALLED=1
timeout 300 env DEBIAN_FRONTEND=readline apt-get install -y --no-install-recommends "$DEB" \
  >"$WORK/apt.log" 2>&1 0<&-
STATUS=$?
[ "$STATUS" = 0 ] || { cat "$WORK/apt.log"; fail "apt-get install ended with status $STATUS"; }
# Readline cannot start without a terminal: debconf says so the moment
# anything has a question to show.
grep -qE '^debconf: (unable to initialize|falling back)' "$WORK/apt.log" &&
  { cat "$WORK/apt.log"; fail "the install had a question to ask"; }
dpkg-query -W -f='${Status}' zorpinex | grep -qx "install ok installed" || fail "zorpinex is not installed"
dpkg-query -L zorpinex >"$WORK/files"

# console-data's fonts, where they are, hidden under an empty folder in a
# mount namespace of the program's own: it reads the package's.
mkdir -p "$WORK/run" "$WORK/empty"
(cd "$WORK/run" && unshare -m sh -c 'mount --bind "$1" /usr/share/consolefonts 2>/dev/null || exit 99
  exec zorpinex --headless --keys /usr/share/doc/zorpinex/examples/default-picture.keys' sh "$WORK/empty" \
  >out.txt 2>err.txt 0<&-)
STATUS=$?
if [ "$STATUS" = 99 ]; then
  echo "console-data's fonts could not be hidden here (no mount namespace): the run uses what is there"
  (cd "$WORK/run" && /usr/bin/zorpinex --headless --keys /usr/share/doc/zorpinex/examples/default-picture.keys \
    >out.txt 2>err.txt 0<&-)
  STATUS=$?
fi
[ "$STATUS" = 0 ] || { cat "$WORK/run/err.txt"; fail "the installed program ended with status $STATUS"; }
grep -qF "Thank you for using this program." "$WORK/run/out.txt" || fail "no farewell"
[ -s "$WORK/run/zorpin01.gif" ] || fail "the installed program saved no picture"

apt-get purge -y -qq zorpinex >>"$WORK/apt.log" 2>&1 </dev/null || { cat "$WORK/apt.log"; fail "apt-get purge failed"; }
INSTALLED=0
while read -r f; do
  [ -d "$f" ] && continue
  [ -e "$f" ] && fail "$f is left after the purge"
done <"$WORK/files"
echo "installed asking nothing, run on its own fonts, purged"
