// The timeline's cost: the built-in experiment's cycle alone and with the timeline recording it
// (interleaved, so both see the same machine), and going to a random cycle of a history of 10^6
// cycles of it. Goals: recording adds at most 10% of the model cycle; any cycle is reached
// within 50 ms.

#include <benchmark/benchmark.h>

#include <random>

#include "experiment/experiment.h"
#include "model/history.h"
#include "model/model.h"
#include "model/testing.h"
#include "shell/experiment_interface.h"
#include "shell/run_windows.h"
#include "shell/testing.h"
#include "shell/timeline.h"

namespace vorn {
namespace {

void BuildBuiltin() {
  ResetModel();
  ResetShell();
  SetSeed(7u);
  Build();
  SetReplayExperiment({&Build, &Run});
}

// One cycle as the run driver makes it, without its windows: the file pass, Run, the counters.
void Cycle(bool recorded) {
  if (recorded) TimelineFilesRead();
  Run();
  if (recorded) TimelineCycleDone(false);
  ++cycle;
  ++AllCycles;
}

void BM_CycleAlone(benchmark::State& state) {
  BuildBuiltin();
  for (auto _ : state) Cycle(false);
}

void BM_CycleRecorded(benchmark::State& state) {
  BuildBuiltin();
  TimelineRunStarts();
  for (auto _ : state) Cycle(true);
  state.counters["interval"] = Timeline().Interval();
  state.counters["MB"] = static_cast<double>(Timeline().Bytes()) / (1 << 20);
}

void BM_GoToCycleOfAMillion(benchmark::State& state) {
  BuildBuiltin();
  TimelineRunStarts();
  for (int i = 0; i < 1000000; ++i) Cycle(true);
  TimelineRunEnds();
  std::mt19937 random(3);
  std::uniform_int_distribution<int64_t> any(OldestCycle(), NewestCycle());
  for (auto _ : state) {
    if (!GoToCycle(any(random), nullptr)) state.SkipWithError("not reached");
  }
  state.counters["oldest"] = static_cast<double>(OldestCycle());
  state.counters["states"] = static_cast<double>(Timeline().States());
  state.counters["MB"] = static_cast<double>(Timeline().Bytes()) / (1 << 20);
  ResetShell();
}

// Alone and recorded take turns, so that neither gets the quieter machine.
BENCHMARK(BM_CycleAlone)->Repetitions(3)->ReportAggregatesOnly(false);
BENCHMARK(BM_CycleRecorded)->Repetitions(3)->ReportAggregatesOnly(false);
BENCHMARK(BM_GoToCycleOfAMillion)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
}  // namespace vorn
