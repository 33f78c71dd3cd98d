#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the same inputs through two builds of zorpinex and compares everything
# they give back, byte for byte: every file each command leaves in its folder
# (saved GIFs, snaps, rendered PNGs and GIFs, parameter files, tone logs),
# standard output, standard error and the exit status. For a change of the
# code that must not change what the program does.
#
#     scripts/compare.sh BEFORE_BIN AFTER_BIN [WORKDIR]
#
# It prints one line per difference and ends with
#
#     compare: N runs, N identical, N differ
#
# and exits 0 only when every run is identical (1 when one differs, 2 for
# bad arguments). A run is one command: a whole headless run of the
# program or one `render` command. The line before the last says how many
# whole runs and render commands there were and how many GIF and PNG files
# the BEFORE side left to compare; a note before it names any whole run
# whose BEFORE side saved another number of GIFs than its script means to
# (a script that has lost its way through the screens compares little).
#
# The cases come from tests/compare/gen.py with a fixed seed, so every
# invocation runs the same ones: whole runs (h000...) driven by key scripts
# in the README's format through the title, the menus on every adapter
# profile and video mode, every palette, typed and corrected parameters, both
# colourings with and without the target set, colour cycling, saves,
# interrupted pictures and the `g` switch, always with `--threads 4`, and
# the scripts in examples/; and render commands (r000...) for sizes, modes, colourings, palettes, cycling,
# parameter files, --from, sweeps, animations, shards, --skip-existing,
# corrected values and bad input. Each case runs in a fresh empty folder
# (but for the input files a few render cases start with), under
# WORKDIR/before/CASE/dir and WORKDIR/after/CASE/dir, where everything stays
# for a look afterwards: stdout.N, stderr.N, status.N and files.N (what the
# folder held after command N) beside dir/. WORKDIR defaults to a new
# folder under /tmp; its cases/, before/ and after/ are replaced.
#
# Environment: ZX_COMPARE_SEED (default 1) picks another set of cases,
# ZX_COMPARE_JOBS (default 8) how many commands run at once,
# ZX_COMPARE_TIMEOUT (default 120) the seconds one command may take.
#
# Needs bash, python3, GNU coreutils, findutils and awk. About 15 seconds
# on 8 cores.
#
# To check the harness itself: the same binary twice must give no
# difference, and a build with one colour rule changed must give many, e.g.
#
#     git archive HEAD | (mkdir /tmp/changed && tar -x -C /tmp/changed)
#     # in /tmp/changed/engine/render_lanes.h: limitcolour returns 33 + ...
#     (cd /tmp/changed && cmake --preset dev && cmake --build --preset dev --target zorpinex -j8)
#     scripts/compare.sh build/zorpinex /tmp/changed/build/zorpinex
set -u

self=$(realpath "$0")
root=$(dirname "$(dirname "$self")")

# One case on one side (before or after), each command in turn in the
# case's folder; the binaries, WORKDIR and the time limit come from the
# environment the main invocation exports (xargs runs many of these at once).
runcase() {
  local side=$1 name=$2 bin
  if [ "$side" = before ]; then bin=$ZX_BEFORE; else bin=$ZX_AFTER; fi
  local src=$ZX_WORK/cases/$name dst=$ZX_WORK/$side/$name
  mkdir -p "$dst/dir"
  [ -f "$src/keys" ] && cp "$src/keys" "$dst/keys"
  [ -d "$src/in" ] && cp -R "$src/in/." "$dst/dir/"
  local n=0 line
  while IFS= read -r line; do
    n=$((n + 1))
    eval "set -- $line"
    (cd "$dst/dir" && exec timeout -k 5 "$ZX_TIMEOUT" "$bin" "$@" >"../stdout.$n" 2>"../stderr.$n" </dev/null)
    echo $? >"$dst/status.$n"
    manifest "$dst/dir" >"$dst/files.$n"
  done <"$src/cmds"
}

# What a folder holds, one line per entry: path, type, permissions and for
# a regular file its size and SHA-256.
manifest() {
  (cd "$1" && find . -mindepth 1 -printf '%P\t%y\t%m\t%s\n' | LC_ALL=C sort |
    while IFS=$'\t' read -r path type mode size; do
      if [ "$type" = f ]; then
        printf '%s\t%s\t%s\t%s\t%s\n' "$path" "$type" "$mode" "$size" "$(sha256sum <"$path" | cut -c1-64)"
      else
        printf '%s\t%s\t%s\t-\t%s\n' "$path" "$type" "$mode" "$(readlink "$path" || true)"
      fi
    done)
}

# Where two texts part: the first line that differs, as it reads on each
# side (cut short), on one line.
firstdifference() {
  local line
  line=$(cmp "$1" "$2" 2>/dev/null | sed -n 's/.* differ: .*, line \([0-9]*\)$/\1/p')
  if [ -z "$line" ]; then
    # One is the other's beginning: the longer one's next line.
    line=$(($(wc -l <"$1") < $(wc -l <"$2") ? $(wc -l <"$1") + 1 : $(wc -l <"$2") + 1))
  fi
  local b a
  b=$(sed -n "${line}p" "$1" | cut -c1-70)
  a=$(sed -n "${line}p" "$2" | cut -c1-70)
  printf 'at line %d: before "%s", after "%s"' "$line" "$b" "$a"
}

# One case's differences, one line each, into WORK/diff/CASE; the number of
# commands and of those that differ into WORK/diff/CASE.count.
comparecase() {
  local name=$1 b=$ZX_WORK/before/$1 a=$ZX_WORK/after/$1
  local commands n out
  commands=$(wc -l <"$ZX_WORK/cases/$name/cmds")
  out=$ZX_WORK/diff/$name
  : >"$out"
  for ((n = 1; n <= commands; n++)); do
    if ! cmp -s "$b/status.$n" "$a/status.$n"; then
      echo "$name: command $n: exit status $(cat "$b/status.$n") before, $(cat "$a/status.$n") after" >>"$out"
    fi
    local stream
    for stream in stdout stderr; do
      cmp -s "$b/$stream.$n" "$a/$stream.$n" ||
        echo "$name: command $n: $stream differs $(firstdifference "$b/$stream.$n" "$a/$stream.$n")" >>"$out"
    done
    # Files: which are only on one side, and which differ in kind,
    # permissions or bytes; each said at the command that wrote it on
    # either side, not again at every later one.
    local bprev=/dev/null aprev=/dev/null
    [ "$n" -gt 1 ] && bprev=$b/files.$((n - 1)) aprev=$a/files.$((n - 1))
    awk -F'\t' -v name="$name" -v n="$n" '
      { entry = $2 " " $3 " " $4 " " $5; paths[$1] = 1 }
      FILENAME == ARGV[1] { bp[$1] = entry }
      FILENAME == ARGV[2] { ap[$1] = entry }
      FILENAME == ARGV[3] { bc[$1] = entry }
      FILENAME == ARGV[4] { ac[$1] = entry }
      END {
        for (p in paths) {
          if (bc[p] == ac[p] || (bc[p] == bp[p] && ac[p] == ap[p])) continue
          if (ac[p] == "") printf "%s: command %d: only before: %s\n", name, n, p
          else if (bc[p] == "") printf "%s: command %d: only after: %s\n", name, n, p
          else printf "%s: command %d: %s differs\n", name, n, p
        }
      }
    ' "$bprev" "$aprev" "$b/files.$n" "$a/files.$n" | LC_ALL=C sort >>"$out"
  done
  # The folders as they were left, byte for byte.
  local path
  while IFS=$'\t' read -r path _; do
    if [ -f "$b/dir/$path" ] && [ -f "$a/dir/$path" ] && ! cmp -s "$b/dir/$path" "$a/dir/$path"; then
      grep -qF ": $path differs" "$out" || echo "$name: command $commands: $path differs" >>"$out"
    fi
  done <"$b/files.$commands"
  echo "$commands $(cut -d: -f2 "$out" | sort -u | wc -l)" >"$out.count"
}

case "${1:-}" in
  --run-case) runcase "$2" "$3"; exit 0 ;;
  --compare-case) comparecase "$2"; exit 0 ;;
esac

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: scripts/compare.sh BEFORE_BIN AFTER_BIN [WORKDIR]" >&2
  exit 2
fi
for bin in "$1" "$2"; do
  if ! [ -f "$bin" ] || ! [ -x "$bin" ]; then
    echo "compare: $bin is not an executable file" >&2
    exit 2
  fi
done
ZX_BEFORE=$(realpath "$1")
ZX_AFTER=$(realpath "$2")
ZX_WORK=$(realpath -m "${3:-$(mktemp -d /tmp/zorpinex-compare.XXXXXX)}")
ZX_TIMEOUT=${ZX_COMPARE_TIMEOUT:-120}
export ZX_BEFORE ZX_AFTER ZX_WORK ZX_TIMEOUT
jobs=${ZX_COMPARE_JOBS:-8}
seed=${ZX_COMPARE_SEED:-1}

mkdir -p "$ZX_WORK"
rm -rf "$ZX_WORK/cases" "$ZX_WORK/before" "$ZX_WORK/after" "$ZX_WORK/diff"
mkdir -p "$ZX_WORK/before" "$ZX_WORK/after" "$ZX_WORK/diff"
python3 "$root/tests/compare/gen.py" "$seed" "$ZX_WORK/cases" || { echo "compare: the cases could not be written" >&2; exit 2; }

names=$(cd "$ZX_WORK/cases" && ls)
# Both sides of a case start side by side, so that they see the machine
# alike.
for name in $names; do echo "before $name"; echo "after $name"; done |
  xargs -P "$jobs" -n 2 "$self" --run-case
printf '%s\n' "$names" | xargs -P "$jobs" -n 1 "$self" --compare-case

runs=0 differ=0 wholeruns=0 withgif=0 gifs=0 pngs=0 offplan=
for name in $names; do
  cat "$ZX_WORK/diff/$name"
  read -r c d <"$ZX_WORK/diff/$name.count"
  runs=$((runs + c))
  differ=$((differ + d))
  g=$(find "$ZX_WORK/before/$name/dir" -name '*.gif' -type f | wc -l)
  gifs=$((gifs + g))
  pngs=$((pngs + $(find "$ZX_WORK/before/$name/dir" -name '*.png' -type f | wc -l)))
  case $name in
    h*)
      wholeruns=$((wholeruns + 1))
      [ "$g" -gt 0 ] && withgif=$((withgif + 1))
      # A script that no longer follows the screens compares little: said,
      # though it is no difference between the two.
      planned=$(cat "$ZX_WORK/cases/$name/gifs")
      [ "$g" -ne "$planned" ] && offplan="$offplan $name"
      ;;
  esac
done
[ -n "$offplan" ] && echo "compare: note: before, these runs saved other than their scripts plan:$offplan"
echo "compare: $wholeruns whole runs ($withgif saved a GIF), $((runs - wholeruns)) render commands;" \
  "$gifs GIF and $pngs PNG files compared; results in $ZX_WORK"
echo "compare: $runs runs, $((runs - differ)) identical, $differ differ"
[ "$differ" -eq 0 ]
