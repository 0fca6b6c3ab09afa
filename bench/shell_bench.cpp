// Cycles per second of a run through the shell, beside the experiment's cycle alone and the
// refresh alone, so the cost the windows add to each cycle can be read against the cycle itself.
// The run goes through the Run window's "Run" with a Cycles and a Parameters window open, on the
// headless driver: what is measured is the shell and the windowing core, not a display.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/builtin_experiment.h"
#include "experiment/experiment.h"
#include "model/testing.h"
#include "platform/headless.h"
#include "shell/main_window.h"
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

}  // namespace
}  // namespace vorn
