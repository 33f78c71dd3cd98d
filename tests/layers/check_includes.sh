#!/bin/bash
# SPDX-License-Identifier: MIT
# Every folder may include only its own layer and the layers below it:
#   pc/          the virtual PC: nothing above it
#   engine/      pictures and GIF files from a description: nothing but itself;
#                everyone else sees only its public folder (zorpinex/...)
#   text/        text as a message line shows it: nothing but itself
#   host/        back ends: the virtual PC and text/ only, never the program
#   params/ platform/ display/ entry/ export/ screens/ selection/ program/
#                the program: never a back end, SDL or the entry point; its
#                folders stand in levels, from the bottom up
#                  params                   the parameter set
#                  platform                 the PC as the program calls on it
#                  display                  modes, pixels, palettes, text colours
#                  entry  export  screens   the form, the save, the screens
#                  selection                the point and box dialogs
#                  program                  the driver
#                and each may include its own folder and the levels below
#                it, never a folder beside it or above it
#   cli/         `zorpinex render`: the engine, the plain parameter set and its
#                text and queries, the palette tables, the cycling rule and
#                text/; never the
#                program's state, the virtual PC, screens or back ends
#   host/web/tiles/  the explorer page's tiles: what cli/ may include, and
#                its own folder (a page's entry to the commands' pictures)
#   main/        the entry point: anything
# Prints each include that breaks this and exits 1; exits 0 when there is none.
set -u
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$root" || exit 2

program_levels=('params' 'platform' 'display' 'entry export screens' 'selection' 'program')
program="${program_levels[*]}"
levelof() {  # a program folder's level, or -1 for any other folder
  local i
  for i in "${!program_levels[@]}"; do
    case " ${program_levels[$i]} " in *" $1 "*) echo "$i"; return ;; esac
  done
  echo -1
}
below() {  # program folder of the includer, top folder of the included path
  local from=$1 top=$2
  [ "$top" = "$from" ] && return 0
  local lt
  lt=$(levelof "$top")
  [ "$lt" -lt 0 ] || [ "$lt" -lt "$(levelof "$from")" ]
}
allowed() {  # folder of the includer, included path
  local from=$1 inc=$2 top=${2%%/*}
  # The engine's own headers are its alone.
  if [ "$top" = engine ] && [ "$from" != engine ]; then return 1; fi
  case $from in
    pc) [ "$top" = pc ] ;;
    engine) [ "$top" = engine ] || [ "$top" = zorpinex ] ;;
    text) [ "$top" = text ] ;;
    host) [ "$top" = host ] || [ "$top" = pc ] || [ "$top" = text ] ;;
    cli) case $inc in
           cli/* | zorpinex/* | text/* | params/set.h | params/codec.h | params/decimal.h | params/query.h | \
             display/palettetable.h | display/cycling.h) true ;;
           *) false ;;
         esac ;;
    tiles) case $inc in
             host/web/tiles/*) true ;;
             *) allowed cli "$inc" ;;
           esac ;;
    main) true ;;
    *) case " $program " in
         *" $from "*) [ "$top" != host ] && [ "$top" != main ] && below "$from" "$top" ;;
         *) true ;;
       esac ;;
  esac
}

bad=0
for from in pc engine text host cli $program main; do
  [ -d "$from" ] || continue
  while IFS= read -r line; do
    file=${line%%:*}
    rest=${line#*:}
    rest=${rest#*:}
    if [[ $rest =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"\<]([^\"\>]+)[\"\>] ]]; then
      inc=${BASH_REMATCH[1]}
      # SDL is the window back end's alone.
      if [[ $inc == SDL* || $inc == SDL2/* ]]; then
        if [ "$from" != host ]; then echo "$file: includes $inc"; bad=1; fi
        continue
      fi
      [[ $rest == *\"* ]] || continue  # other system headers are fine
      layer=$from
      [[ $file == host/web/tiles/* ]] && layer=tiles
      if ! allowed "$layer" "$inc"; then echo "$file: includes $inc"; bad=1; fi
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include' "$from" --include='*.h' --include='*.cpp' --include='*.c' --include='*.hpp')
done
exit $bad
