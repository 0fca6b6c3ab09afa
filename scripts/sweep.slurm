#!/bin/bash
# A sweep of batch runs: one Slurm array task, or one GNU parallel job, per line of a table.
#
#   sbatch --array=1-$(scripts/sweep.slurm --count runs.txt) scripts/sweep.slurm runs.txt
#   parallel scripts/sweep.slurm runs.txt {} ::: $(seq "$(scripts/sweep.slurm --count runs.txt)")
#
# The table has one line per run, its fields separated by blanks (no field holds one):
#
#   # seed  settings               record                           options
#   1       lrate=0.05             lrate,OutputSet:37:Output
#   2       lrate=0.1,other=3      InputSet:Output
#   3       -                      OutputSet:37<-InputSet:3:Weight
#   4       lrate=0.02             cycle,QE,TE                      --every 100
#
# The settings are NAME=VALUE pairs separated by commas ("-" for none), each given as --set; the
# record names are recorded, one CSV row per cycle (--record values.csv=NAMES). Whatever follows
# the record names is passed on to the run as further `vorn run` options (run 4 measures QE and
# TE after every 100th cycle only, not after each), after those of the OPTIONS variable, which
# every run gets (OPTIONS="--every 100 --stop-on-nonfinite"). Blank lines and lines starting
# with # are not runs; run i is the i-th of the others, from 1. Run i works in $SWEEP_OUT/run-i:
# values.csv, state.vorn (the checkpoint) and log.txt.
#
# Runs are made to be stopped and started again with the same command line:
#
#   vorn run --seed S --set ... --record DIR/values.csv=NAMES --until UNTIL
#            --checkpoint-every CHECKPOINT_EVERY --resume DIR/state.vorn
#
# The state is saved every CHECKPOINT_EVERY cycles; Slurm sends the script TERM a minute before
# the time limit (--signal=B:TERM@60), which it passes on to the run, which ends after the cycle
# in progress with every record and its state saved; the script then requeues its own task, and
# the task started again goes on from the state, the recording cut back to the state's rows. A
# task ended by a failure of its node is requeued by Slurm (--requeue) and goes on from the last
# checkpoint the same way. The finished run is the one an uninterrupted run makes, bit for bit.
# A run that has already finished is not run again.
#
# Settings from the environment: VORN_RUN (the command, "vorn run"), OPTIONS (further options of
# every run, none), SWEEP_OUT (where the runs' directories go, "sweep"), UNTIL (cycles of each
# run, 100000), CHECKPOINT_EVERY (10000) and
# VORN_THREADS (the threads a large network's walks may use: the task's SLURM_CPUS_PER_TASK, or 1
# beside GNU parallel, which runs a job on every core).
#
#SBATCH --job-name=vorn-sweep
#SBATCH --requeue
#SBATCH --signal=B:TERM@60
#SBATCH --time=01:00:00
#SBATCH --ntasks=1
#SBATCH --cpus-per-task=1
#SBATCH --open-mode=append
#SBATCH --output=vorn-sweep-%A_%a.out
set -u

# The runs of a table: its lines that are neither blank nor comments.
Runs() { grep -Ev '^[[:space:]]*(#|$)' "$1"; }

if [ "${1:-}" = --count ]; then
  Runs "${2:?usage: sweep.slurm --count TABLE}" | wc -l
  exit
fi
table=${1:?usage: sweep.slurm TABLE [INDEX]}
index=${2:-${SLURM_ARRAY_TASK_ID:?give the run index or run as a Slurm array task}}

read -r -a vorn_run <<<"${VORN_RUN:-vorn run}"
out=${SWEEP_OUT:-sweep}
until=${UNTIL:-100000}
every=${CHECKPOINT_EVERY:-10000}
export VORN_THREADS=${VORN_THREADS:-${SLURM_CPUS_PER_TASK:-1}}

line=$(Runs "$table" | sed -n "${index}p")
if [ -z "$line" ]; then
  echo "sweep: $table has no run $index" >&2
  exit 2
fi
read -r seed settings record own_options <<<"$line"
if [ -z "${record:-}" ]; then
  echo "sweep: run $index of $table is not \"seed settings record [options]\": $line" >&2
  exit 2
fi
read -r -a options <<<"${OPTIONS:-} ${own_options:-}"

dir=$out/run-$index
mkdir -p "$dir"
if [ -e "$dir/finished" ]; then
  echo "sweep: run $index has finished already" >&2
  exit 0
fi

args=(--seed "$seed" --record "$dir/values.csv=$record" --until "$until"
  --checkpoint-every "$every" --resume "$dir/state.vorn")
if [ "$settings" != - ]; then
  IFS=, read -r -a pairs <<<"$settings"
  for pair in "${pairs[@]}"; do args+=(--set "$pair"); done
fi
args+=("${options[@]}")

# The run goes in the background, so that a TERM reaches this script's trap at once (bash runs a
# trap only between commands) and can be passed on.
stopping=0
pid=
trap 'stopping=1; kill -TERM "$pid" 2>/dev/null' TERM
echo "sweep: run $index: ${vorn_run[*]} ${args[*]}" >>"$dir/log.txt"
"${vorn_run[@]}" "${args[@]}" 2>>"$dir/log.txt" &
pid=$!
status=0
# wait returns early when the trap runs; wait again until the run itself has ended.
while kill -0 "$pid" 2>/dev/null; do
  wait "$pid"
  status=$?
done

if [ "$status" = 0 ]; then
  touch "$dir/finished"
  exit 0
fi
if [ "$stopping" = 1 ] && [ -n "${SLURM_JOB_ID:-}" ]; then
  echo "sweep: run $index stopped (status $status); requeued" >>"$dir/log.txt"
  scontrol requeue "$SLURM_JOB_ID"
  exit 0
fi
echo "sweep: run $index failed with status $status" >&2
exit "$status"
