#!/bin/bash
# SPDX-License-Identifier: MIT
# The package as a distribution reviews it: lintian, pedantic, finds no
# error and no warning, and of its notes only the one the README explains
# (a "spelling error" that is bytes of machine code); hardening-check finds
# every protection in the program and its window module; appstreamcli
# passes the metainfo.
#
#   lint_test.sh BUILD_DIR SOURCE_DIR
set -u
BUILD=$(realpath "$1")
SOURCE=$(realpath "$2")
. "$(dirname "$0")/debcommon.sh"
need cpack dpkg-deb lintian hardening-check appstreamcli
build_deb "$BUILD"

# lintian says once that it does not like to run as root; that is not a tag.
lintian --pedantic --display-info --display-experimental --tag-display-limit 0 "$DEB" >"$WORK/lintian.log" 2>&1
grep -v '^running with root privileges' "$WORK/lintian.log"
grep -qE '^(E|W): ' "$WORK/lintian.log" && fail "lintian reports errors or warnings"
while read -r tag rest; do
  case "$tag" in
    spelling-error-in-binary)
      # A word we wrote would be in the sources: a real misspelling.
      word=$(awk '{print $1}' <<<"$rest")
      if grep -rqw --include='*.cpp' --include='*.h' -- "$word" "$SOURCE"/{pc,platform,display,screens,entry,selection,export,program,params,engine,cli,host,main}; then
        fail "lintian finds the misspelling '$word' in a text of the program"
      fi
      ;;
    *) fail "lintian's $tag is neither fixed nor explained in the README" ;;
  esac
done < <(sed -n 's/^[IPX]: zorpinex[^:]*: //p' "$WORK/lintian.log")

dpkg-deb -x "$DEB" "$WORK/root"
# Control-flow protection needs a C library and start files built with it,
# which this distribution's are not: a program cannot have it here.
hardening-check --nocfprotection "$WORK/root/usr/bin/zorpinex" \
  "$WORK/root/usr/lib/zorpinex/modules/zorpinex-window.so" >"$WORK/hardening.log" 2>&1 ||
  { cat "$WORK/hardening.log"; fail "hardening-check finds a protection missing"; }
grep -q "Position Independent Executable: yes" "$WORK/hardening.log" || fail "the program is not position-independent"

appstreamcli validate --no-net --pedantic "$WORK/root/usr/share/metainfo/org.zorpinex.zorpinex.metainfo.xml" ||
  fail "appstreamcli rejects the metainfo"
grep -qxF "StartupNotify=true" "$WORK/root/usr/share/applications/zorpinex.desktop" ||
  fail "the desktop entry has no StartupNotify"
echo "lintian, hardening-check and appstreamcli pass the package"
