#!/bin/bash
# SPDX-License-Identifier: MIT
# One atlas on a Slurm cluster: every task of a job array renders one band
# of the atlas's rows, and a job that waits for the whole array (afterok)
# joins the bands into the PNG one run would write, byte for byte, with the
# same `zorpinex join` as a poster's bands.
#
#   examples/slurm-atlas.sh BANDS ATLAS.png [zorpinex atlas options]
#
# Run it where you submit jobs: it submits the array and the join and says
# their ids. Without atlas options it renders the example atlas below. The
# bands are written to ATLAS.bands/ beside the atlas and removed once the
# atlas is complete. Tasks that are stopped or pre-empted can be submitted
# again: a task whose band is there already leaves it as it is, and a
# partly written band never exists under its name. sbatch's own settings
# (SBATCH_PARTITION, SBATCH_CPUS_PER_TASK, ...) apply to both jobs. Set
# ZORPINEX to the program if it is not on PATH.
#SBATCH --job-name=zorpinex-atlas
#SBATCH --output=zorpinex-atlas-%A_%a.log
set -euo pipefail

usage() {
  echo "usage: $0 BANDS ATLAS.png [zorpinex atlas options]" >&2
  exit 2
}

stage=submit
case "${1:-}" in band | join) stage=$1; shift ;; esac
[ "$#" -ge 2 ] || usage
bands=$1
atlas=$2
shift 2
[[ "$bands" =~ ^[1-9][0-9]*$ ]] || { echo "$0: BANDS must be a whole number from 1 ('$bands')" >&2; exit 2; }
case "$atlas" in *.png | *.PNG) ;; *) echo "$0: the atlas is a PNG file ('$atlas')" >&2; exit 2 ;; esac
dir=${atlas%.*}.bands
zorpinex=${ZORPINEX:-zorpinex}
band() { printf '%s/band-%04d.png' "$dir" "$1"; }

case "$stage" in
submit)
  [ "$#" -gt 0 ] || set -- --size 16384x16384
  mkdir -p "$dir"
  array=$(sbatch --parsable --array="0-$((bands - 1))" "$0" band "$bands" "$atlas" "$@")
  array=${array%%;*}
  join=$(sbatch --parsable --job-name=zorpinex-join --output="zorpinex-atlas-%j.log" \
    --dependency="afterok:$array" --kill-on-invalid-dep=yes "$0" join "$bands" "$atlas")
  join=${join%%;*}
  echo "bands: job $array ($bands tasks); join: job $join, when they all succeed"
  ;;
band)
  : "${SLURM_ARRAY_TASK_ID:?the band stage runs as a task of the array}"
  task=$((SLURM_ARRAY_TASK_ID - ${SLURM_ARRAY_TASK_MIN:-0}))
  name=$(band "$task")
  # A band written before a pre-emption is complete (it appears only then).
  [ -e "$name" ] && exit 0
  exec "$zorpinex" atlas "$@" --shard "$task/$bands" -o "$name"
  ;;
join)
  names=()
  for ((k = 0; k < bands; k++)); do names+=("$(band "$k")"); done
  "$zorpinex" join --quiet -o "$atlas" "${names[@]}"
  rm -f "${names[@]}"
  rmdir "$dir" 2>/dev/null || true
  ;;
esac
