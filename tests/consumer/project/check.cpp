// Starts a workbench on the display Qt is given (offscreen in the test), runs three cycles through
// its Run window with the application's input operations, and quits: 0 when all went as expected.
#include <cstdio>
#include <string>
#include <string_view>

#include "model/model.h"
#include "platform/qt_presenter.h"
#include "shell/main_window.h"
#include "shell/run_windows.h"

namespace {

int runs = 0;
void Build() { vorn::MakeSet("Grid", 2, 2); }
void Run() { ++runs; }

int Fail(std::string_view what) {
  std::fprintf(stderr, "tiny_check: %.*s\n", static_cast<int>(what.size()), what.data());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string why;
  if (!vorn::qt_presenter::DisplayAvailable(&why)) return Fail(why);
  vorn::VORN app("Tiny", {Build, Run});
  vorn::qt_presenter presenter(app, argc, argv);
  if (!app.Start()) return Fail("the application did not start");
  vorn::TWindow* main_window = app.MainWindow();
  if (presenter.WidgetOf(*main_window) == nullptr) return Fail("the main window is not on screen");
  if (vorn::FindSet("Grid") == nullptr) return Fail("the experiment was not built");

  app.Click(main_window->HWindow, main_window->Control(vorn::VornWindow::id_run), 0);
  vorn::TWindow* run = nullptr;
  for (vorn::TWindow* window : app.Windows()) {
    if (window->Title() == "Run") run = window;
  }
  if (run == nullptr) return Fail("\"Run\" opened no Run window");
  app.Type(run->HWindow, run->Control(vorn::RunWindow::id_count), "3", 0);
  app.Click(run->HWindow, run->Control(vorn::RunWindow::id_run), 0);
  if (runs != 3) return Fail("three cycles asked, " + std::to_string(runs) + " run");

  vorn::DestroyWindow(main_window->HWindow);
  return 0;
}
