// The workbench's rate on a real display, with or without the views a user watches: both set
// windows, the links-from-set map of OutputSet 44 from InputSet and a plot of "lrate" against
// time. It is the program `vorn` with the built-in experiment and the Qt presenter on the
// display Qt finds (DISPLAY), its windows opened and its "Run" pressed through the application's
// one input path, as the presenter does for a click. After a second for the window manager to
// place and show the windows, it times one press of "Run" of --cycles cycles and prints
//   views 200000 cycles 1.234 s 162074 cycles/s, 1.201 s of processor time
// bench/screen_rate.sh runs it on Xvfb with openbox, round after round, with and without views.
#include <QApplication>
#include <QElapsedTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "app/builtin_experiment.h"
#include "model/random.h"
#include "platform/qt_presenter.h"
#include "shell/link_maps.h"
#include "shell/main_window.h"
#include "shell/plots_window.h"
#include "shell/run_windows.h"
#include "shell/set_windows.h"
#include "shell/window_registry.h"

namespace vorn {
namespace {

int32_t clock_ms = 0;
int32_t Tick() { return clock_ms += 1000; }

void Press(TApplication& app, TWindow* window, int16_t id) {
  app.Click(window->HWindow, window->Control(id), Tick());
}
void Type(TApplication& app, TWindow* window, int16_t id, const std::string& text) {
  app.Type(window->HWindow, window->Control(id), text, Tick());
}
void Choose(TApplication& app, TWindow* window, int16_t id, const char* entry) {
  auto* list = static_cast<TListControl*>(window->Control(id));
  const auto& entries = list->Entries();
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i] == entry) app.Select(window->HWindow, list, static_cast<int>(i), Tick());
  }
}

// Lets Qt and the window manager work for a while.
void Settle(int ms) {
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool OpenViews(VORN& app) {
  TWindow* main = app.MainWindow();
  Press(app, main, VornWindow::id_sets);
  if (SetsWind == nullptr) return false;
  app.DoubleClick(SetsWind->HWindow, SetsWind->Control(SetsWindow::id_list), currentset, Tick());
  if (OpenLinkMap(false, "InputSet", "OutputSet 44", main->HWindow) == nullptr) return false;
  Press(app, main, VornWindow::id_plots);
  PlotsWindow* plots = open_plots_windows.Newest();
  if (plots == nullptr) return false;
  Choose(app, plots, PlotsWindow::id_parameter, "time");
  Press(app, plots, PlotsWindow::id_x);
  Choose(app, plots, PlotsWindow::id_parameter, "lrate");
  Press(app, plots, PlotsWindow::id_y);
  Type(app, plots, PlotsWindow::id_min_x, "0");
  Type(app, plots, PlotsWindow::id_max_x, "1000");
  Type(app, plots, PlotsWindow::id_min_y, "0");
  Type(app, plots, PlotsWindow::id_max_y, "0.1");
  Press(app, plots, PlotsWindow::id_open);
  return currentplot == 1;
}

int Main(int argc, char** argv) {
  bool views = false;
  long cycles = 200000;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--views") == 0) views = true;
    if (std::strcmp(argv[i], "--cycles") == 0 && i + 1 < argc) cycles = std::atol(argv[++i]);
  }
  QApplication qt(argc, argv);
  SetSeedClock([] { return int32_t{1}; });
  VORN app("VORN", builtin_experiment);
  qt_presenter presenter(app, argc, argv);
  if (!app.Start()) return 1;
  Press(app, app.MainWindow(), VornWindow::id_run);
  RunWindow* run = RunWind;
  if (run == nullptr || (views && !OpenViews(app))) {
    std::fprintf(stderr, "a window did not open\n");
    return 1;
  }
  Type(app, run, RunWindow::id_count, std::to_string(cycles));
  Settle(1000);
  const auto start = std::chrono::steady_clock::now();
  const std::clock_t cpu_start = std::clock();
  Press(app, run, RunWindow::id_run);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The processor time the program itself took: the rest of the time it waited (for the X
  // server, or for a processor).
  const double cpu = static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
  Settle(200);
  std::printf("%s %ld cycles %.3f s %.0f cycles/s, %.3f s of processor time\n",
              views ? "views" : "none", cycles, seconds, static_cast<double>(cycles) / seconds,
              cpu);
  return 0;
}

}  // namespace
}  // namespace vorn

int main(int argc, char** argv) { return vorn::Main(argc, argv); }
