// The cycle counters and the rule between them and a state's counts.
#include "batch/counters.h"

#include "batch/start_values.h"
#include "model/readings.h"

namespace vorn {

int32_t cycle = 1;
int32_t Cycles = 1;
int32_t AllCycles = 1;

namespace {
const start_values counters_start{cycle, Cycles, AllCycles};
float cycle_made = 0.0f;
}  // namespace

void AddCycleReading() { AddReading("cycle", &cycle_made); }

void NoteCycleMade(int64_t all_cycles) { cycle_made = static_cast<float>(all_cycles); }

session_counters CountersNow() {
  const uint32_t shown = static_cast<uint32_t>(AllCycles) - 1u;
  // The full count stands only while its low 32 bits agree with AllCycles. With 2^32 + 5 done,
  // AllCycles is 6 and shown is 5, so the full count is kept; had AllCycles been set back to 1,
  // shown would be 0 and replace it.
  if (static_cast<uint32_t>(all_cycles_done) != shown || all_cycles_done < 0)
    all_cycles_done = shown;
  return {int64_t{cycle} - 1, all_cycles_done};
}

void SetCounters(const session_counters& counters) {
  // The bounds are tested on the 64-bit count before one is added, so neither the sum nor the cast
  // can overflow.
  cycle = static_cast<int32_t>(counters.Cycles < 0               ? 1
                               : counters.Cycles > max_run_count ? int64_t{max_run_count} + 1
                                                                 : counters.Cycles + 1);
  AllCycles = static_cast<int32_t>(static_cast<uint32_t>(counters.AllCycles) + 1u);
  all_cycles_done = counters.AllCycles < 0 ? 0 : counters.AllCycles;
}

void ResetCounters() {
  counters_start.Restore();
  all_cycles_done = 0;
}

}  // namespace vorn
