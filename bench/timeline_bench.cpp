// The timeline's cost: the built-in experiment's cycle alone and with the timeline recording it
// (interleaved, so both see the same machine), and going to a random cycle of a history of 10^6
// cycles of it. Goals: recording adds at most 10% of the model cycle; any cycle is reached
// within 50 ms. And dragging the slider with both set windows open: each step to a neighbouring
// position through the shell (the Session window's slider, the cycle reached, every window
// refreshed and both set windows drawn), against a screen frame of 16.7 ms.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

#include "experiment/experiment.h"
#include "model/history.h"
#include "model/model.h"
#include "model/testing.h"
#include "platform/headless.h"
#include "shell/experiment_interface.h"
#include "shell/main_window.h"
#include "shell/run_windows.h"
#include "shell/session_window.h"
#include "shell/set_windows.h"
#include "shell/testing.h"
#include "shell/timeline.h"
#include "shell/window_registry.h"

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

// A drag of the slider, one neighbouring position a step, forwards (range(0) 1) or backwards
// (0), over a run of 4000 cycles with both set windows, the Cycles and Parameters windows open.
void BM_SliderDragWithSetWindows(benchmark::State& state) {
  ResetModel();
  ResetShell();
  SetSeed(7u);
  VORN app("VORN", {&Build, &Run});
  headless_driver driver(app);
  if (!driver.Start()) return state.SkipWithError("no start");
  TWindow* main = app.MainWindow();
  for (int16_t id : {VornWindow::id_cycles, VornWindow::id_parameters, VornWindow::id_run,
                     VornWindow::id_session, VornWindow::id_sets})
    driver.Press(main, id);
  if (RunWind == nullptr || SessionWind == nullptr || SetsWind == nullptr)
    return state.SkipWithError("a window did not open");
  driver.DoubleClick(SetsWind, SetsWindow::id_list, currentset);  // "All": both set windows
  for (int i = 0; i < currentset; ++i)
    if (SetArray[i]->SetHD == 0) return state.SkipWithError("a set window did not open");
  constexpr int32_t run = 4000;
  driver.Type(RunWind, RunWindow::id_count, std::to_string(run));
  driver.Press(RunWind, RunWindow::id_run);
  const bool forwards = state.range(0) == 1;
  int32_t at = forwards ? 0 : run;
  GoToCycle(at, nullptr);
  for (auto _ : state) {
    at = forwards ? (at < run ? at + 1 : 0) : (at > 0 ? at - 1 : run);
    if (at == (forwards ? 0 : run)) {  // back to the drag's start, untimed
      state.PauseTiming();
      GoToCycle(at, nullptr);
      state.ResumeTiming();
      continue;
    }
    driver.Slide(SessionWind, id_timeline_slider, at);  // set windows drawn as it returns
  }
  state.counters["interval"] = Timeline().Interval();
  state.SetLabel("time per step vs a screen frame of 16.7 ms");
  driver.Close(main);
  ResetShell();
}
BENCHMARK(BM_SliderDragWithSetWindows)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3000);

// Alone and recorded take turns, so that neither gets the quieter machine.
BENCHMARK(BM_CycleAlone)->Repetitions(3)->ReportAggregatesOnly(false);
BENCHMARK(BM_CycleRecorded)->Repetitions(3)->ReportAggregatesOnly(false);
BENCHMARK(BM_GoToCycleOfAMillion)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
}  // namespace vorn
