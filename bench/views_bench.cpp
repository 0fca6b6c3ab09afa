// Cycles per second of a run with the views open, beside the model's cycle alone and the same
// run with no view open, headless and through the Qt presenter on the offscreen platform; and,
// interleaved, the views a user watches on screen beside none. The
// views: both set windows of the built-in experiment, one plot of "lrate" against time drawn in
// lines, and one file recording OutputSet's 100 Outputs every cycle. main.cpp prints what the
// views add to each cycle as a multiple of the model cycle.

#include <benchmark/benchmark.h>

#include <QApplication>

#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/builtin_experiment.h"
#include "experiment/experiment.h"
#include "in_turn.h"
#include "model/random.h"
#include "model/testing.h"
#include "platform/headless.h"
#include "platform/qt_presenter.h"
#include "shell/files_window.h"
#include "shell/link_maps.h"
#include "shell/main_window.h"
#include "shell/plots_window.h"
#include "shell/run_windows.h"
#include "shell/set_windows.h"
#include "shell/testing.h"
#include "shell/window_registry.h"

// Every allocation of the program is counted, so that a run can tell how many its cycles make.
std::atomic<long> allocations{0};

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace vorn {
namespace {

constexpr int cycles_per_press = 1000;

enum class shown_by { headless, qt };

// The views a run has open.
enum view_bits : int {
  no_views = 0,
  set_windows = 1,  // both set windows
  one_plot = 2,
  one_file = 4,
  link_map = 8,  // the links-from-set map of OutputSet 44 from InputSet
  all_views = set_windows | one_plot | one_file,
  // What a user watches on screen: both set windows, a link map and a plot.
  screen_views = set_windows | link_map | one_plot,
};

// Qt allows one QApplication per process: made on first use and never destroyed, since Qt's own
// statics may be gone when the program's exit handlers run.
int qt_argc = 1;
char qt_name[] = "vorn_bench";
char* qt_argv[] = {qt_name, nullptr};
void EnsureQt() {
  static QApplication* qt = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QApplication(qt_argc, qt_argv);
  }();
  (void)qt;
}

// The workbench with the built-in experiment, a Run window set to cycles_per_press cycles and,
// when asked, the views open.
class workbench {
 public:
  workbench(shown_by backend, int views) {
    ResetModel();
    ResetShell();
    // Every run draws the same animals, so that two builds are compared on the same cycles.
    SetSeedClock([] { return int32_t{1}; });
    app_ = std::make_unique<VORN>("VORN", builtin_experiment);
    if (backend == shown_by::qt) {
      EnsureQt();
      presenter_ = std::make_unique<qt_presenter>(*app_, qt_argc, qt_argv);
    } else {
      driver_ = std::make_unique<headless_driver>(*app_);
    }
    qt_ = backend == shown_by::qt;
    if (!app_->Start()) return;
    TWindow* main = app_->MainWindow();
    Press(main, VornWindow::id_run);
    run_ = RunWind;
    if (run_ == nullptr) return;
    app_->Type(run_->HWindow, run_->Control(RunWindow::id_count), std::to_string(cycles_per_press),
               Tick());
    if (views & set_windows) {
      Press(main, VornWindow::id_sets);
      if (SetsWind == nullptr) return;
      // "All" is the last entry.
      app_->DoubleClick(SetsWind->HWindow, SetsWind->Control(SetsWindow::id_list), currentset,
                        Tick());
      for (int i = 0; i < currentset; ++i) {
        if (SetArray[i]->SetHD == 0) return;
      }
    }
    if ((views & link_map) &&
        OpenLinkMap(false, "InputSet", "OutputSet 44", main->HWindow) == nullptr) {
      return;
    }
    if ((views & one_plot) && !OpenPlot()) return;
    if ((views & one_file) && !OpenFile()) return;
    ready_ = true;
    Settle();
  }

  ~workbench() {
    presenter_.reset();
    driver_.reset();
    app_.reset();
    ResetShell();
    ResetModel();
    if (!file_name_.empty()) std::remove(file_name_.c_str());
  }

  bool Ready() const { return ready_; }

  // Reads every window's pixels at each poll of the run, as a presenter that drew every cycle
  // would (headless only).
  void ReadEveryCycle() {
    if (!driver_) return;
    driver_->DuringPolls([this](int) {
      for (TWindow* window : app_->Windows()) (void)window->Surface();
    });
  }

  // One press of "Run", and the return to the event loop that follows it on screen.
  void Run() {
    Press(run_, RunWindow::id_run);
    Settle();
  }

 private:
  int32_t Tick() { return clock_ += 1000; }
  void Choose(TWindow* window, int16_t id, const char* entry) {
    auto* list = static_cast<TListControl*>(window->Control(id));
    const auto& entries = list->Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
      if (entries[i] == entry) app_->Select(window->HWindow, list, static_cast<int>(i), Tick());
    }
  }
  void Type(TWindow* window, int16_t id, const std::string& text) {
    app_->Type(window->HWindow, window->Control(id), text, Tick());
  }

  // A plot of "lrate" against time, in lines.
  bool OpenPlot() {
    Press(app_->MainWindow(), VornWindow::id_plots);
    PlotsWindow* plots = open_plots_windows.Newest();
    if (plots == nullptr) return false;
    Choose(plots, PlotsWindow::id_parameter, "time");
    Press(plots, PlotsWindow::id_x);
    Choose(plots, PlotsWindow::id_parameter, "lrate");
    Press(plots, PlotsWindow::id_y);
    Type(plots, PlotsWindow::id_min_x, "0");
    Type(plots, PlotsWindow::id_max_x, "1000");
    Type(plots, PlotsWindow::id_min_y, "0");
    Type(plots, PlotsWindow::id_max_y, "0.1");
    Press(plots, PlotsWindow::id_open);
    return currentplot == 1 && PlotWinds[0] != nullptr;
  }

  // A new file, open for writing, that records OutputSet's Outputs.
  bool OpenFile() {
    file_name_ = "/tmp/vorn_views_bench_" + std::to_string(getpid()) + ".txt";
    std::remove(file_name_.c_str());
    Press(app_->MainWindow(), VornWindow::id_files);
    if (FilesWind == nullptr) return false;
    TWindow* files = reinterpret_cast<TWindow*>(FilesWind);
    Type(files, FilesWindow::id_name, file_name_);
    Press(files, FilesWindow::id_open_writing);
    return BindSetFeatureToFile(file_name_.c_str(), SetArray[1], 0);
  }

  void Press(TWindow* window, int16_t id) {
    app_->Click(window->HWindow, window->Control(id), Tick());
  }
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
  std::string file_name_;
};

void BM_ViewsModelCycle(benchmark::State& state) {
  workbench bench(shown_by::headless, no_views);
  for (auto _ : state) {
    vorn::Run();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ViewsModelCycle);

// The plot's drawing of one cycle alone, headless, its data in the caches: what the plot path
// itself executes (context, chart, curve, release), without the model's cycle between.
void BM_ViewsPlotStep(benchmark::State& state) {
  workbench bench(shown_by::headless, one_plot);
  if (!bench.Ready()) {
    state.SkipWithError("a window did not open");
    return;
  }
  for (auto _ : state) {
    DrawIntoPlots();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ViewsPlotStep);

void RunWith(benchmark::State& state, shown_by backend, int views) {
  workbench bench(backend, views);
  if (!bench.Ready()) {
    state.SkipWithError("a window did not open");
    return;
  }
  long allocated = 0;
  for (auto _ : state) {
    const long before = allocations.load(std::memory_order_relaxed);
    bench.Run();
    allocated += allocations.load(std::memory_order_relaxed) - before;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * cycles_per_press);
  // Qt allocates for its own events while it paints, so only the headless figure says what the
  // cycles themselves allocate.
  if (backend == shown_by::headless) {
    state.counters["allocations_per_cycle"] =
        static_cast<double>(allocated) / static_cast<double>(state.iterations() * cycles_per_press);
  }
}

void BM_ViewsRunWithout(benchmark::State& state) { RunWith(state, shown_by::headless, no_views); }
void BM_ViewsRun(benchmark::State& state) { RunWith(state, shown_by::headless, all_views); }
void BM_ViewsRunWithoutQt(benchmark::State& state) { RunWith(state, shown_by::qt, no_views); }
void BM_ViewsRunQt(benchmark::State& state) { RunWith(state, shown_by::qt, all_views); }
// Each view alone, headless, to show where the cost lies.
void BM_ViewsRunSetWindows(benchmark::State& state) {
  RunWith(state, shown_by::headless, set_windows);
}
void BM_ViewsRunPlot(benchmark::State& state) { RunWith(state, shown_by::headless, one_plot); }
void BM_ViewsRunFile(benchmark::State& state) { RunWith(state, shown_by::headless, one_file); }
BENCHMARK(BM_ViewsRunWithout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewsRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewsRunSetWindows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewsRunPlot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewsRunFile)->Unit(benchmark::kMillisecond);
// What a user watches on screen, through the presenter, run after run in one workbench.
void BM_ViewsRunScreenQt(benchmark::State& state) { RunWith(state, shown_by::qt, screen_views); }
BENCHMARK(BM_ViewsRunWithoutQt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewsRunScreenQt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewsRunQt)->Unit(benchmark::kMillisecond);

// The views a user watches on screen (screen_views) beside no views, interleaved: each round
// builds a fresh workbench for each arm and times one press of "Run" (1000 cycles) in it, so a
// busy machine slows every arm alike; the medians over the rounds are reported. Headless, a third
// arm reads every window after each cycle, which draws the views as often as a run used to.
double TimedPress(shown_by backend, int views, bool read_every_cycle) {
  workbench bench(backend, views);
  if (!bench.Ready()) return -1.0;
  if (read_every_cycle) bench.ReadEveryCycle();
  const auto start = std::chrono::steady_clock::now();
  bench.Run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void ScreenViewsBesideNone(benchmark::State& state, shown_by backend) {
  std::vector<double> none, seen, every, seen_ratio, every_ratio;
  for (auto _ : state) {
    const double t_none = TimedPress(backend, no_views, false);
    const double t_seen = TimedPress(backend, screen_views, false);
    const double t_every =
        backend == shown_by::headless ? TimedPress(backend, screen_views, true) : t_none;
    if (t_none <= 0 || t_seen <= 0 || t_every <= 0) {
      state.SkipWithError("a window did not open");
      return;
    }
    state.SetIterationTime(t_none + t_seen + t_every);
    none.push_back(cycles_per_press / t_none);
    seen.push_back(cycles_per_press / t_seen);
    seen_ratio.push_back(t_none / t_seen);
    if (backend == shown_by::headless) {
      every.push_back(cycles_per_press / t_every);
      every_ratio.push_back(t_none / t_every);
    }
  }
  state.counters["none_cycles_per_s"] = Median(none);
  state.counters["views_cycles_per_s"] = Median(seen);
  state.counters["views/none_rate"] = Median(seen_ratio);
  if (backend == shown_by::headless) {
    state.counters["drawn_every_cycle_cycles_per_s"] = Median(every);
    state.counters["drawn_every_cycle/none_rate"] = Median(every_ratio);
  }
}

void BM_ScreenViewsBesideNone(benchmark::State& state) {
  ScreenViewsBesideNone(state, shown_by::headless);
}
void BM_ScreenViewsBesideNoneQt(benchmark::State& state) {
  ScreenViewsBesideNone(state, shown_by::qt);
}
BENCHMARK(BM_ScreenViewsBesideNone)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenViewsBesideNoneQt)
    ->UseManualTime()
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorn
