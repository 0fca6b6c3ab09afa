// The timeline's cost: the built-in experiment's cycle alone and with the timeline recording it,
// the shell's cycle with and without it in turn (so both see the same machine), and going to a
// random cycle of a history of 10^6 cycles of it. Goals: recording adds at most 10% of the model
// cycle; any cycle is reached within 50 ms. And dragging the slider with both set windows open:
// each step to a neighbouring position through the shell (the Session window's slider, the cycle
// reached, every window refreshed and both set windows drawn), against a screen frame of 16.7 ms.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "batch/counters.h"
#include "experiment/experiment.h"
#include "in_turn.h"
#include "model/history.h"
#include "model/model.h"
#include "model/state.h"
#include "model/testing.h"
#include "platform/headless.h"
#include "shell/experiment_interface.h"
#include "shell/main_window.h"
#include "shell/run_windows.h"
#include "shell/session_window.h"
#include "shell/set_windows.h"
#include "shell/testing.h"
#include "shell/timeline.h"
#include "shell/timeline_group.h"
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

// The shell's cycle as the run driver makes it (the file pass, Run, the refresh, no window open)
// without the timeline (DoOneCycle) and with it (DoRecordedCycle), a run of `batch` cycles of each
// in turn, round after round, within a budget of range(0) MB: 256 (the default) grows the
// history through most of the rounds, 16 thins it all along. Each recorded batch is a run as
// the Run window's "Run" makes it (TimelineRunStarts, the cycles, TimelineRunEnds); the network
// is put back after each unrecorded batch (untimed), so the recorded run goes on unbroken. Prints
// the medians of each one's ns per cycle, of what the timeline adds per cycle and of its share.
void BM_ShellCycleWithTimeline(benchmark::State& state) {
  BuildBuiltin();
  Timeline().SetBudget(static_cast<std::size_t>(state.range(0)) << 20);
  const experiment exp{&Build, &Run};
  constexpr int batch = 4000;
  // ns per cycle of a batch; the run's start and end, when any, are timed with it.
  const auto per_cycle = [](auto work, void (*starts)(), void (*ends)()) {
    const auto start = std::chrono::steady_clock::now();
    if (starts != nullptr) starts();
    for (int k = 0; k < batch; ++k) {
      work();
      ++cycle;
      ++AllCycles;
    }
    if (ends != nullptr) ends();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
               .count() /
           batch;
  };
  network_snapshot before;
  std::vector<double> alone, recorded, added, share;
  int round = 0;
  for (auto _ : state) {
    double a = 0.0, r = 0.0;
    InTurn(round, {[&] {
                     CaptureState({}, before);
                     a = per_cycle([&] { DoOneCycle(exp, cycle); }, nullptr, nullptr);
                     RestoreState(before, nullptr, nullptr);
                   },
                   [&] {
                     r = per_cycle([&] { DoRecordedCycle(exp, cycle, false); }, &TimelineRunStarts,
                                   &TimelineRunEnds);
                   }});
    alone.push_back(a);
    recorded.push_back(r);
    added.push_back(r - a);
    share.push_back(r / a - 1.0);
  }
  state.counters["alone_ns"] = Median(alone);
  state.counters["recorded_ns"] = Median(recorded);
  state.counters["timeline_ns"] = Median(added);
  state.counters["timeline_share"] = Median(share);
  state.counters["interval"] = Timeline().Interval();
  state.counters["MB"] = static_cast<double>(Timeline().Bytes()) / (1 << 20);
  ResetShell();
}
BENCHMARK(BM_ShellCycleWithTimeline)
    ->Arg(256)
    ->Arg(16)
    ->Iterations(150)
    ->Unit(benchmark::kMillisecond);

// Alone and recorded take turns, so that neither gets the quieter machine.
BENCHMARK(BM_CycleAlone)->Repetitions(3)->ReportAggregatesOnly(false);
BENCHMARK(BM_CycleRecorded)->Repetitions(3)->ReportAggregatesOnly(false);
BENCHMARK(BM_GoToCycleOfAMillion)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
}  // namespace vorn
