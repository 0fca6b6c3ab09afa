#!/bin/bash
# Stands in for `vorn run` in the cluster tests until the batch mode exists. It takes the same
# command line and keeps the same contract:
#   vorn run --seed N [--set NAME=VALUE]... --record NAME[,NAME]... --csv FILE --until CYCLES
#            --checkpoint-every CYCLES [--load STATE] --save STATE
# One CSV row per cycle, one column per recorded name; the state (here the cycles done) is saved
# every --checkpoint-every cycles and on SIGTERM, after which it exits with status 143. Started
# again with --load, it cuts the CSV back to the saved cycles and goes on, so an interrupted run
# writes the very file an uninterrupted one does. Its values depend on the seed, the settings,
# the column and the cycle only. STAND_IN_DELAY is the seconds one cycle takes.
set -u
seed='' settings='' record='' csv='' until='' every='' load='' save=''
while [ $# -gt 0 ]; do
  case $1 in
    --seed) seed=$2 ;;
    --set) settings+="$2;" ;;
    --record) record=$2 ;;
    --csv) csv=$2 ;;
    --until) until=$2 ;;
    --checkpoint-every) every=$2 ;;
    --load) load=$2 ;;
    --save) save=$2 ;;
    *) echo "stand-in: unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done
for v in seed record csv until every save; do
  [ -n "${!v}" ] || { echo "stand-in: --$v is missing" >&2; exit 2; }
done

stop=0
trap 'stop=1' TERM
IFS=, read -r -a names <<<"$record"
# A number drawn from the settings, so that each setting changes every value.
mix=$(printf '%s' "$settings" | cksum | cut -d' ' -f1)

Save() {
  echo "$1" >"$save.part" && mv -f "$save.part" "$save"
}

done_cycles=0
if [ -n "$load" ]; then
  read -r done_cycles <"$load" || { echo "stand-in: cannot read $load" >&2; exit 1; }
  head -n $((done_cycles + 1)) "$csv" >"$csv.part" && mv -f "$csv.part" "$csv"
  echo "stand-in: resumed at cycle $done_cycles" >&2
else
  (IFS=,; echo "${names[*]}") >"$csv"
fi

cycle=$done_cycles
while [ "$cycle" -lt "$until" ]; do
  if [ "$stop" = 1 ]; then
    Save "$cycle"
    echo "stand-in: stopped at cycle $cycle" >&2
    exit 143
  fi
  sleep "${STAND_IN_DELAY:-0}"
  cycle=$((cycle + 1))
  row=
  for ((j = 0; j < ${#names[@]}; j++)); do
    row+="${row:+,}$(( (seed * 7919 + mix % 1009 * cycle + j * 31) % 10007 ))"
  done
  echo "$row" >>"$csv"
  if [ $((cycle % every)) = 0 ]; then Save "$cycle"; fi
done
Save "$cycle"
exit 0
