#!/bin/bash
# SPDX-License-Identifier: MIT
# The manual page: no warnings from man, a NAME line lexgrog can read, and
# every option that --help lists, the host's and each command's, documented
# in it, each command in the synopsis and in a section of its own.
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
# Every command's options, as its own --help lists them (a command the
# program does not have takes "--help" as the program's argument and gives
# the host's).
HOST_HELP=$("$ZX" --help)
for command in render atlas join orbits tiles serve explore; do
  HELP=$("$ZX" "$command" --help 2>/dev/null)
  if [ -z "$HELP" ] || [ "$HELP" = "$HOST_HELP" ]; then
    echo "FAIL: zorpinex $command --help gives no help of its own"
    status=1
    continue
  fi
  grep -qF "THE ${command^^} COMMAND" <<<"$TEXT" || { echo "FAIL: no section for zorpinex $command"; status=1; }
  grep -qE "^ +zorpinex $command( |$)" <<<"$TEXT" || { echo "FAIL: zorpinex $command is not in the synopsis"; status=1; }
  for opt in $(grep -oE -- '--[a-z][a-z0-9-]*' <<<"$HELP" | sort -u); do
    grep -qF -- "$opt" <<<"$TEXT" || { echo "FAIL: $command $opt is not in the manual page"; status=1; }
  done
done
RENDER=$("$ZX" render --help 2>/dev/null)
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
