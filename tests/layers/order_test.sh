#!/bin/bash
# SPDX-License-Identifier: MIT
# The include check on a copy of the tree: it passes as the tree stands, and
# fails, naming the file, on an include planted against the program's order
# of folders (one at a time, each removed before the next); includes down
# the order still pass.
#   order_test.sh [SOURCE_DIR]
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=${1:-$(cd "$here/../.." && pwd)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for d in pc engine text host cli params platform display entry export screens selection program main; do
  [ -d "$root/$d" ] && cp -r "$root/$d" "$work/$d"
done

failed=0
# Runs the check on the copy; says what it answered under the given name.
check() {  # name, expected status, text the answer must hold
  local out status
  out=$(bash "$here/check_includes.sh" "$work" 2>&1)
  status=$?
  echo "$1: the check exits $status${out:+ and says: $out}"
  if [ "$status" != "$2" ]; then
    echo "  FAIL: want exit $2"
    failed=1
  elif [[ $out != *"$3"* ]]; then
    echo "  FAIL: want it to say $3"
    failed=1
  fi
}

check "the tree as it is" 0 ""

# file to plant, the include it holds, expected status
cases=(
  'entry/planted.cpp screens/title.h 1'
  'params/planted.h platform/bios.h 1'
  'display/planted.cpp selection/user.h 1'
  'export/planted.cpp entry/form.h 1'
  'selection/planted.cpp screens/help.h 0'
  'program/planted.cpp export/save.h 0'
)
for c in "${cases[@]}"; do
  read -r file inc want <<<"$c"
  printf '#include "%s"\n' "$inc" >"$work/$file"
  said=""
  [ "$want" = 1 ] && said="$file: includes $inc"
  check "$file with #include \"$inc\"" "$want" "$said"
  rm -f "$work/$file"
done
exit $failed
