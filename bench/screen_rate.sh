#!/usr/bin/env bash
# The workbench's rate on a real X display with the views a user watches (both set windows, a
# link map and a plot) beside none: Xvfb with openbox as the window manager, ROUNDS rounds, each
# running vorn_screen_rate once without and once with views (in turns, so that a busy machine
# slows both alike), CYCLES cycles a run. Prints each run, then the medians, their ratio and the
# median of each round's ratio, also per second of processor time.
#   bench/screen_rate.sh [build dir]      ROUNDS=5 CYCLES=200000 by default
set -euo pipefail
BUILD=${1:-build}
ROUNDS=${ROUNDS:-5}
CYCLES=${CYCLES:-200000}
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

: >"$work/runs"
for round in $(seq "$ROUNDS"); do
  for arm in none views; do
    flag=""
    [ "$arm" = views ] && flag=--views
    line=$("$PROGRAM" $flag --cycles "$CYCLES" 2>/dev/null | tail -1)
    echo "round $round: $line"
    echo "$line" >>"$work/runs"
  done
done
python3 - "$work/runs" <<'PY'
import statistics, sys
rates = {"none": [], "views": []}
# Cycles per second of processor time: less moved than the rate by other work on the machine.
busy = {"none": [], "views": []}
for line in open(sys.argv[1]):
    words = line.split()
    if len(words) >= 6 and words[0] in rates:
        rates[words[0]].append(float(words[5]))
    if len(words) >= 8 and words[0] in busy and float(words[7]) > 0:
        busy[words[0]].append(float(words[1]) / float(words[7]))
none, views = statistics.median(rates["none"]), statistics.median(rates["views"])
rounds = [v / n for n, v in zip(rates["none"], rates["views"])]
print(f"median cycles/s: none {none:.0f}, views {views:.0f}, views/none {views / none:.3f}")
print(f"median of the rounds' views/none: {statistics.median(rounds):.3f}"
      f" (from {min(rounds):.3f} to {max(rounds):.3f})")
if busy["none"] and len(busy["none"]) == len(busy["views"]):
    by_time = [v / n for n, v in zip(busy["none"], busy["views"])]
    print(f"median of the rounds' views/none per processor second: {statistics.median(by_time):.3f}"
          f" (from {min(by_time):.3f} to {max(by_time):.3f})")
PY
