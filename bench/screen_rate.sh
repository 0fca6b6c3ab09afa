#!/usr/bin/env bash
# The workbench's rate on a real X display with the views a user watches (both set windows, a
# link map and a plot) beside none: Xvfb with openbox as the window manager, ROUNDS rounds of
# vorn_screen_rate, CYCLES cycles a run. Prints each run, then the medians, their ratio and the
# median of each round's ratio, also per second of processor time.
#   bench/screen_rate.sh [build dir]      ROUNDS=11 CYCLES=200000 PIN=1 by default
#
# Fairness. The processors of a virtual machine need not run alike: one may do half as much
# again as another, and the same one may change from minute to minute. So each round:
#  - picks the two processors that were idlest over the last half second: the program runs on
#    the first (every thread of it, Qt's X reader thread included: it mostly sleeps), the X
#    server and the window manager are moved to the second, as a desktop's server runs beside
#    its clients and not in turn with them; both arms of the round see the same two processors;
#  - runs the arms as none, views, views, none (or the other way round in every other round), so
#    that a processor growing slower or faster during the round moves both arms alike; the
#    round's ratio is that of each arm's faster run. Now and then a whole run (so far always one
#    without views) computes its cycles at a third of the usual speed (its processor time grows
#    alike and the profile keeps its shape: the caches or memory of the machine, not the views);
#    the faster of two runs leaves such a run out, and the last line counts them.
# PIN=0 leaves the scheduler to place everything (as the machine would).
set -euo pipefail
BUILD=${1:-build}
ROUNDS=${ROUNDS:-11}
CYCLES=${CYCLES:-200000}
PIN=${PIN:-1}
PROGRAM="$BUILD/bench/vorn_screen_rate"
[ -x "$PROGRAM" ] || { echo "no $PROGRAM: build first" >&2; exit 1; }

work=$(mktemp -d)
cleanup() {
  [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
openbox >"$work/openbox.log" 2>&1 &
wm=$!
sleep 1
unset QT_QPA_PLATFORM

# The processors in order of idle time over half a second, idlest first.
idlest() {
  python3 - <<'PY'
import time
def sample():
    idle = {}
    for line in open("/proc/stat"):
        words = line.split()
        if words[0].startswith("cpu") and words[0] != "cpu":
            idle[int(words[0][3:])] = int(words[4]) + int(words[5])
    return idle
before = sample()
time.sleep(0.5)
after = sample()
print(" ".join(str(c) for c in sorted(after, key=lambda c: before[c] - after[c])))
PY
}

: >"$work/runs"
for round in $(seq "$ROUNDS"); do
  run=()
  where=""
  if [ "$PIN" = 1 ]; then
    read -r -a order <<<"$(idlest)"
    cpu=${order[0]}
    server=${order[1]:-$cpu}
    taskset -a -p -c "$server" "$xvfb" >/dev/null
    taskset -a -p -c "$server" "$wm" >/dev/null
    run=(taskset -c "$cpu")
    where=" (processor $cpu, X server on $server)"
  fi
  arms=(none views views none)
  [ $((round % 2)) = 0 ] && arms=(views none none views)
  for arm in "${arms[@]}"; do
    flag=""
    [ "$arm" = views ] && flag=--views
    line=$("${run[@]}" "$PROGRAM" $flag --cycles "$CYCLES" 2>/dev/null | tail -1)
    echo "round $round$where: $line"
    echo "$round $line" >>"$work/runs"
  done
done
python3 - "$work/runs" <<'PY'
import statistics, sys
# Per round and arm: each run's cycles per second, and per second of processor time.
rounds = {}
for line in open(sys.argv[1]):
    words = line.split()
    if len(words) < 9 or words[1] not in ("none", "views"):
        continue
    cycles, seconds, cpu = float(words[2]), float(words[4]), float(words[8])
    arm = rounds.setdefault(int(words[0]), {}).setdefault(words[1], ([], []))
    arm[0].append(cycles / seconds)
    arm[1].append(cycles / cpu if cpu > 0 else 0.0)
rounds = [r for r in rounds.values() if "none" in r and "views" in r]
def best(r, arm, by):  # the arm's faster run in the round
    return max(r[arm][by])
none = statistics.median(best(r, "none", 0) for r in rounds)
views = statistics.median(best(r, "views", 0) for r in rounds)
print(f"median cycles/s: none {none:.0f}, views {views:.0f}, views/none {views / none:.3f}")
ratios = sorted(best(r, "views", 0) / best(r, "none", 0) for r in rounds)
print(f"median of the rounds' views/none: {statistics.median(ratios):.3f}"
      f" (from {ratios[0]:.3f} to {ratios[-1]:.3f}; middle half"
      f" {ratios[len(ratios) // 4]:.3f} to {ratios[(3 * len(ratios) - 1) // 4]:.3f})")
if all(min(r[a][1]) > 0 for r in rounds for a in ("none", "views")):
    by_time = sorted(best(r, "views", 1) / best(r, "none", 1) for r in rounds)
    print(f"median of the rounds' views/none per processor second:"
          f" {statistics.median(by_time):.3f} (from {by_time[0]:.3f} to {by_time[-1]:.3f})")
slow = sum(rate < 0.6 * best(r, arm, 0) for r in rounds for arm in ("none", "views")
           for rate in r[arm][0])
print(f"runs below 0.6 of their arm's best in the round: {slow} of {4 * len(rounds)}")
PY
