#pragma once
// An experiment as a cycle runs it, and the cycle made with no window: what the batch run makes
// and the shell's cycle is made of. The shell adds its windows' refresh around the same steps
// (shell/run_windows.h).

#include "model/patterns.h"

namespace vorn {

// An experiment as the workbench drives it: Build makes the network once at start-up, Run
// performs one simulation cycle. Either may be null, which does nothing. Patterns, when given,
// declares the experiment's patterns (model/patterns.h) for the Patterns window, the map views
// and a batch run's map errors; it must live for the program's whole life.
// Id, when given, names the experiment stably for what a run's files say of where they came
// from (the meta key experiment_id of states, a recording's .json): the built-in's, or a data
// map's with its options; null: the caption stands in.
struct experiment {
  void (*Build)();
  void (*Run)();
  const patterns_declaration* Patterns = nullptr;
  const char* Id = nullptr;
};

// One cycle with no window: ReadFiles, the experiment's Run, then WriteFiles. The counters are
// the caller's to advance (batch/counters.h).
void DoBatchCycle(const experiment& exp);

}  // namespace vorn
