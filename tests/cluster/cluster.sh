# shellcheck shell=bash disable=SC2034  # sourced: its names are used by the tests
# The parts the cluster tests share; sourced, not run.
#
# RUN is the command each run of a sweep makes: the batch run of the program built in $BUILD
# (make test-cluster sets it).
RUN=${RUN:-${BUILD:?set BUILD to the build directory}/src/app/vorn run}
CHECK="python3 $ROOT/tests/app/run_check.py"

SWEEP=$ROOT/scripts/sweep.slurm

Fail() {
  echo "FAIL: $*" >&2
  exit 1
}

Note() { echo "-- $(date +%T.%N | cut -c1-12) $*"; }

# WaitFor SECONDS WHAT COMMAND...: runs COMMAND every tenth of a second until it succeeds; fails the
# test naming WHAT after SECONDS.
WaitFor() {
  local seconds=$1 what=$2
  shift 2
  local deadline=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    if [ "$SECONDS" -ge "$deadline" ]; then Fail "no $what after $seconds s"; fi
    sleep 0.1
  done
}

# The table of a small grid: seeds 1 to 4 by two learning rates, two recorded values each.
WriteGrid() {
  {
    echo "# seed  settings  record"
    local seed rate
    for seed in 1 2 3 4; do
      for rate in 0.05 0.1; do
        echo "$seed lrate=$rate lrate,OutputSet:37:Output"
      done
    done
  } >"$1"
}

# The table of a small sweep of data maps (MAP_RUN): two seeds by two starting rates, the map's
# errors and its current rate recorded.
WriteMapGrid() {
  {
    echo "# seed  settings        record"
    local seed rate
    for seed in 1 2; do
      for rate in 0.1 0.5; do
        echo "$seed rate_start=$rate QE,TE,rate"
      done
    done
  } >"$1"
}
MAP_RUN="$RUN --map $ROOT/data/iris.csv --grid hex"

# Count STATE: the total count of cycles saved in a state file.
Count() { $CHECK count "$1"; }

# DirectRun TABLE INDEX DIR: run INDEX of TABLE made directly with RUN, uninterrupted, into DIR; the
# arguments are built here from the table, apart from the sweep script.
DirectRun() {
  local line seed settings record
  line=$(grep -Ev '^[[:space:]]*(#|$)' "$1" | sed -n "$2p")
  read -r seed settings record <<<"$line"
  local args=(--seed "$seed" --record "$3/values.csv=$record" --until "$UNTIL"
    --checkpoint-every "$CHECKPOINT_EVERY" --resume "$3/state.vorn")
  if [ "$settings" != - ]; then
    local pair
    for pair in ${settings//,/ }; do args+=(--set "$pair"); done
  fi
  mkdir -p "$3"
  # shellcheck disable=SC2086  # RUN is a command with words ("vorn run").
  $RUN "${args[@]}" 2>"$3/log.txt" || Fail "run $2 made directly failed: $(cat "$3/log.txt")"
}

# DirectRuns TABLE COUNT DIR: every run of TABLE made directly into DIR/run-i, four at a time (the
# script's daemons are background jobs too: only these runs are waited for).
DirectRuns() {
  local i pids=()
  for ((i = 1; i <= $2; i++)); do
    DirectRun "$1" "$i" "$3/run-$i" &
    pids+=($!)
    if ((${#pids[@]} == 4)); then
      wait "${pids[@]}" || Fail "a direct run failed"
      pids=()
    fi
  done
  if ((${#pids[@]} > 0)); then wait "${pids[@]}" || Fail "a direct run failed"; fi
}

# SameResults SWEEP_DIR DIRECT_DIR COUNT: every run's values.csv is the one made directly, and its
# state (network, counters, generator) is the same too.
SameResults() {
  local i
  for ((i = 1; i <= $3; i++)); do
    [ -f "$1/run-$i/finished" ] || Fail "run $i did not finish: $(cat "$1/run-$i/log.txt" 2>&1)"
    cmp -s "$1/run-$i/values.csv" "$2/run-$i/values.csv" ||
      Fail "run $i's values differ from the same run made directly: $(diff "$1/run-$i/values.csv" "$2/run-$i/values.csv" | head -5)"
    $CHECK same "$1/run-$i/state.vorn" "$2/run-$i/state.vorn" ||
      Fail "run $i's state differs from the same run made directly"
  done
}
