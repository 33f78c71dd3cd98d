#!/bin/bash
# SPDX-License-Identifier: MIT
# The example array jobs on a real Slurm cluster of one node on localhost:
# munged, slurmctld and slurmd started in a scratch folder with a minimal
# configuration, the jobs submitted and waited for, their files compared
# with one run of the same sweep, poster and atlas, the daemons
# stopped by their process ids. Exit 77 (skipped) with one line when the
# cluster cannot be had here.
#
#   slurm_test.sh ZORPINEX SWEEP_JOB [POSTER_JOB [ATLAS_JOB]]
set -uo pipefail
[ -n "${ZX_TRACE:-}" ] && { PS4='+ $(date +%T.%N) '; set -x; }
ZORPINEX=$1
JOB=$2
POSTER=${3:-}
ATLAS=${4:-}
skip() { echo "skipped: $*"; exit 77; }

for tool in munged slurmctld slurmd sbatch sinfo; do
  command -v "$tool" >/dev/null 2>&1 || PATH=$PATH:/usr/sbin:/sbin
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (scripts/setup.sh installs slurm-wlm and munge)"
done
[ "$(id -u)" -eq 0 ] || skip "the one-node cluster runs its daemons as root"

S=$(mktemp -d "${TMPDIR:-/tmp}/zxslurm.XXXXXX")
chmod 755 "$S"  # munged wants its socket's folder open to all
stop() {
  for f in "$S/d.pid" "$S/ctld.pid" "$S/munge.pid"; do
    [ -s "$f" ] && kill "$(cat "$f")" 2>/dev/null
  done
  # Give them a moment to go, then make sure.
  for _ in $(seq 50); do
    alive=0
    for f in "$S/d.pid" "$S/ctld.pid" "$S/munge.pid"; do
      [ -s "$f" ] && kill -0 "$(cat "$f")" 2>/dev/null && alive=1
    done
    [ $alive -eq 0 ] && break
    sleep 0.1
  done
  for f in "$S/d.pid" "$S/ctld.pid" "$S/munge.pid"; do
    [ -s "$f" ] && kill -9 "$(cat "$f")" 2>/dev/null
  done
  rm -rf "$S"
}
trap stop EXIT

# Two free ports for the controller and the node daemon.
free_port() {
  local p
  for _ in $(seq 200); do
    p=$((20000 + RANDOM % 20000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then echo "$p"; return; fi
  done
  return 1
}
CTLD_PORT=$(free_port) || skip "no free port for slurmctld"
D_PORT=$(free_port) || skip "no free port for slurmd"
[ "$CTLD_PORT" != "$D_PORT" ] || D_PORT=$((CTLD_PORT + 1))

dd if=/dev/urandom of="$S/munge.key" bs=1 count=1024 2>/dev/null
chmod 400 "$S/munge.key"
munged --key-file="$S/munge.key" --socket="$S/munge.sock" --pid-file="$S/munge.pid" \
  --log-file="$S/munge.log" --seed-file="$S/munge.seed" >/dev/null 2>&1 ||
  skip "munged does not start: $(tail -1 "$S/munge.log" 2>/dev/null)"

H=$(hostname -s)
N=$(nproc)
mkdir -p "$S/state" "$S/spool" "$S/out" "$S/single"
cat >"$S/slurm.conf" <<CONF
ClusterName=zx
SlurmctldHost=$H
AuthType=auth/munge
AuthInfo=socket=$S/munge.sock
CredType=cred/munge
SlurmUser=root
SlurmdUser=root
StateSaveLocation=$S/state
SlurmdSpoolDir=$S/spool
SlurmctldPidFile=$S/ctld.pid
SlurmdPidFile=$S/d.pid
SlurmctldLogFile=$S/ctld.log
SlurmdLogFile=$S/d.log
SlurmctldPort=$CTLD_PORT
SlurmdPort=$D_PORT
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
SelectType=select/cons_tres
ReturnToService=2
MpiDefault=none
NodeName=$H CPUs=$N RealMemory=1000 State=UNKNOWN
PartitionName=main Nodes=$H Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF=$S/slurm.conf
slurmctld -f "$SLURM_CONF" >/dev/null 2>&1 || skip "slurmctld does not start: $(tail -1 "$S/ctld.log" 2>/dev/null)"
slurmd -f "$SLURM_CONF" >/dev/null 2>&1 || skip "slurmd does not start: $(tail -1 "$S/d.log" 2>/dev/null)"
for _ in $(seq 300); do
  state=$(sinfo -h -n "$H" -o %t 2>/dev/null)
  case "$state" in idle*) break ;; esac
  sleep 0.1
done
case "$state" in idle*) ;; *) skip "the node does not come up (state '$state'): $(tail -1 "$S/d.log" 2>/dev/null)" ;; esac

SWEEP=(--frames 10 --vary h=0.5:0.9 --vary xcorner=0:1 --size 160x120 --iterations 100 -o sweep-%02d.png)
export ZORPINEX
job=$(sbatch --parsable --array=0-3 --cpus-per-task=1 --chdir="$S/out" --output="$S/job-%a.log" \
  "$JOB" "${SWEEP[@]}") || { echo "FAIL: sbatch refused the example job"; exit 1; }
job=${job%%;*}
# The states a job's tasks end in, once none is pending or running (the
# controller keeps finished tasks' records for minutes), as "COMPLETED ".
endstates() {
  local states
  for _ in $(seq 1200); do
    states=$(scontrol -o show job "$1" 2>/dev/null | sed -n 's/.*JobState=\([A-Z_]*\).*/\1/p' | sort -u | tr '\n' ' ')
    case "$states" in *PENDING*|*RUNNING*|*CONFIGURING*|*COMPLETING*|"") sleep 0.25 ;; *) break ;; esac
  done
  echo "$states"
}
states=$(endstates "$job")
if [ "$states" != "COMPLETED " ]; then
  echo "FAIL: the array job's tasks ended as: ${states:-unknown}"
  cat "$S"/job-*.log 2>/dev/null | head -20
  exit 1
fi
(cd "$S/single" && "$ZORPINEX" render "${SWEEP[@]}" --quiet) || { echo "FAIL: the single run failed"; exit 1; }

status=0
got=$(cd "$S/out" && ls sweep-*.png 2>/dev/null | tr '\n' ' ')
want=$(cd "$S/single" && ls sweep-*.png | tr '\n' ' ')
if [ "$got" != "$want" ]; then
  echo "FAIL: the job wrote [$got], one run writes [$want]"
  status=1
fi
for f in "$S"/single/sweep-*.png; do
  cmp -s "$f" "$S/out/$(basename "$f")" || { echo "FAIL: $(basename "$f") differs from one run's"; status=1; }
done
[ $status -eq 0 ] && echo "the 4 tasks of the array job wrote the 10 frames of one run, byte for byte"
[ -n "$POSTER" ] || exit $status

# A picture in bands of rows as an array, the join as a job after it, with
# an example script; the joined file must be one run's, byte for byte.
#   banded NAME SCRIPT COMMAND BANDS OPTIONS...
banded() {
  local name=$1 script=$2 command=$3 count=$4
  shift 4
  local dir="$S/$name" single="$S/$name-single"
  mkdir -p "$dir" "$single"
  local said bands join bandstates joinstates ok=0
  said=$(cd "$dir" && "$script" "$count" "$name.png" "$@") ||
    { echo "FAIL: the $name's jobs were not submitted: $said"; return 1; }
  bands=$(sed -n 's/^bands: job \([0-9]*\) .*/\1/p' <<<"$said")
  join=$(sed -n 's/.*; join: job \([0-9]*\),.*/\1/p' <<<"$said")
  [ -n "$bands" ] && [ -n "$join" ] || { echo "FAIL: the $name script said '$said'"; return 1; }
  bandstates=$(endstates "$bands")
  joinstates=$(endstates "$join")
  if [ "$bandstates" != "COMPLETED " ] || [ "$joinstates" != "COMPLETED " ]; then
    echo "FAIL: the $name's bands ended as ${bandstates:-unknown}, the join as ${joinstates:-unknown}"
    cat "$dir"/*.log 2>/dev/null | head -20
    return 1
  fi
  (cd "$single" && "$ZORPINEX" "$command" "$@" --quiet -o "$name.png") ||
    { echo "FAIL: the single run of the $name failed"; return 1; }
  if ! cmp -s "$single/$name.png" "$dir/$name.png"; then
    echo "FAIL: the joined $name differs from one run's"
    ok=1
  fi
  if [ -e "$dir/$name.bands" ]; then
    echo "FAIL: the bands were left after the join: $(ls "$dir/$name.bands" | head -3 | tr '\n' ' ')"
    ok=1
  fi
  [ $ok -eq 0 ] && echo "the $count bands of the $name and their join wrote one run's $name, byte for byte"
  return $ok
}

banded poster "$POSTER" render 5 --size 300x227 --coloring circle --iterations 150 --palette d || status=1
[ -n "$ATLAS" ] || exit $status
banded atlas "$ATLAS" atlas 4 --size 96x80 --transient 200 --measure 300 --show lyapunov || status=1
exit $status
