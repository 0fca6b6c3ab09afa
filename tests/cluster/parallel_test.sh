#!/bin/bash
# A sweep of 8 runs (a small grid) made by GNU parallel with scripts/sweep.slurm, each run's
# result compared with the same run made directly; then a sweep of 4 data maps the same way.
set -eu
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
. "$ROOT/tests/cluster/cluster.sh"
command -v parallel >/dev/null || Fail "GNU parallel is not installed (scripts/install-deps.sh)"

work=$(mktemp -d "${TMPDIR:-/tmp}/vorn-parallel-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
export UNTIL=3000 CHECKPOINT_EVERY=500

WriteGrid "$work/runs.txt"
count=$("$SWEEP" --count "$work/runs.txt")
[ "$count" = 8 ] || Fail "the grid has $count runs, not 8"

Note "8 runs by GNU parallel"
VORN_RUN=$RUN SWEEP_OUT=$work/sweep timeout 60 parallel --will-cite --jobs 4 --halt now,fail=1 \
  "$SWEEP" "$work/runs.txt" {} ::: $(seq "$count") || Fail "GNU parallel's sweep failed"

Note "the same runs made directly"
DirectRuns "$work/runs.txt" "$count" "$work/direct"
SameResults "$work/sweep" "$work/direct" "$count"

# Each run is its own: the runs of one seed differ by their learning rate.
cmp -s "$work/sweep/run-1/values.csv" "$work/sweep/run-2/values.csv" &&
  Fail "runs 1 and 2 wrote the same values"

Note "a finished run is not made again"
VORN_RUN=false SWEEP_OUT=$work/sweep "$SWEEP" "$work/runs.txt" 3 2>/dev/null ||
  Fail "starting a finished run again ran it"
Note "4 data maps by GNU parallel"
WriteMapGrid "$work/maps.txt"
(
  export UNTIL=600 CHECKPOINT_EVERY=200
  VORN_RUN=$MAP_RUN SWEEP_OUT=$work/map-sweep timeout 60 parallel --will-cite --jobs 4 \
    --halt now,fail=1 "$SWEEP" "$work/maps.txt" {} ::: 1 2 3 4 || Fail "the sweep of maps failed"
  RUN=$MAP_RUN
  DirectRuns "$work/maps.txt" 4 "$work/map-direct"
  SameResults "$work/map-sweep" "$work/map-direct" 4
) || exit 1
echo "PASS: parallel sweep of $count runs and of 4 data maps"
