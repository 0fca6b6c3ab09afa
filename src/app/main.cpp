// The workbench: the application with its built-in experiment, shown on the display.
#include <clocale>
#include <cstdio>
#include <string>

#include "platform/qt_presenter.h"
#include "shell/files_window.h"
#include "shell/main_window.h"
#include "shell/shutdown.h"

int main(int argc, char** argv) {
  std::string why;
  if (!vorn::qt_presenter::DisplayAvailable(&why)) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
  }
  // SIGTERM and SIGINT end the program as closing its main window does, files closed.
  vorn::InstallShutdownHandlers();
  vorn::StartShutdownWatcher();
  int status = 0;
  {
    vorn::VORN app("VORN");
    vorn::qt_presenter presenter(app, argc, argv);
    // Qt takes the user's locale; numbers are read and written with a decimal point whatever it is.
    std::setlocale(LC_NUMERIC, "C");
    status = app.Run();
  }
  // The main window's end has closed them already; this covers an end without it.
  vorn::CloseAllFiles();
  if (const int signal_number = vorn::ShutdownSignal()) return 128 + signal_number;
  return status;
}
