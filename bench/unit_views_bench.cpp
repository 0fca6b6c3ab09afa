// The hover window during a drag: a sweep with the left button held across the 10 x 10 window of
// "OutputSet" (the hover window moves from cell to cell), beside moves that alternate between
// two set windows (each move makes a new hover window and closes the old one), and the refresh of
// an open hover window after a cycle. On the headless driver: what is measured is the shell and
// the windowing core, not a display.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "app/builtin_experiment.h"
#include "model/model.h"
#include "model/testing.h"
#include "platform/headless.h"
#include "shell/main_window.h"
#include "shell/mouse.h"
#include "shell/set_windows.h"
#include "shell/testing.h"
#include "shell/unit_hover_window.h"

namespace vorn {
namespace {

// The workbench with both set windows of the built-in experiment open.
struct bench_views {
  bench_views() {
    ResetModel();
    ResetShell();
    app = std::make_unique<VORN>("VORN", builtin_experiment);
    driver = std::make_unique<headless_driver>(*app);
    driver->Start();
    inputs = OpenSetWindowOf(0);
    outputs = OpenSetWindowOf(1);
  }

  std::unique_ptr<VORN> app;
  std::unique_ptr<headless_driver> driver;
  SetWindow* inputs = nullptr;
  SetWindow* outputs = nullptr;
};

bench_views& Views() {
  static bench_views* views = new bench_views;
  return *views;
}

int16_t Middle(int i) { return static_cast<int16_t>(5 + i * 24 + 12); }

void BM_HoverDragAcrossGrid(benchmark::State& state) {
  bench_views& v = Views();
  for (auto _ : state) {
    for (int q = 0; q < 100; ++q) {
      v.driver->Mouse(v.outputs, msg_mouse_move, key_left_button, Middle(q % 10), Middle(q / 10),
                      0);
    }
  }
  state.SetItemsProcessed(state.iterations() * 100);
  state.SetLabel("per item: one cell crossed");
}
BENCHMARK(BM_HoverDragAcrossGrid);

void BM_HoverNewWindowPerMove(benchmark::State& state) {
  bench_views& v = Views();
  for (auto _ : state) {
    for (int q = 0; q < 100; ++q) {
      SetWindow* window = q % 2 == 0 ? v.inputs : v.outputs;
      v.driver->Mouse(window, msg_mouse_move, key_left_button, Middle(q % 10), Middle(0), 0);
    }
  }
  state.SetItemsProcessed(state.iterations() * 100);
  state.SetLabel("per item: a hover window made and one closed");
}
BENCHMARK(BM_HoverNewWindowPerMove);

void BM_UpdateUnitWindow2(benchmark::State& state) {
  bench_views& v = Views();
  v.driver->Mouse(v.outputs, msg_mouse_move, 0, 3, 3, 0);
  v.driver->Mouse(v.outputs, msg_mouse_move, key_left_button, Middle(4), Middle(4), 0);
  unit* u = UnitWindow2Unit;
  float value = 0.0f;
  for (auto _ : state) {
    u->Output = value;
    value += 0.001f;
    UpdateUnitWindow2();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UpdateUnitWindow2);

}  // namespace
}  // namespace vorn
