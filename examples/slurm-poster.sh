#!/bin/bash
# SPDX-License-Identifier: MIT
# One poster on a Slurm cluster: every task of a job array renders one band
# of the poster's rows, and a job that waits for the whole array (afterok)
# joins the bands into the PNG one run would write, byte for byte.
#
#   examples/slurm-poster.sh BANDS POSTER.png [zorpinex render options]
#
# Run it where you submit jobs: it submits the array and the join and says
# their ids. Without render options it renders the example poster below.
# The bands are written to POSTER.bands/ beside the poster and removed once
# the poster is complete. Tasks that are stopped or pre-empted can be
# submitted again: bands already written are kept (--skip-existing), and a
# partly written band never exists under its name. Each task takes the
# threads Slurm gives it (sbatch's own settings, such as SBATCH_PARTITION or
# SBATCH_CPUS_PER_TASK, apply to both jobs). Set ZORPINEX to the program if
# it is not on PATH.
#SBATCH --job-name=zorpinex-poster
#SBATCH --output=zorpinex-poster-%A_%a.log
set -euo pipefail

usage() {
  echo "usage: $0 BANDS POSTER.png [zorpinex render options]" >&2
  exit 2
}

stage=submit
case "${1:-}" in band | join) stage=$1; shift ;; esac
[ "$#" -ge 2 ] || usage
bands=$1
poster=$2
shift 2
[[ "$bands" =~ ^[1-9][0-9]*$ ]] || { echo "$0: BANDS must be a whole number from 1 ('$bands')" >&2; exit 2; }
case "$poster" in *.png | *.PNG) ;; *) echo "$0: the poster is a PNG file ('$poster')" >&2; exit 2 ;; esac
dir=${poster%.*}.bands
zorpinex=${ZORPINEX:-zorpinex}

case "$stage" in
submit)
  # The README's poster: 75 x 50 cm at 1440 dpi, 1.3 gigapixels.
  [ "$#" -gt 0 ] || set -- --size 42520x30324 --iterations 64
  # A mistyped option is said here, once, not in every task's log.
  check=$(mktemp -d)
  trap 'rm -rf "$check"' EXIT
  "$zorpinex" render "$@" --write-params "$check/params.txt" || exit 2
  mkdir -p "$dir"
  array=$(sbatch --parsable --array="0-$((bands - 1))" "$0" band "$bands" "$poster" "$@")
  array=${array%%;*}
  join=$(sbatch --parsable --job-name=zorpinex-join --output="zorpinex-poster-%j.log" \
    --dependency="afterok:$array" --kill-on-invalid-dep=yes "$0" join "$bands" "$poster")
  join=${join%%;*}
  echo "bands: job $array ($bands tasks); join: job $join, when they all succeed"
  ;;
band)
  : "${SLURM_ARRAY_TASK_ID:?the band stage runs as a task of the array}"
  task=$((SLURM_ARRAY_TASK_ID - ${SLURM_ARRAY_TASK_MIN:-0}))
  exec "$zorpinex" render "$@" --shard "$task/$bands" -o "$dir/band-%04d.png" --skip-existing --quiet \
    --threads "${SLURM_CPUS_PER_TASK:-0}"
  ;;
join)
  names=()
  for ((k = 0; k < bands; k++)); do names+=("$(printf '%s/band-%04d.png' "$dir" "$k")"); done
  "$zorpinex" join --quiet -o "$poster" "${names[@]}"
  rm -f "${names[@]}"
  rmdir "$dir" 2>/dev/null || true
  ;;
esac
