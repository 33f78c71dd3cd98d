#!/bin/bash
# SPDX-License-Identifier: MIT
# A sweep on a Slurm cluster: every task of the job array renders one shard
# of the frames, and together they write the files one run would write.
#
#   sbatch --array=0-15 examples/slurm-sweep.sh [zorpinex render options]
#
# Without options it renders the example sweep below into frames/. Tasks
# that are stopped or pre-empted can be submitted again: frames already
# written are kept (--skip-existing), and a partly written frame never
# exists under its name. Set ZORPINEX to the program if it is not on PATH.
#SBATCH --job-name=zorpinex-sweep
#SBATCH --output=zorpinex-sweep-%A_%a.log
set -euo pipefail

: "${SLURM_ARRAY_TASK_ID:?submit this script with sbatch --array=0-N}"
# The shard of this task among all of them; the array's ids must run from 0.
task=$((SLURM_ARRAY_TASK_ID - ${SLURM_ARRAY_TASK_MIN:-0}))
shards=${SLURM_ARRAY_TASK_COUNT:-$((SLURM_ARRAY_TASK_MAX - ${SLURM_ARRAY_TASK_MIN:-0} + 1))}

if [ "$#" -eq 0 ]; then
  mkdir -p frames
  set -- --frames 240 --vary h=0.5:0.9 --vary p=0.9:0.5 --size 3840x2160 -o frames/sweep-%04d.png
fi

exec "${ZORPINEX:-zorpinex}" render "$@" --shard "$task/$shards" --skip-existing --quiet \
  --threads "${SLURM_CPUS_PER_TASK:-$(nproc)}"
