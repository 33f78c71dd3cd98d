#!/bin/bash
# SPDX-License-Identifier: MIT
# The manual page: no warnings from man, a NAME line lexgrog can read, and
# every option that --help lists documented in it.
#
#   manpage_test.sh ZORPINEX MANPAGE DESKTOP_FILE
set -u
ZX=$(realpath "$1")
PAGE=$(realpath "$2")
ENTRY=$(realpath "$3")
for tool in man lexgrog col desktop-file-validate; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done
status=0
WARN=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$PAGE" 2>&1 >/dev/null)
[ -z "$WARN" ] || { echo "FAIL: man warns:"; echo "$WARN"; status=1; }
lexgrog "$PAGE" | grep -q ': "zorpinex - ' || { echo "FAIL: lexgrog reads no NAME line"; status=1; }
TEXT=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$PAGE" 2>/dev/null | col -b)
for opt in $("$ZX" --help | grep -oE -- '--[a-z][a-z0-9-]*' | sort -u); do
  grep -qF -- "$opt" <<<"$TEXT" || { echo "FAIL: $opt is not in the manual page"; status=1; }
done
# The render command's options, once the program has that command (until
# then "render" is the program's argument and --help the host's).
RENDER=$("$ZX" render --help 2>/dev/null)
if [ -n "$RENDER" ] && [ "$RENDER" != "$("$ZX" --help)" ]; then
  for opt in $(grep -oE -- '--[a-z][a-z0-9-]*' <<<"$RENDER" | sort -u); do
    grep -qF -- "$opt" <<<"$TEXT" || { echo "FAIL: render $opt is not in the manual page"; status=1; }
  done
fi
# The render command's defaults, as its --help gives them ("640x480" is
# written 640×480 in the page), and the sections a manual page closes with.
if [ -n "$RENDER" ] && [ "$RENDER" != "$("$ZX" --help)" ]; then
  while read -r value; do
    grep -qF -- "${value//x/×}" <<<"$TEXT" || { echo "FAIL: render's default $value is not in the manual page"; status=1; }
  done < <(grep -oE 'default [0-9][0-9.x]*(, [0-9.]+)?' <<<"$RENDER" | sed 's/^default //' | sort -u)
fi
for section in "SEE ALSO" AUTHORS COPYRIGHT; do
  grep -qx "$section" <<<"$TEXT" || { echo "FAIL: no $section section"; status=1; }
done
desktop-file-validate "$ENTRY" || { echo "FAIL: the desktop entry does not validate"; status=1; }
[ "$status" = 0 ] && echo "manual page and desktop entry checked"
exit $status
