// The per-cycle refresh of a link map against the model cycle it follows. The map shows all 100
// outgoing links of an input unit of the built-in experiment (InputSet 0 to OutputSet), whose
// weights the cycle changes. The refresh is timed alone, right after a cycle has run: once as the
// map does it (each cell's link kept, unchanged cells skipped) and once with its memory forgotten
// before every refresh, which finds every link and draws every cell anew.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "app/builtin_experiment.h"
#include "experiment/experiment.h"
#include "model/testing.h"
#include "platform/headless.h"
#include "shell/link_maps.h"
#include "shell/main_window.h"
#include "shell/testing.h"

namespace vorn {
namespace {

// The workbench with the built-in experiment and one links-to-set map open. Made afresh for each
// benchmark and gone when it ends, so no other benchmark finds its windows.
struct map_shell {
  map_shell() {
    ResetModel();
    ResetShell();
    app = std::make_unique<VORN>("VORN", builtin_experiment);
    driver = std::make_unique<headless_driver>(*app);
    driver->Start();
    map = OpenLinkMap(true, "OutputSet", "InputSet 0", app->MainWindow()->HWindow);
  }
  ~map_shell() {
    driver.reset();
    app.reset();
    ResetShell();
    ResetModel();
  }

  std::unique_ptr<VORN> app;
  std::unique_ptr<headless_driver> driver;
  LinkMapWindow* map = nullptr;
};

void BM_LinkMapModelCycle(benchmark::State& state) {
  map_shell shell;
  for (auto _ : state) {
    Run();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LinkMapModelCycle);

void RefreshAfterEachCycle(benchmark::State& state, bool forget) {
  map_shell shell;
  if (shell.map == nullptr) {
    state.SkipWithError("the link map did not open");
    return;
  }
  for (auto _ : state) {
    Run();
    if (forget) shell.map->Forget();
    const auto start = std::chrono::steady_clock::now();
    // Marked after the cycle, the map is drawn when it is read.
    UpdateLinkWindows();
    (void)shell.map->Surface();
    benchmark::ClobberMemory();
    const auto stop = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_LinkMapRefresh(benchmark::State& state) { RefreshAfterEachCycle(state, false); }
BENCHMARK(BM_LinkMapRefresh)->UseManualTime();

void BM_LinkMapRefreshForgetting(benchmark::State& state) { RefreshAfterEachCycle(state, true); }
BENCHMARK(BM_LinkMapRefreshForgetting)->UseManualTime();

}  // namespace
}  // namespace vorn
