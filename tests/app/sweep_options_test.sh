#!/bin/bash
# scripts/sweep.slurm passes a run's own options (the table's last column) and the OPTIONS of
# every run on to `vorn run`: a run that records QE and TE with --every 100 has a row after every
# 100th cycle, as Python's csv reads the file.
#   sweep_options_test.sh VORN SWEEP_SCRIPT
set -eu
vorn=$1
sweep=$2
dir=$(mktemp -d /tmp/vorn-sweep-options-XXXXXX)
trap 'rm -rf "$dir"' EXIT
cat >"$dir/runs.txt" <<'TABLE'
# seed settings record options
1 lrate=0.02 cycle,QE,TE --every 100
2 - cycle
TABLE
cd "$dir"
VORN_RUN="$vorn run" SWEEP_OUT=out UNTIL=1000 CHECKPOINT_EVERY=500 "$sweep" runs.txt 1
VORN_RUN="$vorn run" SWEEP_OUT=out UNTIL=1000 CHECKPOINT_EVERY=500 OPTIONS="--every 250" \
  "$sweep" runs.txt 2
python3 - <<'CHECK'
import csv
rows = list(csv.DictReader(open("out/run-1/values.csv")))
assert [float(r["cycle"]) for r in rows] == [100.0 * k for k in range(1, 11)], rows
assert all(0 <= float(r["TE"]) <= 1 for r in rows), rows
rows = list(csv.DictReader(open("out/run-2/values.csv")))
assert [float(r["cycle"]) for r in rows] == [250.0, 500.0, 750.0, 1000.0], rows
CHECK
echo "sweep options passed on"
