// Cycles per second of a run with the views open, beside the model's cycle alone and the same
// run with no view open, headless and through the Qt presenter on the offscreen platform. The
// views: both set windows of the built-in experiment. main.cpp prints what the views add to
// each cycle as a multiple of the model cycle.

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <memory>
#include <string>

#include "experiment/experiment.h"
#include "model/testing.h"
#include "platform/headless.h"
#include "platform/qt_presenter.h"
#include "shell/main_window.h"
#include "shell/run_windows.h"
#include "shell/set_windows.h"
#include "shell/testing.h"

namespace vorn {
namespace {

constexpr int cycles_per_press = 1000;

enum class shown_by { headless, qt };

// Qt allows one QApplication per process: made on first use and never destroyed, since Qt's own
// statics may be gone when the program's exit handlers run.
void EnsureQt() {
  static QApplication* qt = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "vorn_bench";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  (void)qt;
}

// The workbench with the built-in experiment, a Run window set to cycles_per_press cycles and,
// when asked, the views open.
class workbench {
 public:
  workbench(shown_by backend, bool views) {
    ResetModel();
    ResetShell();
    app_ = std::make_unique<VORN>("VORN");
    if (backend == shown_by::qt) {
      EnsureQt();
      static int argc = 1;
      static char name[] = "vorn_bench";
      static char* argv[] = {name, nullptr};
      presenter_ = std::make_unique<qt_presenter>(*app_, argc, argv);
    } else {
      driver_ = std::make_unique<headless_driver>(*app_);
    }
    qt_ = backend == shown_by::qt;
    if (!app_->Start()) return;
    TWindow* main = app_->MainWindow();
    Press(main, VornWindow::id_run);
    run_ = RunWind;
    if (run_ == nullptr) return;
    app_->Type(run_->HWindow, run_->Control(RunWindow::id_count),
               std::to_string(cycles_per_press), Tick());
    if (views) {
      Press(main, VornWindow::id_sets);
      if (SetsWind == nullptr) return;
      // "All" is the last entry.
      app_->DoubleClick(SetsWind->HWindow, SetsWind->Control(SetsWindow::id_list), currentset,
                        Tick());
      for (int i = 0; i < currentset; ++i) {
        if (SetArray[i]->SetHD == 0) return;
      }
    }
    ready_ = true;
    Settle();
  }

  ~workbench() {
    presenter_.reset();
    driver_.reset();
    app_.reset();
    ResetShell();
    ResetModel();
  }

  bool Ready() const { return ready_; }

  // One press of "Run", and the return to the event loop that follows it on screen.
  void Run() {
    Press(run_, RunWindow::id_run);
    Settle();
  }

 private:
  int32_t Tick() { return clock_ += 1000; }
  void Press(TWindow* window, int16_t id) { app_->Click(window->HWindow, window->Control(id), Tick()); }
  void Settle() {
    if (qt_) QCoreApplication::processEvents();
  }

  std::unique_ptr<VORN> app_;
  std::unique_ptr<headless_driver> driver_;
  std::unique_ptr<qt_presenter> presenter_;
  TWindow* run_ = nullptr;
  int32_t clock_ = 0;
  bool qt_ = false;
  bool ready_ = false;
};

void BM_ViewsModelCycle(benchmark::State& state) {
  workbench bench(shown_by::headless, false);
  for (auto _ : state) {
    vorn::Run();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ViewsModelCycle);

void RunWith(benchmark::State& state, shown_by backend, bool views) {
  workbench bench(backend, views);
  if (!bench.Ready()) {
    state.SkipWithError("a window did not open");
    return;
  }
  for (auto _ : state) {
    bench.Run();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * cycles_per_press);
}

void BM_ViewsRunWithout(benchmark::State& state) { RunWith(state, shown_by::headless, false); }
void BM_ViewsRun(benchmark::State& state) { RunWith(state, shown_by::headless, true); }
void BM_ViewsRunWithoutQt(benchmark::State& state) { RunWith(state, shown_by::qt, false); }
void BM_ViewsRunQt(benchmark::State& state) { RunWith(state, shown_by::qt, true); }
BENCHMARK(BM_ViewsRunWithout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewsRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewsRunWithoutQt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewsRunQt)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorn
