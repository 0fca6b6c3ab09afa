#!/bin/bash
# A sweep of 8 runs as one Slurm array job on a cluster of this host alone: munged (unless one
# answers already), slurmctld and slurmd are started as root in a temporary directory, on ports
# above 40000 of localhost, and stopped by their pids when the test ends, however it ends. One
# task is sent TERM in the middle of its run, as Slurm does ahead of the time limit; it saves its
# state, requeues itself and goes on. Every run's result must be the same run's made directly.
set -eu
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
. "$ROOT/tests/cluster/cluster.sh"

[ "$(id -u)" = 0 ] || Fail "the Slurm test starts slurmd, which must run as root"
for tool in munged munge unmunge slurmctld slurmd sbatch sinfo squeue scontrol scancel; do
  command -v "$tool" >/dev/null || Fail "$tool is not installed (scripts/install-deps.sh)"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/vorn-slurm-test.XXXXXX")
chmod 700 "$work"
started=()
job=
Stop() {
  local status=$? pid
  # Tasks still running (a failed test) end with the job, before the daemons go.
  if [ -n "$job" ]; then
    timeout 5 scancel --full --signal=KILL "$job" 2>/dev/null || true
    for _ in $(seq 30); do [ -z "$(squeue -h -j "$job" 2>/dev/null)" ] && break; sleep 0.1; done
  fi
  for pid in "${started[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${started[@]}"; do
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
  done
  if [ "$status" != 0 ]; then
    local log
    for log in "$work"/*.log; do
      [ -f "$log" ] && { echo "== $log (end)"; tail -n 15 "$log"; }
    done
  fi
  rm -rf "$work"
}
trap Stop EXIT
# KEEP_LOG=DIR keeps a copy of the work directory (logs, configuration, runs) for a look afterwards.
if [ -n "${KEEP_LOG:-}" ]; then trap 'status=$?; cp -r "$work" "$KEEP_LOG"; (exit $status); Stop' EXIT; fi
trap 'exit 1' INT TERM HUP

# Two free ports above 40000 of localhost.
read -r ctld_port slurmd_port < <(python3 - <<'EOF'
import random, socket
ports = []
while len(ports) < 2:
    port = random.randrange(40001, 60000)
    with socket.socket() as s:
        try:
            s.bind(("127.0.0.1", port))
        except OSError:
            continue
    if port not in ports:
        ports.append(port)
print(*ports)
EOF
)

# munge: the one that answers, or one of our own with a key made for this test.
auth_info=
if ! munge -n 2>/dev/null | unmunge >/dev/null 2>&1; then
  Note "starting munged"
  mkdir -m 700 "$work/munge"
  dd if=/dev/urandom of="$work/munge/key" bs=1024 count=1 status=none
  chmod 400 "$work/munge/key"
  socket=$work/munge/socket
  munged --foreground --force --socket="$socket" --key-file="$work/munge/key" \
    --pid-file="$work/munge/pid" --log-file="$work/munged.log" --seed-file="$work/munge/seed" \
    2>>"$work/munged.log" &
  started+=($!)
  WaitFor 5 "answer from munged" sh -c "munge -n -S '$socket' | unmunge -S '$socket'"
  auth_info="AuthInfo=socket=$socket"
fi

host=$(hostname -s)
mkdir -p "$work/state" "$work/spool" "$work/jobs"
export SLURM_CONF=$work/slurm.conf
cat >"$SLURM_CONF" <<EOF
ClusterName=vorntest
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
$auth_info
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
SlurmctldDebug=info
SlurmdDebug=info
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
SwitchType=switch/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerType=sched/builtin
SlurmdParameters=config_overrides
ReturnToService=2
MinJobAge=300
KillWait=5
InactiveLimit=0
MessageTimeout=5
NodeName=$host NodeAddr=127.0.0.1 CPUs=4 RealMemory=1000 State=UNKNOWN
PartitionName=test Nodes=$host Default=YES MaxTime=INFINITE State=UP
EOF

Note "starting slurmctld and slurmd (ports $ctld_port, $slurmd_port)"
start=$SECONDS
slurmctld -D -i -f "$SLURM_CONF" >>"$work/slurmctld.log" 2>&1 &
started+=($!)
slurmd -D -f "$SLURM_CONF" -N "$host" >>"$work/slurmd.log" 2>&1 &
started+=($!)
NodeIdle() { [ "$(sinfo -h -n "$host" -o %T 2>/dev/null)" = idle ]; }
WaitFor 10 "idle node" NodeIdle
Note "cluster up in $((SECONDS - start)) s"

# The sweep: 8 runs of a few seconds each, long enough for TERM to find task 3 running. A job
# takes the submitter's environment, so the settings go by export.
# Long enough to be stopped on its way (a few seconds), checkpointed often.
export UNTIL=300000 CHECKPOINT_EVERY=10000
WriteGrid "$work/runs.txt"
count=$("$SWEEP" --count "$work/runs.txt")
cd "$work/jobs"
job=$(VORN_RUN=$RUN SWEEP_OUT=$work/sweep sbatch --parsable --array=1-"$count" \
  --output="$work/jobs/%A_%a.out" "$SWEEP" "$work/runs.txt") || Fail "sbatch refused the sweep"
job=${job%%;*}
Note "array job $job submitted"

# TERM to task 3 once it has saved a state and before it is done.
Midway() {
  local state=$work/sweep/run-3/state.vorn
  [ -f "$state" ] && [ "$(Count "$state")" -ge "$CHECKPOINT_EVERY" ] &&
    [ ! -e "$work/sweep/run-3/finished" ]
}
WaitFor 30 "state saved by task 3" Midway
# While other tasks of the array are pending, scancel delivers the signal to a task, reports the
# array "in transition" and tries again every few seconds; it is given a second, not long enough to
# signal the task once more after its requeue, and the task's own log says whether TERM came.
timeout 1 scancel --signal=TERM --batch "${job}_3" 2>/dev/null || true
Stopped() { grep -q "stopped by SIGTERM at cycle" "$work/sweep/run-3/log.txt"; }
WaitFor 10 "stop of task 3 on TERM" Stopped
Note "task 3 $(grep -o "stopped by SIGTERM at cycle.*" "$work/sweep/run-3/log.txt")"

# A requeued job waits for its begin time; it is let go at once.
Release() {
  local begin
  begin=$(scontrol show job "${job}_3" 2>/dev/null | grep -o 'Restarts=[0-9]*' || true)
  [ "$begin" != Restarts=0 ] && [ -n "$begin" ]
}
WaitFor 15 "requeue of task 3" Release
scontrol update jobid="${job}_3" StartTime=now >/dev/null 2>&1 || true
Note "task 3 requeued"

Finished() { [ -z "$(squeue -h -j "$job" 2>/dev/null)" ]; }
WaitFor 60 "end of the array job" Finished
Note "array job $job ended"

for ((i = 1; i <= count; i++)); do
  state=$(scontrol show job "${job}_$i" 2>/dev/null | grep -o 'JobState=[A-Z_]*' || true)
  [ "$state" = JobState=COMPLETED ] || Fail "task $i ended as ${state:-unknown}: $(cat "$work/jobs/${job}_$i.out" 2>/dev/null)"
done
grep -q "stopped by SIGTERM at cycle" "$work/sweep/run-3/log.txt" || Fail "task 3 was never stopped"
grep -q "going on from .* at cycle" "$work/sweep/run-3/log.txt" || Fail "task 3 was never resumed"
stopped_at=$(grep -o "stopped by SIGTERM at cycle [0-9]*" "$work/sweep/run-3/log.txt" | grep -o "[0-9]*$")
[ "$stopped_at" -lt "$UNTIL" ] || Fail "task 3 was stopped only at its end"

DirectRuns "$work/runs.txt" "$count" "$work/direct"
SameResults "$work/sweep" "$work/direct" "$count"
# Data maps as an array job too.
WriteMapGrid "$work/maps.txt"
export UNTIL=600 CHECKPOINT_EVERY=200
maps=$(VORN_RUN=$MAP_RUN SWEEP_OUT=$work/map-sweep sbatch --parsable --array=1-4 \
  --output="$work/jobs/%A_%a.out" "$SWEEP" "$work/maps.txt") || Fail "sbatch refused the maps"
maps=${maps%%;*}
MapsFinished() { [ -z "$(squeue -h -j "$maps" 2>/dev/null)" ]; }
WaitFor 60 "end of the maps' array job" MapsFinished
RUN=$MAP_RUN DirectRuns "$work/maps.txt" 4 "$work/map-direct"
SameResults "$work/map-sweep" "$work/map-direct" 4
echo "PASS: Slurm array of $count runs, task 3 stopped by TERM, requeued and finished; 4 data maps"
