#pragma once
// The cycle counters every run loop advances (the Run window's run and single cycle, the
// timeline's play, the batch run) and the one rule that turns them into the counts a state keeps.
//
// Both counters stand one past what they count: after a run of n cycles cycle is n + 1, after k
// cycles since start AllCycles is k + 1. A state keeps cycles done (session_counters), so 0 after
// start or a reset.

#include <cstdint>
#include <limits>

#include "model/state.h"

namespace vorn {

extern int32_t cycle;      // the current cycle within the current run; n + 1 after a run of n
extern int32_t Cycles;     // cycles requested for the current run
extern int32_t AllCycles;  // the current cycle since start or the last reset; k + 1 after k cycles

// The highest count a run may ask for: one less than the 32-bit maximum, so that cycle, which
// ends a run one past the count, stays within its range. AllCycles has no bound: it counts on
// past the 32-bit range by wrapping, as a 32-bit counter does.
inline constexpr int32_t max_run_count = std::numeric_limits<int32_t>::max() - 1;

// The count after `count`, wrapping at the 32-bit range.
inline int32_t NextCount(int32_t count) {
  return static_cast<int32_t>(static_cast<uint32_t>(count) + 1u);
}

// The cycles done since start or the last reset in full, beyond the 32 bits AllCycles keeps, so
// that a state saved after 2^32 + 5 cycles keeps 2^32 + 5. Kept by CountCycleDone and
// SetCounters; when AllCycles was set otherwise (a reset, a replay), CountersNow takes AllCycles.
inline int64_t all_cycles_done = 0;

// "A cycle is done": AllCycles goes on by one, and cycle too unless the cycle was a single one
// (the Run window's "Run one", which leaves the run's count as it is).
inline void CountCycleDone(bool single) {
  if (!single) ++cycle;
  AllCycles = NextCount(AllCycles);
  ++all_cycles_done;
}

// The shown and stored rule. CountersNow is the counters as a state keeps them (cycles done,
// AllCycles wrapped into 32 bits); SetCounters puts such counts back, a run's count held within
// 0 and max_run_count. ShownAllCycles is "# All Cycles" as the Cycles window shows it between
// cycles.
session_counters CountersNow();
void SetCounters(const session_counters& counters);
inline int32_t ShownAllCycles() {
  return static_cast<int32_t>(static_cast<uint32_t>(AllCycles) - 1u);
}

// The value "cycle" that recordings, plots and "Pause when" may name (a reading, model/readings.h):
// the "# All Cycles" count of the cycle a record is made after. A float, so exact up to 16777216.
// AddCycleReading makes it known by name; NoteCycleMade gives it the count of the cycle just made.
void AddCycleReading();
void NoteCycleMade(int64_t all_cycles);

// Start values (1, 1, 1), for tests.
void ResetCounters();

}  // namespace vorn
