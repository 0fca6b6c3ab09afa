// Cycles per second of a run through the shell, beside the experiment's cycle alone and the
// refresh alone, so the cost the windows add to each cycle can be read against the cycle itself.
// The run goes through the Run window's "Run" with a Cycles and a Parameters window open, on the
// headless driver: what is measured is the shell and the windowing core, not a display.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/builtin_experiment.h"
#include "batch/counters.h"
#include "experiment/experiment.h"
#include "in_turn.h"
#include "model/testing.h"
#include "platform/headless.h"
#include "shell/main_window.h"
#include "shell/patterns_window.h"
#include "shell/run_windows.h"
#include "shell/testing.h"
#include "shell/window_registry.h"

namespace vorn {
namespace {

constexpr int cycles_per_press = 1000;

// The workbench with the built-in experiment and the windows that the refresh writes into.
struct bench_shell {
  bench_shell() {
    ResetModel();
    ResetShell();
    app = std::make_unique<VORN>("VORN", builtin_experiment);
    driver = std::make_unique<headless_driver>(*app);
    driver->Start();
    driver->Press(app->MainWindow(), VornWindow::id_cycles);
    driver->Press(app->MainWindow(), VornWindow::id_parameters);
    driver->Press(app->MainWindow(), VornWindow::id_run);
    run_window = driver->Find("Run");
    driver->Type(run_window, RunWindow::id_count, std::to_string(cycles_per_press));
  }

  std::unique_ptr<VORN> app;
  std::unique_ptr<headless_driver> driver;
  TWindow* run_window = nullptr;
};

// Made on first use and never destroyed, so no benchmark outlives it.
bench_shell& Shell() {
  static bench_shell* shell = new bench_shell;
  return *shell;
}

void BM_ShellModelCycle(benchmark::State& state) {
  Shell();
  for (auto _ : state) {
    Run();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShellModelCycle);

void BM_ShellRefresh(benchmark::State& state) {
  Shell();
  for (auto _ : state) {
    DoRestOfRun(cycle);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShellRefresh);

void BM_ShellRunWithWindows(benchmark::State& state) {
  bench_shell& shell = Shell();
  if (CyclesWind == nullptr || ParWind == nullptr || shell.run_window == nullptr) {
    state.SkipWithError("the Cycles, Parameters or Run window did not open");
    return;
  }
  for (auto _ : state) {
    shell.driver->Press(shell.run_window, RunWindow::id_run);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * cycles_per_press);
}
BENCHMARK(BM_ShellRunWithWindows)->Unit(benchmark::kMillisecond);

// The map views' refresh against the model cycle: with the Patterns window, the Winner map and
// the U-matrix of OutputSet open, one RefreshMapViews (14 recalls, the measures, both maps
// drawn) beside the experiment's cycle, timed interleaved batch after batch. At the default
// "Every:" of 100 a run pays a hundredth of a refresh per cycle: "per_cycle_at_every_100/cycle".
void BM_MapViewsRefreshBesideCycle(benchmark::State& state) {
  bench_shell& shell = Shell();
  PatternsWindow* patterns = OpenPatternsWindow(shell.app->MainWindow());
  if (patterns == nullptr) {
    state.SkipWithError("the Patterns window did not open");
    return;
  }
  shell.driver->Press(patterns, PatternsWindow::id_winner_map);
  shell.driver->Press(patterns, PatternsWindow::id_u_matrix);
  auto each = [](int count, auto work) {
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < count; ++k) {
      work();
      benchmark::ClobberMemory();
    }
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
               .count() /
           count;
  };
  // The views are drawn when seen: a refresh that is also looked at (both pictures read after
  // it, as the screen does at most 60 times a second) is timed as well.
  TWindow* winner_map = open_winner_maps.Newest();
  TWindow* u_matrix = open_u_matrices.Newest();
  const auto refresh_seen = [winner_map, u_matrix] {
    RefreshMapViews();
    (void)winner_map->Surface();
    (void)u_matrix->Surface();
  };
  std::vector<double> cycles, refreshes, ratios, seen_ratios;
  int round = 0;
  for (auto _ : state) {
    double c = 0.0, r = 0.0, seen = 0.0;
    InTurn(round, {[&] { c = each(1000, [] { Run(); }); },
                   [&] { r = each(50, [] { RefreshMapViews(); }); },
                   [&] { seen = each(50, refresh_seen); }});
    cycles.push_back(c);
    refreshes.push_back(r);
    ratios.push_back(r / c);
    seen_ratios.push_back(seen / c);
  }
  state.counters["cycle_ns"] = Median(cycles);
  state.counters["refresh_ns"] = Median(refreshes);
  state.counters["refresh/cycle"] = Median(ratios);
  state.counters["per_cycle_at_every_100/cycle"] = Median(ratios) / 100.0;
  state.counters["seen_per_cycle_at_every_100/cycle"] = Median(seen_ratios) / 100.0;
  // The views close again, so that the other figures of this file are taken without them.
  if (open_u_matrices.Newest() != nullptr) shell.driver->Close(open_u_matrices.Newest());
  if (open_winner_maps.Newest() != nullptr) shell.driver->Close(open_winner_maps.Newest());
  shell.driver->Close(patterns);
}
BENCHMARK(BM_MapViewsRefreshBesideCycle)->Iterations(21)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorn
